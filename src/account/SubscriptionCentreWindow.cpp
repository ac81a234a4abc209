/*
 * Shows the subscription centre as two lists with move buttons. Each time the dialog is shown,
 * load() asks makeCentre for a fresh SubscriptionCentre and opens it, so earlier picks are
 * dropped. Moves and submits go to that centre, and showLists() redraws both lists from its state
 * after each successful change. A successful submit shows the server's answer, accepts the dialog
 * and emits channelsChosen.
 */
#include "SubscriptionCentreWindow.h"

#include "SubscriptionCentre.h"
#include "app/Catalogue.h"
#include "widgets/InfoBox.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

SubscriptionCentreWindow::SubscriptionCentreWindow(
    std::function<std::unique_ptr<SubscriptionCentre>()> makeCentre, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint), m_makeCentre(std::move(makeCentre))
{
    setObjectName(QStringLiteral("SubscriptionCentreWindow"));
    setModal(true);
    m_available = new QListWidget(this);
    m_available->setObjectName(QStringLiteral("availableChannels"));
    m_availableLabel = new QLabel(this);
    // The buddy lets the label's mnemonic move focus to the list.
    m_availableLabel->setBuddy(m_available);
    m_chosenGroup = new QGroupBox(this);
    m_chosen = new QListWidget(m_chosenGroup);
    m_chosen->setObjectName(QStringLiteral("chosenChannels"));
    (new QVBoxLayout(m_chosenGroup))->addWidget(m_chosen);
    m_add = new QPushButton(QStringLiteral(">"), this);
    m_remove = new QPushButton(QStringLiteral("<"), this);
    m_note = new QLabel(this);
    m_submit = new QPushButton(this);
    m_cancel = new QPushButton(this);

    auto *left = new QVBoxLayout;
    left->addWidget(m_availableLabel);
    left->addWidget(m_available);
    auto *moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(m_add);
    moves->addWidget(m_remove);
    moves->addStretch();
    auto *lists = new QHBoxLayout;
    lists->addLayout(left);
    lists->addLayout(moves);
    lists->addWidget(m_chosenGroup);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_note);
    buttons->addStretch();
    buttons->addWidget(m_submit);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(buttons);

    connect(m_add, &QPushButton::clicked, this, &SubscriptionCentreWindow::moveRight);
    // Double-clicking a row does the same as the button; both act on the list's current item.
    connect(m_available, &QListWidget::itemDoubleClicked, this, &SubscriptionCentreWindow::moveRight);
    connect(m_remove, &QPushButton::clicked, this, &SubscriptionCentreWindow::moveLeft);
    connect(m_chosen, &QListWidget::itemDoubleClicked, this, &SubscriptionCentreWindow::moveLeft);
    connect(m_submit, &QPushButton::clicked, this, &SubscriptionCentreWindow::submit);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // This gives every text its first value. No centre exists before load(), so showLists() only
    // sets the title, with 0 remaining.
    ChangeLanguage();
}

SubscriptionCentreWindow::~SubscriptionCentreWindow() = default;

void SubscriptionCentreWindow::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("Zelcom Subscription Centre")));
    m_availableLabel->setText(GetLang(QStringLiteral("Available Channels")));
    // A list does not take its name from its label.
    m_available->setAccessibleName(m_availableLabel->text());
    m_add->setAccessibleName(GetLang(QStringLiteral("Add to your list")));
    m_remove->setAccessibleName(GetLang(QStringLiteral("Remove from your list")));
    m_add->setToolTip(m_add->accessibleName());
    m_remove->setToolTip(m_remove->accessibleName());
    m_note->setText(GetLang(QStringLiteral("Note: you can also double click the channel to move it")));
    m_submit->setText(GetLang(QStringLiteral("Submit")));
    m_cancel->setText(GetLang(QStringLiteral("Cancel")));
    showLists();
}

void SubscriptionCentreWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Queued, load() runs after the show event returns, so the window is on screen before the
    // requests of open() are sent.
    QMetaObject::invokeMethod(this, &SubscriptionCentreWindow::load, Qt::QueuedConnection);
}

void SubscriptionCentreWindow::load()
{
    m_available->clear();
    m_chosen->clear();
    m_centre = m_makeCentre();
    if (!m_centre->open()) {
        // Dropping the centre makes the move and submit handlers do nothing. The error box goes
        // over the parent because this dialog is already closed.
        m_centre.reset();
        reject();
        InfoBox(parentWidget(), QStringLiteral("Communication error..."));
        return;
    }
    showLists();
}

void SubscriptionCentreWindow::showLists()
{
    // Example: an allowance of 5 with two chosen reads "Add To Your List (3 remaining)" in the
    // current language.
    const int remaining = m_centre ? m_centre->remaining() : 0;
    m_chosenGroup->setTitle(GetLang(QStringLiteral("Add To Your List")) + QStringLiteral(" (")
        + QString::number(remaining) + u' ' + GetLang(QStringLiteral("remaining")) + u')');
    // The chosen list takes the group's title as its accessible name, so the remaining count is
    // announced too.
    m_chosen->setAccessibleName(m_chosenGroup->title());
    if (!m_centre)
        return;
    m_available->clear();
    m_available->addItems(m_centre->available());
    m_chosen->clear();
    m_chosen->addItems(m_centre->chosen());
}

void SubscriptionCentreWindow::moveRight()
{
    const QListWidgetItem *item = m_available->currentItem();
    // choose() refuses when the list is full or the name is gone, and then nothing is redrawn.
    if (m_centre && item && m_centre->choose(item->text()))
        showLists();
}

void SubscriptionCentreWindow::moveLeft()
{
    const QListWidgetItem *item = m_chosen->currentItem();
    if (m_centre && item && m_centre->giveBack(item->text()))
        showLists();
}

void SubscriptionCentreWindow::submit()
{
    if (!m_centre)
        return;
    const SubscriptionCentre::Submit s = m_centre->submit();
    // A refusal means nothing was sent, so the dialog stays open for another try.
    if (!s.refusal.isEmpty()) {
        PlainMessageBox(this, s.refusal);
        return;
    }
    // The choice stays in both lists, so it can be submitted again.
    if (!s.ok) {
        InfoBox(this, QStringLiteral("Communication error..."));
        return;
    }
    // The operator's answers are known texts: they go through the catalogue.
    PlainMessageBox(this, GetLang(s.answer));
    accept();
    Q_EMIT channelsChosen();
}
