/*
 * Edits one page of a course or catalogue in a modal dialog. edit loads the page at an index from
 * the draft, or a blank one for -1, adjusts the fields and labels to the mode, then blocks in
 * exec. apply collects the fields into a Page and passes it to the draft's putPage. The dialog
 * closes only when the draft does not refuse.
 */
#include "PageEditorWindow.h"

#include "AuthoringDraft.h"
#include "MediaEditorControls.h"
#include "app/Catalogue.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

PageEditorWindow::PageEditorWindow(AuthoringDraft &draft, QWidget *parent)
    : QDialog(parent),
      m_draft(draft),
      m_titleLabel(new QLabel),
      m_title(new QLineEdit),
      m_textLabel(new QLabel),
      m_text(new QPlainTextEdit),
      m_controls(new MediaEditorControls(draft, this,
          { { "Pictures", "*.jpg *.gif *.png *.bmp" }, { "Videos", "*.avi *.wmv *.asf" },
              { "Flash", "*.flv *.swf" } })),
      m_creditsLabel(new QLabel),
      m_credits(new QSpinBox)
{
    setObjectName(QStringLiteral("pageEditor"));
    setModal(true);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_titleLabel->setBuddy(m_title);
    m_text->setObjectName(QStringLiteral("pageText"));
    // Tab moves focus to the next field instead of inserting a tab character.
    m_text->setTabChangesFocus(true);
    m_textLabel->setBuddy(m_text);
    m_credits->setObjectName(QStringLiteral("credits"));
    m_credits->setRange(0, 500);
    m_creditsLabel->setBuddy(m_credits);

    auto *form = new QGridLayout;
    int row = 0;
    form->addWidget(m_titleLabel, row, 0);
    form->addWidget(m_title, row++, 1, 1, 3);
    form->addWidget(m_textLabel, row, 0, Qt::AlignTop);
    form->addWidget(m_text, row++, 1, 1, 3);
    // The rows are: title 0, text 1, media 2, credits 3.
    m_controls->addMediaRow(form, row++);
    form->addWidget(m_creditsLabel, row, 0);
    form->addWidget(m_credits, row++, 1);
    m_controls->finishLayout(form);

    connect(m_controls->applyButton(), &QPushButton::clicked, this, &PageEditorWindow::apply);
    ChangeLanguage();
}

void PageEditorWindow::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("Slide")));
    m_titleLabel->setText(
        GetLang(m_mode == EduKind::Catalogue ? QStringLiteral("Item") : QStringLiteral("Title")));
    m_textLabel->setText(GetLang(QStringLiteral("Text")));
    m_text->setAccessibleName(GetLang(QStringLiteral("Text")));
    m_creditsLabel->setText(GetLang(QStringLiteral("credits")));
    m_controls->ChangeLanguage(m_index < 0);
}

void PageEditorWindow::edit(EduKind mode, int index)
{
    m_mode = mode;
    m_index = index;
    const AuthoringChecks::Page p = m_draft.page(index);
    m_title->setText(p.title);
    m_text->setPlainText(p.text);
    m_controls->media()->setText(p.mediaFile);
    // A new page starts at 0 credits. For a stored page, text that is not a number gives 0, and
    // the spin box clamps any value into 0..500.
    m_credits->setValue(index < 0 ? 0 : p.credits.toInt());
    m_creditsLabel->setVisible(mode == EduKind::Catalogue);
    m_credits->setVisible(mode == EduKind::Catalogue);
    // Called after mode and index are stored, so the first label and Add/Modify match this edit.
    ChangeLanguage();
    exec();
}

void PageEditorWindow::apply()
{
    AuthoringChecks::Page p;
    p.title = m_title->text();
    p.text = m_text->toPlainText();
    p.mediaFile = m_controls->media()->text();
    // The credits are taken as the spin box's text, also in course mode where the box is hidden.
    p.credits = m_credits->text();
    QString error;
    const AuthoringChecks::Refusal refusal = m_draft.putPage(m_index, p, m_mode, &error);
    // On a refusal, the message is shown and the dialog stays open with the entries kept for
    // correction.
    if (!m_controls->refused(refusal, error))
        accept();
}
