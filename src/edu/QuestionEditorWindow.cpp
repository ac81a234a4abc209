#include "QuestionEditorWindow.h"

#include "AuthoringDraft.h"
#include "app/Catalogue.h"
#include "widgets/InfoBox.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

QuestionEditorWindow::QuestionEditorWindow(AuthoringDraft &draft, QWidget *parent)
    : QDialog(parent),
      m_draft(draft),
      m_questionLabel(new QLabel),
      m_question(new QPlainTextEdit),
      m_mediaLabel(new QLabel),
      m_media(new QLineEdit),
      m_browse(new QPushButton),
      m_open(new QPushButton),
      m_rightLabel(new QLabel),
      m_right(new QComboBox),
      m_pointsLabel(new QLabel),
      m_points(new QLineEdit),
      m_apply(new QPushButton),
      m_close(new QPushButton)
{
    setObjectName(QStringLiteral("questionEditor"));
    setModal(true);
    m_question->setObjectName(QStringLiteral("question"));
    m_question->setTabChangesFocus(true);
    m_question->setFixedHeight(80);
    m_questionLabel->setBuddy(m_question);
    m_media->setObjectName(QStringLiteral("mediaFile"));
    m_mediaLabel->setBuddy(m_media);
    m_right->setObjectName(QStringLiteral("rightAnswer"));
    m_right->addItems({ QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4") });
    m_right->setCurrentIndex(-1);
    m_rightLabel->setBuddy(m_right);
    m_points->setObjectName(QStringLiteral("points"));
    m_pointsLabel->setBuddy(m_points);
    m_apply->setDefault(true);

    auto *form = new QGridLayout;
    int row = 0;
    form->addWidget(m_questionLabel, row, 0, Qt::AlignTop);
    form->addWidget(m_question, row++, 1, 1, 3);
    for (int i = 0; i < 4; ++i) {
        m_answerLabels[i] = new QLabel;
        m_answers[i] = new QLineEdit;
        m_answers[i]->setObjectName(QStringLiteral("answer%1").arg(i + 1));
        m_answerLabels[i]->setBuddy(m_answers[i]);
        form->addWidget(m_answerLabels[i], row, 0);
        form->addWidget(m_answers[i], row++, 1, 1, 3);
    }
    form->addWidget(m_mediaLabel, row, 0);
    form->addWidget(m_media, row, 1);
    form->addWidget(m_browse, row, 2);
    form->addWidget(m_open, row++, 3);
    form->addWidget(m_rightLabel, row, 0);
    form->addWidget(m_right, row++, 1);
    form->addWidget(m_pointsLabel, row, 0);
    form->addWidget(m_points, row++, 1);
    form->setColumnMinimumWidth(1, 300);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(m_browse, &QPushButton::clicked, this, &QuestionEditorWindow::browse);
    connect(m_open, &QPushButton::clicked, this, &QuestionEditorWindow::openMedia);
    connect(m_apply, &QPushButton::clicked, this, &QuestionEditorWindow::apply);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    ChangeLanguage();
}

void QuestionEditorWindow::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("Question")));
    m_questionLabel->setText(GetLang(QStringLiteral("Question")));
    m_question->setAccessibleName(GetLang(QStringLiteral("Question")));
    for (int i = 0; i < 4; ++i)
        m_answerLabels[i]->setText(GetLang(QStringLiteral("Answer")) + QStringLiteral(" %1").arg(i + 1));
    m_mediaLabel->setText(GetLang(QStringLiteral("Media File")));
    m_browse->setText(GetLang(QStringLiteral("Browse")));
    m_open->setText(GetLang(QStringLiteral("Open")));
    m_rightLabel->setText(GetLang(QStringLiteral("Right Answer")));
    m_pointsLabel->setText(GetLang(QStringLiteral("Points")));
    m_apply->setText(GetLang(m_index < 0 ? QStringLiteral("Add") : QStringLiteral("Modify")));
    m_close->setText(GetLang(QStringLiteral("Close")));
}

void QuestionEditorWindow::edit(EduKind mode, int index)
{
    m_mode = mode;
    m_index = index;
    const AuthoringChecks::Question q = m_draft.question(index);
    m_question->setPlainText(q.question);
    for (int i = 0; i < 4; ++i)
        m_answers[i]->setText(q.answers[i]);
    m_media->setText(q.mediaFile);
    m_right->setCurrentIndex(index < 0 ? -1 : q.rightAnswer);
    m_points->setText(index < 0 ? QString() : q.points);
    // Polls have neither right answers nor points; contests no points.
    const bool right = mode == EduKind::Test || mode == EduKind::Contest;
    m_rightLabel->setVisible(right);
    m_right->setVisible(right);
    m_pointsLabel->setVisible(mode == EduKind::Test);
    m_points->setVisible(mode == EduKind::Test);
    ChangeLanguage();
    exec();
}

void QuestionEditorWindow::browse()
{
    const QString file = QFileDialog::getOpenFileName(this, GetLang(QStringLiteral("Open")), QString(),
        GetLang(QStringLiteral("Pictures")) + QStringLiteral(" (*.jpg);;") + GetLang(QStringLiteral("Videos"))
            + QStringLiteral(" (*.avi *.wmv *.asf)"),
        nullptr, QFileDialog::DontUseNativeDialog);
    if (file.isEmpty())
        return;
    QString error;
    const QString name = m_draft.copyMedia(file, &error);
    if (name.isEmpty()) {
        InfoBox(this, error);
        return;
    }
    m_media->setText(name);
}

void QuestionEditorWindow::openMedia()
{
    if (m_draft.hasFile(m_media->text()))
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_draft.folder() + m_media->text()));
}

void QuestionEditorWindow::apply()
{
    AuthoringChecks::Question q;
    q.question = m_question->toPlainText();
    for (int i = 0; i < 4; ++i)
        q.answers[i] = m_answers[i]->text();
    q.mediaFile = m_media->text();
    q.rightAnswer = m_right->isVisible() ? m_right->currentIndex() : -1;
    q.points = m_points->isVisible() ? m_points->text() : QString();
    QString error;
    const AuthoringChecks::Refusal refusal = m_draft.putQuestion(m_index, q, m_mode, &error);
    if (refusal.refused()) {
        PlainMessageBox(this,
            GetLang(refusal.text) + refusal.suffix
                + (error.isEmpty() ? QString() : QStringLiteral("\n\n") + error));
        return;
    }
    accept();
}
