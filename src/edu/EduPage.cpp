/*
 * Builds the EDU page: six buttons in a three-row grid, each click re-emitted as a signal, and
 * three labels for the learner's standing. ChangeLanguage re-translates the buttons, and the label
 * captions only until setStanding has filled them. setStanding sets a flag so that later language
 * changes leave the server's texts in place.
 */
#include "EduPage.h"

#include "app/Catalogue.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

EduPage::EduPage(QWidget *parent)
    : QWidget(parent),
      m_tests(new QPushButton),
      m_polls(new QPushButton),
      m_contests(new QPushButton),
      m_courses(new QPushButton),
      m_refresh(new QPushButton),
      m_admin(new QPushButton),
      m_points(new QLabel),
      m_reputation(new QLabel),
      m_status(new QLabel)
{
    setObjectName(QStringLiteral("eduPage"));
    const std::pair<QPushButton *, const char *> buttons[]
        = { { m_tests, "eduTests" }, { m_polls, "eduPolls" }, { m_contests, "eduContests" },
              { m_courses, "eduCourses" }, { m_refresh, "eduRefresh" }, { m_admin, "eduAdmin" } };
    for (const auto &[button, name] : buttons)
        button->setObjectName(QString::fromLatin1(name));
    m_points->setObjectName(QStringLiteral("eduPoints"));
    m_status->setObjectName(QStringLiteral("eduStatus"));
    // The values after the captions come from the server.
    for (QLabel *label : { m_points, m_reputation, m_status })
        label->setTextFormat(Qt::PlainText);
    // The reputation label stays hidden even after setStanding gives it a text, since only its
    // text is set there.
    m_reputation->setVisible(false);

    auto *grid = new QGridLayout;
    grid->addWidget(m_tests, 0, 0);
    grid->addWidget(m_polls, 0, 1);
    grid->addWidget(m_contests, 1, 0);
    grid->addWidget(m_courses, 1, 1);
    grid->addWidget(m_refresh, 2, 0);
    grid->addWidget(m_admin, 2, 1);
    auto *labels = new QVBoxLayout;
    labels->addWidget(m_points);
    labels->addWidget(m_reputation);
    labels->addWidget(m_status);
    labels->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(24);
    // The stretch factor of 1 gives spare width to the label column, so the buttons keep their
    // natural size.
    layout->addLayout(labels, 1);

    connect(m_tests, &QPushButton::clicked, this, &EduPage::testsClicked);
    connect(m_polls, &QPushButton::clicked, this, &EduPage::pollsClicked);
    connect(m_contests, &QPushButton::clicked, this, &EduPage::contestsClicked);
    connect(m_courses, &QPushButton::clicked, this, &EduPage::coursesClicked);
    connect(m_refresh, &QPushButton::clicked, this, &EduPage::refreshClicked);
    connect(m_admin, &QPushButton::clicked, this, &EduPage::adminClicked);
    ChangeLanguage();
}

void EduPage::ChangeLanguage()
{
    m_tests->setText(GetLang(QStringLiteral("Tests")));
    m_polls->setText(GetLang(QStringLiteral("Polls")));
    m_contests->setText(GetLang(QStringLiteral("Contests")));
    m_courses->setText(GetLang(QStringLiteral("Courses")));
    m_refresh->setText(GetLang(QStringLiteral("Refresh")));
    m_admin->setText(GetLang(QStringLiteral("Admin")));
    // Once standing has been shown, the labels hold server text that a re-translation must not
    // replace with bare captions.
    if (!m_standingShown) {
        m_points->setText(GetLang(QStringLiteral("Your points:")));
        m_reputation->setText(GetLang(QStringLiteral("Your reputation:")));
        m_status->setText(GetLang(QStringLiteral("Account status:")));
    }
}

void EduPage::setStanding(const QString &points, const QString &reputation, const QString &status)
{
    // The flag is set first so that any later ChangeLanguage call keeps these texts.
    m_standingShown = true;
    m_points->setText(points);
    m_reputation->setText(reputation);
    m_status->setText(status);
}
