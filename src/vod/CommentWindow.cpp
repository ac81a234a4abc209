/*
 * Builds a fixed-size window that shows one subject's comment thread and a sending line, with a
 * report panel on the right that is visible only while the window is widened. The window makes no
 * decisions of its own. Enter or Send emits sendRequested with the line's text, Report emits
 * reportRequested with the selected entry, and closing without minimising emits closed.
 * showSubject resets the window for a new subject. setThread fills the read-only thread and the
 * entry list from the same lines, and later calls keep both in step, so the entry texts also
 * record what is already shown.
 */
#include "CommentWindow.h"

#include "app/Catalogue.h"
#include "widgets/InfoBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

// Every child is created here without a parent. Each is then added to a layout under this window,
// which reparents it, so a new child must also be placed in a layout.
CommentWindow::CommentWindow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint),
      m_thread(new QPlainTextEdit),
      m_line(new QLineEdit),
      m_send(new QPushButton),
      m_reportLink(new QPushButton),
      m_reportPanel(new QWidget),
      m_entriesLabel(new QLabel),
      m_entries(new QListWidget),
      m_report(new QPushButton),
      m_cancel(new QPushButton)
{
    setObjectName(QStringLiteral("commentWindow"));
    // Comments are other people's words: shown as the letters they are, never as markup.
    m_thread->setReadOnly(true);
    m_thread->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_thread->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_thread->setObjectName(QStringLiteral("thread"));
    m_line->setObjectName(QStringLiteral("sendingLine"));
    m_reportLink->setObjectName(QStringLiteral("reportLink"));
    m_reportLink->setFlat(true);
    m_reportLink->setCursor(Qt::PointingHandCursor);
    m_reportLink->setStyleSheet(
        QStringLiteral("QPushButton { color: palette(link); text-decoration: underline; border: none; "
                       "text-align: left; padding: 0; }"));
    m_entries->setObjectName(QStringLiteral("entries"));
    m_entries->setSelectionMode(QAbstractItemView::SingleSelection);
    m_entries->setWordWrap(false);
    m_entriesLabel->setBuddy(m_entries);

    auto *sending = new QHBoxLayout;
    sending->addWidget(m_line, 1);
    sending->addWidget(m_send);
    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(m_thread, 1);
    left->addLayout(sending);
    left->addWidget(m_reportLink, 0, Qt::AlignLeft);
    auto *leftPanel = new QWidget;
    leftPanel->setLayout(left);
    // The left column is tied to the collapsed width, so the thread keeps its size when the window
    // widens. The 16 spare pixels are the 8-pixel margins on each side, set below.
    leftPanel->setFixedWidth(kCollapsedWidth - 16);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_report);
    buttons->addWidget(m_cancel);
    auto *right = new QVBoxLayout(m_reportPanel);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(m_entriesLabel);
    right->addWidget(m_entries, 1);
    right->addLayout(buttons);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(leftPanel);
    // Stretch 1 gives the report panel all the width beyond the fixed left column, about 320
    // pixels when the window is 700 wide instead of 380.
    layout->addWidget(m_reportPanel, 1);

    connect(m_line, &QLineEdit::returnPressed, this, [this] { Q_EMIT sendRequested(m_line->text()); });
    connect(m_send, &QPushButton::clicked, this, [this] { Q_EMIT sendRequested(m_line->text()); });
    connect(m_reportLink, &QPushButton::clicked, this, &CommentWindow::widen);
    connect(m_cancel, &QPushButton::clicked, this, &CommentWindow::collapse);
    // The boolean tells listeners whether anything was chosen, because an empty string is also
    // what an empty entry line would give.
    connect(m_report, &QPushButton::clicked, this, [this] {
        const QList<QListWidgetItem *> selected = m_entries->selectedItems();
        Q_EMIT reportRequested(
            !selected.isEmpty(), selected.isEmpty() ? QString() : selected.first()->text());
    });

    ChangeLanguage();
    // This hides the report panel and fixes the size at 380 by 420, so the window starts
    // collapsed.
    setWidened(false);
}

// Re-reads every caption from the catalogue. showSubject calls it again each time, so a language
// change shows at the next subject even if nothing else calls it.
void CommentWindow::ChangeLanguage()
{
    m_send->setText(GetLang(QStringLiteral("Send")));
    m_reportLink->setText(GetLang(QStringLiteral("Report a comment")));
    m_entriesLabel->setText(GetLang(QStringLiteral("Select an entry")));
    m_report->setText(GetLang(QStringLiteral("Report")));
    m_cancel->setText(GetLang(QStringLiteral("Cancel")));
    // The thread and the sending line have no caption of their own.
    m_thread->setAccessibleName(GetLang(QStringLiteral("Comments")));
    m_line->setAccessibleName(GetLang(QStringLiteral("New comment")));
    // A list is not named by its label's buddy relation alone.
    m_entries->setAccessibleName(m_entriesLabel->text());
}

bool CommentWindow::widened() const
{
    // isHidden reads the panel's own hidden flag, so the answer holds even while the window itself
    // is not shown.
    return !m_reportPanel->isHidden();
}

void CommentWindow::showSubject(const QString &subject)
{
    // The order matters. Collapsing drops a half-made report, and clearing both views means the
    // next setThread finds nothing shown and fills everything.
    collapse();
    ChangeLanguage();
    m_thread->clear();
    m_entries->clear();
    setWindowTitle(subject);
    show();
    raise();
    activateWindow();
    m_line->setFocus();
}

void CommentWindow::setThread(const QStringList &lines)
{
    // The entry list holds exactly the lines last given, so it stands in for the thread's text in
    // the comparison.
    QStringList shown;
    for (int row = 0; row < m_entries->count(); ++row)
        shown.append(m_entries->item(row)->text());
    // A refresh leaves what is already shown alone: the reader's place in the
    // thread, the chosen entry, and what a screen reader is looking at.
    if (lines == shown)
        return;
    QScrollBar *bar = m_thread->verticalScrollBar();
    // Read before any text changes, because appending or replacing moves the maximum. A reader at
    // the bottom follows new comments; one scrolled up keeps the same offset.
    const bool atEnd = bar->value() == bar->maximum();
    const int position = bar->value();
    if (!shown.isEmpty() && lines.size() > shown.size() && lines.mid(0, shown.size()) == shown) {
        // Newer comments below the older ones, as a thread usually grows.
        for (const QString &line : lines.mid(shown.size())) {
            m_thread->appendPlainText(line);
            m_entries->addItem(line);
        }
        bar->setValue(atEnd ? bar->maximum() : position);
        return;
    }

    // Any other change, such as a deletion, an edit or the first fill, rebuilds both views. The
    // selected entry is remembered by its text and chosen again if an identical line still exists.
    m_thread->setPlainText(lines.join(u'\n'));
    bar->setValue(atEnd ? bar->maximum() : position);
    const QList<QListWidgetItem *> selected = m_entries->selectedItems();
    const QString chosen = selected.isEmpty() ? QString() : selected.first()->text();
    m_entries->clear();
    m_entries->addItems(lines);
    if (!chosen.isNull()) {
        const QList<QListWidgetItem *> found = m_entries->findItems(chosen, Qt::MatchExactly);
        if (!found.isEmpty())
            m_entries->setCurrentItem(found.first());
    }
}

void CommentWindow::scrollThreadToEnd()
{
    // The cursor goes to the end as well, so later keyboard movement starts after the last
    // comment.
    m_thread->moveCursor(QTextCursor::End);
    m_thread->verticalScrollBar()->setValue(m_thread->verticalScrollBar()->maximum());
}

void CommentWindow::clearSendingLine()
{
    m_line->clear();
}

void CommentWindow::collapse()
{
    setWidened(false);
}

void CommentWindow::widen()
{
    setWidened(true);
}

void CommentWindow::setWidened(bool widened)
{
    m_reportPanel->setVisible(widened);
    // Both sizes are fixed, so the user cannot resize the window; only this call changes its
    // width.
    setFixedSize(widened ? kWidenedWidth : kCollapsedWidth, kHeight);
}

void CommentWindow::closeView()
{
    close();
}

void CommentWindow::showInformation(const QString &englishText)
{
    InfoBox(this, englishText);
}

void CommentWindow::hideEvent(QHideEvent *event)
{
    // The base handler runs first; closed is emitted only for a real close, checked through
    // isMinimized.
    QWidget::hideEvent(event);
    // Minimising hides the window too, but the thread stays open then.
    if (!isMinimized())
        Q_EMIT closed();
}
