#include "PageEditorWindow.h"

#include "AuthoringDraft.h"
#include "app/Catalogue.h"
#include "widgets/InfoBox.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

PageEditorWindow::PageEditorWindow(AuthoringDraft &draft, QWidget *parent)
    : QDialog(parent),
      m_draft(draft),
      m_titleLabel(new QLabel),
      m_title(new QLineEdit),
      m_textLabel(new QLabel),
      m_text(new QPlainTextEdit),
      m_mediaLabel(new QLabel),
      m_media(new QLineEdit),
      m_browse(new QPushButton),
      m_open(new QPushButton),
      m_creditsLabel(new QLabel),
      m_credits(new QSpinBox),
      m_apply(new QPushButton),
      m_close(new QPushButton)
{
    setObjectName(QStringLiteral("pageEditor"));
    setModal(true);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_titleLabel->setBuddy(m_title);
    m_text->setObjectName(QStringLiteral("pageText"));
    m_text->setTabChangesFocus(true);
    m_textLabel->setBuddy(m_text);
    m_media->setObjectName(QStringLiteral("mediaFile"));
    m_mediaLabel->setBuddy(m_media);
    m_credits->setObjectName(QStringLiteral("credits"));
    m_credits->setRange(0, 500);
    m_creditsLabel->setBuddy(m_credits);
    m_apply->setDefault(true);

    auto *form = new QGridLayout;
    int row = 0;
    form->addWidget(m_titleLabel, row, 0);
    form->addWidget(m_title, row++, 1, 1, 3);
    form->addWidget(m_textLabel, row, 0, Qt::AlignTop);
    form->addWidget(m_text, row++, 1, 1, 3);
    form->addWidget(m_mediaLabel, row, 0);
    form->addWidget(m_media, row, 1);
    form->addWidget(m_browse, row, 2);
    form->addWidget(m_open, row++, 3);
    form->addWidget(m_creditsLabel, row, 0);
    form->addWidget(m_credits, row++, 1);
    form->setColumnMinimumWidth(1, 300);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(m_browse, &QPushButton::clicked, this, &PageEditorWindow::browse);
    connect(m_open, &QPushButton::clicked, this, &PageEditorWindow::openMedia);
    connect(m_apply, &QPushButton::clicked, this, &PageEditorWindow::apply);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    ChangeLanguage();
}

void PageEditorWindow::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("Slide")));
    m_titleLabel->setText(
        GetLang(m_mode == EduKind::Catalogue ? QStringLiteral("Item") : QStringLiteral("Title")));
    m_textLabel->setText(GetLang(QStringLiteral("Text")));
    m_text->setAccessibleName(GetLang(QStringLiteral("Text")));
    m_mediaLabel->setText(GetLang(QStringLiteral("Media File")));
    m_browse->setText(GetLang(QStringLiteral("Browse")));
    m_open->setText(GetLang(QStringLiteral("Open")));
    m_creditsLabel->setText(GetLang(QStringLiteral("credits")));
    m_apply->setText(GetLang(m_index < 0 ? QStringLiteral("Add") : QStringLiteral("Modify")));
    m_close->setText(GetLang(QStringLiteral("Close")));
}

void PageEditorWindow::edit(EduKind mode, int index)
{
    m_mode = mode;
    m_index = index;
    const AuthoringChecks::Page p = m_draft.page(index);
    m_title->setText(p.title);
    m_text->setPlainText(p.text);
    m_media->setText(p.mediaFile);
    m_credits->setValue(index < 0 ? 0 : p.credits.toInt());
    m_creditsLabel->setVisible(mode == EduKind::Catalogue);
    m_credits->setVisible(mode == EduKind::Catalogue);
    ChangeLanguage();
    exec();
}

void PageEditorWindow::browse()
{
    const QString file = QFileDialog::getOpenFileName(this, GetLang(QStringLiteral("Open")), QString(),
        GetLang(QStringLiteral("Pictures")) + QStringLiteral(" (*.jpg *.gif *.png *.bmp);;")
            + GetLang(QStringLiteral("Videos")) + QStringLiteral(" (*.avi *.wmv *.asf);;")
            + GetLang(QStringLiteral("Flash")) + QStringLiteral(" (*.flv *.swf)"),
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

void PageEditorWindow::openMedia()
{
    if (m_draft.hasFile(m_media->text()))
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_draft.folder() + m_media->text()));
}

void PageEditorWindow::apply()
{
    AuthoringChecks::Page p;
    p.title = m_title->text();
    p.text = m_text->toPlainText();
    p.mediaFile = m_media->text();
    p.credits = m_credits->text();
    QString error;
    const AuthoringChecks::Refusal refusal = m_draft.putPage(m_index, p, m_mode, &error);
    if (refusal.refused()) {
        PlainMessageBox(this,
            GetLang(refusal.text) + refusal.suffix
                + (error.isEmpty() ? QString() : QStringLiteral("\n\n") + error));
        return;
    }
    accept();
}
