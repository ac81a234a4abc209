/*
 * A strip that starts hidden and appears only through showInfo. showInfo stores the title
 * information, shows the rate button and grade box only while the account has not graded the
 * title, writes the views and rating text, and raises the strip above its siblings. The stored
 * information lets ChangeLanguage rebuild the text in the new language without another request.
 * The rate button sends the grade box's text as rateClicked, and a left click anywhere else on the
 * strip sends homePageClicked.
 */
#include "TitleBar.h"

#include "app/Catalogue.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

TitleBar::TitleBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("titleBar"));
    setFixedHeight(kHeight);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    // The hand cursor marks the strip as a link; the button and the grade box set the arrow back
    // for themselves.
    setCursor(Qt::PointingHandCursor);

    m_rate = new QPushButton(this);
    m_rate->setObjectName(QStringLiteral("rate"));
    m_rate->setCursor(Qt::ArrowCursor);
    m_grade = new QComboBox(this);
    m_grade->setObjectName(QStringLiteral("grade"));
    m_grade->setCursor(Qt::ArrowCursor);
    for (int grade = 1; grade <= 5; ++grade)
        m_grade->addItem(QString::number(grade));
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText); // the counts come from the server
    // The label gets the same palette, so its text is white on black like the strip.
    m_text->setPalette(colours);
    for (QWidget *w : { static_cast<QWidget *>(m_rate), static_cast<QWidget *>(m_grade) })
        w->setFixedHeight(kHeight);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 4, 0);
    layout->setSpacing(4);
    layout->addWidget(m_rate);
    layout->addWidget(m_grade);
    layout->addWidget(m_text, 1);

    connect(m_rate, &QPushButton::clicked, this,
        [this] { Q_EMIT rateClicked(m_grade->currentIndex() < 0 ? QString() : m_grade->currentText()); });
    ChangeLanguage();
    // Kept hidden until showInfo has real values to show.
    hide();
}

void TitleBar::showInfo(const VodRequest::TitleInfo &info)
{
    m_info = info;
    const bool rating = VodRequest::offersRating(info);
    m_rate->setVisible(rating);
    m_grade->setVisible(rating);
    m_grade->setCurrentIndex(-1); // a grade is chosen, never assumed
    m_text->setText(
        VodRequest::barText(info, GetLang(QStringLiteral("Views")), GetLang(QStringLiteral("Rated"))));
    show();
    // Puts the strip above the sibling widgets, such as the video, that share its parent.
    raise();
}

QString TitleBar::text() const
{
    return m_text->text();
}

bool TitleBar::offersRating() const
{
    // isHidden is used instead of isVisible, so the answer still holds while the strip itself or
    // its parent is hidden.
    return !m_rate->isHidden();
}

void TitleBar::ChangeLanguage()
{
    m_rate->setText(GetLang(QStringLiteral("Rate this video")));
    m_grade->setAccessibleName(GetLang(QStringLiteral("Grade")));
    m_text->setText(
        VodRequest::barText(m_info, GetLang(QStringLiteral("Views")), GetLang(QStringLiteral("Rated"))));
}

void TitleBar::mousePressEvent(QMouseEvent *event)
{
    // The button and the grade box take their own clicks; the rest of the strip is a link.
    if (event->button() == Qt::LeftButton)
        Q_EMIT homePageClicked();
    // The event is passed on to the base class in every case, so other buttons behave as before.
    QWidget::mousePressEvent(event);
}
