/*
 * Shows the lines of a CallHistory in a modal dialog and keeps them current through its changed
 * signal; the history is held by reference and must outlive the window. Choosing a line emits
 * numberChosen with the number numberOf finds and closes the dialog as accepted, while clearing
 * asks first and warns when the emptied list could not be written.
 */
#include "CallHistoryWindow.h"

#include "CallHistory.h"
#include "app/Catalogue.h"
#include "widgets/InfoBox.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CallHistoryWindow::CallHistoryWindow(CallHistory &history, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint),
      m_history(history),
      m_list(new QListWidget(this)),
      m_useNumber(new QPushButton(this)),
      m_clear(new QPushButton(this)),
      m_close(new QPushButton(this))
{
    setModal(true);
    setObjectName(QStringLiteral("TForm20"));
    m_list->setObjectName(QStringLiteral("historyList"));
    m_useNumber->setObjectName(QStringLiteral("useNumber"));
    m_clear->setObjectName(QStringLiteral("clearHistory"));
    m_close->setObjectName(QStringLiteral("close"));
    m_list->setMinimumSize(420, 260);
    connect(m_useNumber, &QPushButton::clicked, this, &CallHistoryWindow::useNumberClicked);
    // A double-click does what Use Number does.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CallHistoryWindow::useNumberClicked);
    connect(m_clear, &QPushButton::clicked, this, &CallHistoryWindow::clearClicked);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // Any addCall, completeCall or clear redraws the list, even while the window is open.
    connect(&m_history, &CallHistory::changed, this, &CallHistoryWindow::refresh);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_useNumber);
    buttons->addWidget(m_clear);
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    ChangeLanguage();
    refresh();
}

void CallHistoryWindow::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("Call History")));
    m_list->setAccessibleName(GetLang(QStringLiteral("Call History")));
    m_useNumber->setText(GetLang(QStringLiteral("Use Number")));
    m_clear->setText(GetLang(QStringLiteral("Clear History")));
    m_close->setText(GetLang(QStringLiteral("Close")));
}

void CallHistoryWindow::showWindow()
{
    ChangeLanguage();
    refresh();
    show();
    raise();
    activateWindow();
}

void CallHistoryWindow::refresh()
{
    // The selected row is restored if it still exists; after a clear nothing stays selected.
    const int row = m_list->currentRow();
    m_list->clear();
    // QListWidget items are plain text: a number typed as markup stays letters.
    m_list->addItems(m_history.lines());
    if (row >= 0 && row < m_list->count())
        m_list->setCurrentRow(row);
}

void CallHistoryWindow::useNumberClicked()
{
    const QListWidgetItem *item = m_list->currentItem();
    if (!item)
        return;
    const auto number = CallHistory::numberOf(item->text());
    // A line without " - " has no number, and the window stays open.
    if (!number)
        return;
    // The number is emitted before the dialog closes with accept.
    Q_EMIT numberChosen(*number);
    accept();
}

void CallHistoryWindow::clearClicked()
{
    const auto answer
        = PlainMessageBox(this, GetLang(QStringLiteral("Do you really want to clear the Call History?")),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Question);
    if (answer != QMessageBox::Yes)
        return;
    m_history.clear();
    // clear() saves at once; a non-empty lastError means that write failed, though the list shown
    // is already empty.
    if (!m_history.lastError().isEmpty())
        PlainMessageBox(this,
            GetLang(QStringLiteral("The call history could not be written:")) + u' ' + m_history.lastError(),
            QMessageBox::Ok, QMessageBox::Warning);
}
