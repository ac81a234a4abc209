/*
 * Builds the modal subscriptions dialog and drives it, with SubscriptionsController doing the
 * server work and SubscriptionPrices the arithmetic. Each time the dialog shows, setUp clears
 * every control, asks the controller for the balance, subscriptions, packages and payment options,
 * and fills the lists and the three charge pages. Moving packages between the available and chosen
 * lists, or changing the period or days, runs recalculate. It prices the selection and, through
 * suggest and amountChosen, fills each page's required, purchased and remaining credits. OK,
 * Validate Code and Refresh Available Credits go to the controller and show the Message it
 * returns, while the PayPal and card actions build an address and emit openPaymentPage. Fixed
 * captions are set in ChangeLanguage from English sources passed through GetLang, so it can run
 * again after a language switch.
 */
#include "SubscriptionsWindow.h"

#include "PaymentAddress.h"
#include "PaymentInstructions.h"
#include "SubscriptionPrices.h"
#include "SubscriptionsController.h"
#include "app/Catalogue.h"
#include "app/DiagnosticLog.h"
#include "widgets/InfoBox.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {
// The window's width with and without the "Charge Account" group.
constexpr int kWideWidth = 903;
constexpr int kNarrowWidth = 663;

// Entries of the period box in this order; its current index is what recalculate and subscribe
// pass as the period, and periodChanged compares it with SubscriptionPrices::OneDay, so reordering
// changes what each choice means.
const char *const kPeriods[] = { "1 month", "3 months", "6 months", "one year", "one day" };
// Indexed by Kind (Sms, PayPal, Card): tab captions, and, lowercased, the prefix of each page's
// object names, e.g. "ePayment" gives "epaymentAmount" and "epaymentAction".
const char *const kPageTitles[] = { "SMS", "PayPal", "ePayment" };
// Action button captions, indexed by Kind like kPageTitles.
const char *const kPageActions[] = { "Validate Code", "Pay with PayPal", "Pay with ePayment" };

// True only when a catalogue is loaded and its language is Romanian; with no catalogue it is
// false. It picks the Romanian variants of the SMS instructions and of the card address.
bool romanian()
{
    return Catalogue::current() && Catalogue::current()->language() == u"Romanian";
}

// For the value, discount, total and per-page credit boxes, which show computed text the user must
// not edit.
QLineEdit *readOnlyBox(QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setReadOnly(true);
    return box;
}
} // namespace

// Builds every control, then the left column, then the charge group. Each labelFor call is
// followed by appending its English source, because m_labels and m_labelTexts must stay
// index-aligned for ChangeLanguage.
SubscriptionsWindow::SubscriptionsWindow(SubscriptionsController &controller, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint), m_controller(controller)
{
    setObjectName(QStringLiteral("SubscriptionsWindow"));
    setModal(true);

    m_balanceLabel = new QLabel(this);
    m_balanceLabel->setTextFormat(Qt::PlainText);
    m_current = new QListWidget(this);
    m_current->setObjectName(QStringLiteral("currentSubscriptions"));
    m_student = new QLineEdit(this);
    m_student->setObjectName(QStringLiteral("student"));
    m_create = new QPushButton(this);
    m_update = new QPushButton(this);
    m_refresh = new QPushButton(this);
    m_available = new QListWidget(this);
    m_available->setObjectName(QStringLiteral("availablePackages"));
    m_chosen = new QListWidget(this);
    m_chosen->setObjectName(QStringLiteral("chosenPackages"));
    m_add = new QPushButton(QStringLiteral(">"), this);
    m_remove = new QPushButton(QStringLiteral("<"), this);
    m_period = new QComboBox(this);
    m_period->setObjectName(QStringLiteral("period"));
    m_days = new QSpinBox(this);
    m_days->setObjectName(QStringLiteral("days"));
    // The day count only matters for the one-day period; periodChanged enables the box then.
    m_days->setRange(1, SubscriptionPrices::kMaxDays);
    m_description = new QPlainTextEdit(this);
    m_description->setReadOnly(true);
    m_value = readOnlyBox(this);
    m_value->setObjectName(QStringLiteral("value"));
    m_discount = readOnlyBox(this);
    m_discount->setObjectName(QStringLiteral("discount"));
    m_total = readOnlyBox(this);
    m_total->setObjectName(QStringLiteral("total"));
    m_ok = new QPushButton(this);
    m_ok->setObjectName(QStringLiteral("ok"));
    m_cancel = new QPushButton(this);
    m_refreshCredits = new QPushButton(this);
    m_stbLink = new QPushButton(this);
    m_stbLink->setObjectName(QStringLiteral("stbLink"));

    auto *studentRow = new QHBoxLayout;
    studentRow->addWidget(labelFor(m_student));
    studentRow->addWidget(m_student);
    studentRow->addWidget(m_create);
    studentRow->addWidget(m_update);
    studentRow->addWidget(m_refresh);
    // This label is m_labels.at(0), which setUp hides with the student row, so it must stay the
    // first label made.
    m_labelTexts.append(QStringLiteral("Student"));

    auto *lists = new QGridLayout;
    lists->addWidget(labelFor(m_available), 0, 0);
    m_labelTexts.append(QStringLiteral("Available Packages"));
    lists->addWidget(labelFor(m_chosen), 0, 2);
    m_labelTexts.append(QStringLiteral("Add to Your List"));
    lists->addWidget(m_available, 1, 0);
    auto *moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(m_add);
    moves->addWidget(m_remove);
    moves->addStretch();
    lists->addLayout(moves, 1, 1);
    lists->addWidget(m_chosen, 1, 2);

    auto *period = new QHBoxLayout;
    period->addWidget(labelFor(m_period));
    m_labelTexts.append(QStringLiteral("For How Long"));
    period->addWidget(m_period);
    period->addWidget(labelFor(m_days));
    m_labelTexts.append(QStringLiteral("Days"));
    period->addWidget(m_days);
    period->addStretch();

    auto *prices = new QHBoxLayout;
    // The three price boxes, each after its label, with the label sources appended in the same
    // order.
    for (auto [box, text] :
        { std::pair { m_value, "Value" }, { m_discount, "Discount" }, { m_total, "Total" } }) {
        prices->addWidget(labelFor(box));
        m_labelTexts.append(QString::fromLatin1(text));
        prices->addWidget(box);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_refreshCredits);
    buttons->addWidget(m_stbLink);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto *left = new QVBoxLayout;
    left->addWidget(m_balanceLabel);
    left->addWidget(labelFor(m_current));
    m_labelTexts.append(QStringLiteral("Current Subscriptions"));
    left->addWidget(m_current, 1);
    left->addLayout(studentRow);
    left->addLayout(lists, 4);
    left->addLayout(period);
    left->addWidget(labelFor(m_description));
    m_labelTexts.append(QStringLiteral("Description"));
    left->addWidget(m_description, 2);
    left->addLayout(prices);
    left->addLayout(buttons);

    m_charge = new QGroupBox(this);
    m_chargeTabs = new QTabWidget(m_charge);
    // Pages are added in Kind order, so a tab's index equals its Kind; setTabText and
    // setTabVisible rely on that. The SMS page also makes m_code and the last entry of m_labels.
    for (int kind = Sms; kind <= Card; ++kind)
        m_chargeTabs->addTab(makeChargePage(m_chargePages[kind], Kind(kind)), QString());
    (new QVBoxLayout(m_charge))->addWidget(m_chargeTabs);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 3);
    layout->addWidget(m_charge, 2);

    // A click on a package in either list shows its details.
    connect(m_available, &QListWidget::itemClicked, this,
        [this](QListWidgetItem *item) { describe(item->text()); });
    connect(
        m_chosen, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { describe(item->text()); });
    connect(m_add, &QPushButton::clicked, this, &SubscriptionsWindow::add);
    connect(m_remove, &QPushButton::clicked, this, &SubscriptionsWindow::remove);
    // Period and days changes reprice at once.
    connect(m_period, &QComboBox::currentIndexChanged, this, &SubscriptionsWindow::periodChanged);
    connect(m_days, &QSpinBox::valueChanged, this, &SubscriptionsWindow::recalculate);
    connect(m_ok, &QPushButton::clicked, this, &SubscriptionsWindow::subscribe);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_refreshCredits, &QPushButton::clicked, this, &SubscriptionsWindow::refreshCredits);
    connect(m_stbLink, &QPushButton::clicked, this, &SubscriptionsWindow::stbLinkRequested);
    // Refresh reruns the whole set-up.
    connect(m_refresh, &QPushButton::clicked, this, &SubscriptionsWindow::setUp);
    // Create asks for a student account only on a student network; Update emits with whatever the
    // student box holds.
    connect(m_create, &QPushButton::clicked, this, [this] {
        if (m_controller.studentNetwork())
            Q_EMIT createStudentAccount(m_student->text());
    });
    connect(
        m_update, &QPushButton::clicked, this, [this] { Q_EMIT updateStudentAccount(m_student->text()); });
    // Needs every label to exist, including the SMS code label made by makeChargePage.
    ChangeLanguage();
    // ChangeLanguage restored the empty box's index of -1; moving to 0 emits currentIndexChanged,
    // so periodChanged and recalculate run once before the days box is disabled.
    m_period->setCurrentIndex(0);
    m_days->setEnabled(false);
}

// Makes a caption for a control and records it in m_labels; the caller appends the English text at
// the same index of m_labelTexts.
QLabel *SubscriptionsWindow::labelFor(QWidget *control)
{
    auto *label = new QLabel(this);
    label->setBuddy(control);
    m_labels.append(label);
    return label;
}

// Builds one charge page into p: a status line, the amount box, the three credit boxes and the
// instructions. Its labels stay out of m_labels and are captioned directly in ChangeLanguage.
// p.page has no parent until addTab takes it.
QWidget *SubscriptionsWindow::makeChargePage(ChargePage &p, Kind kind)
{
    p.page = new QWidget;
    p.status = new QLabel(p.page);
    p.amount = new QComboBox(p.page);
    p.required = readOnlyBox(p.page);
    p.purchase = readOnlyBox(p.page);
    p.remaining = readOnlyBox(p.page);
    p.instructions = new QPlainTextEdit(p.page);
    p.instructions->setReadOnly(true);
    p.action = new QPushButton(p.page);
    const QString prefix = QString::fromLatin1(kPageTitles[kind]).toLower();
    p.amount->setObjectName(prefix + QStringLiteral("Amount"));
    p.required->setObjectName(prefix + QStringLiteral("Required"));
    p.purchase->setObjectName(prefix + QStringLiteral("Purchase"));
    p.remaining->setObjectName(prefix + QStringLiteral("Remaining"));
    p.action->setObjectName(prefix + QStringLiteral("Action"));
    auto label = [&](QWidget *control) {
        auto *l = new QLabel(p.page);
        l->setBuddy(control);
        return l;
    };
    p.amountLabel = label(p.amount);
    p.requiredLabel = label(p.required);
    p.purchaseLabel = label(p.purchase);
    p.remainingLabel = label(p.remaining);
    p.instructionsLabel = label(p.instructions);

    auto *form = new QFormLayout;
    form->addRow(p.amountLabel, p.amount);
    form->addRow(p.requiredLabel, p.required);
    form->addRow(p.purchaseLabel, p.purchase);
    form->addRow(p.remainingLabel, p.remaining);
    auto *layout = new QVBoxLayout(p.page);
    layout->addWidget(p.status);
    layout->addLayout(form);
    layout->addWidget(p.instructionsLabel);
    layout->addWidget(p.instructions, 1);
    // Only the SMS page gets the code box, and its action validates a code; the other pages'
    // actions open a payment page for their kind.
    if (kind == Sms) {
        m_code = new QLineEdit(p.page);
        m_code->setObjectName(QStringLiteral("smsCode"));
        auto *codeLabel = new QLabel(p.page);
        codeLabel->setBuddy(m_code);
        m_labels.append(codeLabel);
        layout->addWidget(codeLabel);
        layout->addWidget(m_code);
        connect(p.action, &QPushButton::clicked, this, &SubscriptionsWindow::validateCode);
    } else {
        connect(p.action, &QPushButton::clicked, this, [this, kind] { pay(kind); });
    }
    layout->addWidget(p.action, 0, Qt::AlignRight);
    // Any change of amount, by the user or by suggest, refreshes this page's purchase,
    // instructions and remaining boxes.
    connect(p.amount, &QComboBox::currentIndexChanged, this, [this, kind] { amountChosen(kind); });
    return p.page;
}

void SubscriptionsWindow::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("Subscriptions")));
    // The labels made in the constructor, in order; the SMS code's label is the last.
    for (qsizetype i = 0; i < m_labelTexts.size(); ++i)
        m_labels[i]->setText(GetLang(m_labelTexts[i]));
    // m_labels holds one more entry than m_labelTexts, so the loop above never reaches this label.
    m_labels.last()->setText(GetLang(QStringLiteral("Input the code you received via SMS:")));
    // A list does not take its name from its label.
    for (QLabel *label : m_labels) {
        // The current, available and chosen lists are the only list buddies, so these three get
        // accessible names.
        if (auto *list = qobject_cast<QListWidget *>(label->buddy()))
            list->setAccessibleName(label->text());
    }
    m_create->setText(GetLang(QStringLiteral("Create Account")));
    m_update->setText(GetLang(QStringLiteral("Update Account")));
    m_refresh->setText(GetLang(QStringLiteral("Refresh")));
    for (auto [button, hint] :
        { std::pair { m_add, "Add to your list" }, { m_remove, "Remove from your list" } }) {
        button->setToolTip(GetLang(QString::fromLatin1(hint)));
        button->setAccessibleName(GetLang(QString::fromLatin1(hint)));
    }
    // Rebuilding the period box would lose its choice: the index is kept and signals are blocked
    // so clearing and refilling does not reprice midway.
    const int period = m_period->currentIndex();
    m_period->blockSignals(true);
    m_period->clear();
    for (const char *item : kPeriods)
        m_period->addItem(GetLang(QString::fromLatin1(item)));
    m_period->setCurrentIndex(period);
    m_period->blockSignals(false);
    m_ok->setText(GetLang(QStringLiteral("OK")));
    m_cancel->setText(GetLang(QStringLiteral("Cancel")));
    m_refreshCredits->setText(GetLang(QStringLiteral("Refresh Available Credits")));
    m_stbLink->setText(GetLang(QStringLiteral("STB Link")));
    m_charge->setTitle(GetLang(QStringLiteral("Charge Account")));
    for (int kind = Sms; kind <= Card; ++kind) {
        ChargePage &p = m_chargePages[kind];
        m_chargeTabs->setTabText(kind, GetLang(QString::fromLatin1(kPageTitles[kind])));
        p.status->setText(GetLang(QStringLiteral("Status: available in this Kestrel network")));
        p.amountLabel->setText(GetLang(QStringLiteral("Amount")));
        p.requiredLabel->setText(GetLang(QStringLiteral("Credits required:")));
        p.purchaseLabel->setText(GetLang(QStringLiteral("Credits to be purchased:")));
        p.remainingLabel->setText(GetLang(QStringLiteral("Credits remaining:")));
        p.instructionsLabel->setText(GetLang(QStringLiteral("Instructions:")));
        p.action->setText(GetLang(QString::fromLatin1(kPageActions[kind])));
    }
}

// Empty off a student network; otherwise whatever the student box holds, which may be empty.
QString SubscriptionsWindow::studentName() const
{
    return m_controller.studentNetwork() ? m_student->text() : QString();
}

void SubscriptionsWindow::showEvent(QShowEvent *event)
{
    // Base handling first; the queued set-up's result is dropped, as setUp shows any failure
    // itself.
    QDialog::showEvent(event);
    // Everything is rebuilt each time the window shows; after the first paint.
    QMetaObject::invokeMethod(this, &SubscriptionsWindow::setUp, Qt::QueuedConnection);
}

// Resets every control first, so a failed set-up leaves an empty window with the bare "Available
// credits:" label, while m_balance keeps the value from the last success.
bool SubscriptionsWindow::setUp()
{
    const bool student = m_controller.studentNetwork();
    // The student box, its buttons and its label show only on a student network.
    for (QWidget *w :
        std::initializer_list<QWidget *> { m_student, m_create, m_update, m_refresh, m_labels.at(0) })
        w->setVisible(student);
    // The "sindor_" networks buy no credits here.
    m_charge->setVisible(!student);
    // Only the width changes; the current height is kept.
    resize(student ? kNarrowWidth : kWideWidth, height());
    ChangeLanguage();
    m_current->clear();
    m_available->clear();
    m_chosen->clear();
    m_packages.clear();
    // Packages and the chosen list are already empty, so if this emits, the repricing sees no
    // selection.
    m_period->setCurrentIndex(0);
    m_description->clear();
    for (QLineEdit *box : { m_value, m_discount, m_total })
        box->clear();
    // Every page goes back to no options and the select-an-amount instructions; clearing the
    // amount box emits, and amountChosen then clears purchase and remaining.
    for (ChargePage &p : m_chargePages) {
        p.amount->clear();
        p.options.clear();
        p.instructions->setPlainText(GetLang(PaymentInstructions::kSelectAmount));
        for (QLineEdit *box : { p.required, p.purchase, p.remaining })
            box->clear();
    }
    m_balanceLabel->setText(GetLang(QStringLiteral("Available credits")) + u':');

    const SubscriptionsController::Setup s = m_controller.setup(studentName());
    // Any failure kind stops here after its message; nothing from the answer is shown.
    if (s.failure.kind != SubscriptionsController::Message::None) {
        showMessage(s.failure.kind, s.failure.text);
        return false;
    }
    // Kept for pricing: suggest weighs it against the Total box.
    m_balance = s.answer.balance;
    m_balanceLabel->setText(GetLang(QStringLiteral("Available credits")) + QStringLiteral(": ") + m_balance);
    // With no subscriptions, a translated placeholder line fills the list.
    if (s.answer.subscriptions.isEmpty())
        m_current->addItem(GetLang(QStringLiteral("no active subscriptions...")));
    else
        m_current->addItems(s.answer.subscriptions);
    // m_packages keeps the answer's order; describe and SubscriptionPrices look names up in it.
    m_packages = s.answer.packages;
    QStringList names;
    names.reserve(m_packages.size());
    for (const SubscriptionPackage &package : m_packages)
        names.append(package.name);
    m_available->addItems(names);
    // With no payment options asked for, the pages keep their cleared state and the tabs their
    // previous visibility.
    if (!s.paymentsAsked) {
        logFilled();
        return true;
    }

    // Indexed by Kind, like the tabs.
    const QVector<PaymentOption> *lists[] = { &s.sms, &s.paypal, &s.card };
    for (int kind = Sms; kind <= Card; ++kind) {
        ChargePage &p = m_chargePages[kind];
        p.options = *lists[kind];
        // Signals are blocked so filling does not run amountChosen; index -1 leaves no amount
        // chosen until the user or suggest picks one.
        p.amount->blockSignals(true);
        for (const PaymentOption &option : p.options)
            p.amount->addItem(option.name);
        p.amount->setCurrentIndex(-1);
        p.amount->blockSignals(false);
        // A method with no options loses its tab.
        m_chargeTabs->setTabVisible(kind, !p.options.isEmpty());
    }
    logFilled();
    return true;
}

void SubscriptionsWindow::logFilled() const
{
    // E.g. 12 packages with 3 SMS, 2 PayPal and no card options logs "filled 12 packages, 3 + 2 +
    // 0 payment options".
    DiagnosticLog::write(QStringLiteral("subscriptions"),
        QStringLiteral("filled %1 packages, %2 + %3 + %4 payment options")
            .arg(m_packages.size())
            .arg(m_chargePages[Sms].options.size())
            .arg(m_chargePages[PayPal].options.size())
            .arg(m_chargePages[Card].options.size()));
}

// Stores the new balance and reprices, so each page's required and remaining credits follow it.
void SubscriptionsWindow::showBalance(const QString &balance)
{
    m_balance = balance;
    m_balanceLabel->setText(GetLang(QStringLiteral("Available Credits")) + QStringLiteral(": ") + balance);
    recalculate();
}

// Shows a package's fields one per line. A name not in m_packages falls back to the first package;
// with no packages the description is left as it is.
void SubscriptionsWindow::describe(const QString &name)
{
    if (m_packages.isEmpty())
        return;
    const SubscriptionPackage *found = &m_packages.first();
    for (const SubscriptionPackage &package : m_packages) {
        if (package.name == name)
            found = &package; // the last match wins
    }
    auto line = [](const char *label, const QString &field) {
        return GetLang(QString::fromLatin1(label)) + QStringLiteral(": ") + field;
    };
    // disc1 to disc5 go with the 1 month, 3 months, 6 months, 1 year and one day captions in that
    // order; the single-space strings make blank-looking separator lines.
    const QStringList lines
        = { line("credits required", found->credits), QStringLiteral(" "), line("channels", found->channels),
              QStringLiteral(" "), line("discount 1 month subscription", found->disc1),
              line("discount 3 months subscription", found->disc2),
              line("discount 6 months subscription", found->disc3),
              line("discount 1 year subscription", found->disc4), line("one day subscription", found->disc5),
              QStringLiteral(" "), line("reference", found->reference) };
    m_description->setPlainText(lines.join(u'\n'));
    // Starts the view at the top.
    m_description->moveCursor(QTextCursor::Start);
}

// Copies the selected available package to the chosen list once; an exact, case-sensitive match
// already there blocks a duplicate, but the price is recalculated either way.
void SubscriptionsWindow::add()
{
    const QListWidgetItem *item = m_available->currentItem();
    if (!item)
        return;
    if (m_chosen->findItems(item->text(), Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
        m_chosen->addItem(item->text());
    recalculate();
}

void SubscriptionsWindow::remove()
{
    const int row = m_chosen->currentRow();
    // takeItem hands the item back to the caller, so it is deleted here.
    if (row >= 0)
        delete m_chosen->takeItem(row);
    // Selecting the first row lets repeated "<" clicks keep removing.
    if (m_chosen->count() > 0)
        m_chosen->setCurrentRow(0);
    recalculate();
}

void SubscriptionsWindow::periodChanged()
{
    // Days are editable only for the one-day period.
    m_days->setEnabled(m_period->currentIndex() == SubscriptionPrices::OneDay);
    recalculate();
}

// Prices the chosen names in list order for the period index and day count, shows value, discount
// and total, then refreshes each charge page from the new total.
void SubscriptionsWindow::recalculate()
{
    QStringList selection;
    for (int i = 0; i < m_chosen->count(); ++i)
        selection.append(m_chosen->item(i)->text());
    const SubscriptionPrices::Prices prices
        = SubscriptionPrices::compute(m_packages, selection, m_period->currentIndex(), m_days->value());
    m_value->setText(prices.value);
    m_discount->setText(prices.discount);
    m_total->setText(prices.total);
    for (ChargePage &page : m_chargePages)
        suggest(page);
}

// Three cases from SubscriptionPrices::suggest: no suggestion clears only the required box and
// recomputes remaining; a clear suggestion empties all three boxes; otherwise required is set and,
// when an option index comes back, that amount is chosen.
void SubscriptionsWindow::suggest(ChargePage &p)
{
    const auto s = SubscriptionPrices::suggest(m_balance, m_total->text(), p.options);
    if (!s) {
        p.required->clear();
    } else if (s->clear) {
        for (QLineEdit *box : { p.required, p.purchase, p.remaining })
            box->clear();
        return;
    } else {
        p.required->setText(s->required);
        if (s->option >= 0) {
            // Choosing the amount fills "Credits to be purchased:" and the instructions.
            p.amount->setCurrentIndex(s->option);
            // Called directly because setCurrentIndex emits nothing when the index is unchanged,
            // yet the required box has just changed. &p - m_chargePages is the page's index, e.g.
            // the second page gives PayPal.
            amountChosen(Kind(&p - m_chargePages));
            return;
        }
    }
    // Reached with no suggestion or no option index: remaining is worked out from the current
    // purchase and required texts.
    p.remaining->setText(SubscriptionPrices::remaining(p.purchase->text(), p.required->text()));
}

// Fills a page from its chosen amount. An index of -1 (after clear or with no amount chosen) or
// past the options clears purchase and remaining but leaves the instructions.
void SubscriptionsWindow::amountChosen(Kind kind)
{
    ChargePage &p = m_chargePages[kind];
    const int index = p.amount->currentIndex();
    if (index < 0 || index >= p.options.size()) {
        p.purchase->clear();
        p.remaining->clear();
        return;
    }
    const PaymentOption &option = p.options.at(index);
    p.purchase->setText(option.credits);
    switch (kind) {
    case Sms:
        // The SMS instructions name the chosen option and come in Romanian or not.
        p.instructions->setPlainText(PaymentInstructions::sms(option.name, romanian()));
        break;
    case PayPal:
        p.instructions->setPlainText(PaymentInstructions::paypal());
        break;
    case Card:
        p.instructions->setPlainText(PaymentInstructions::card());
        break;
    }
    p.remaining->setText(SubscriptionPrices::remaining(p.purchase->text(), p.required->text()));
}

// Only the PayPal and card pages call this, so any kind other than PayPal builds a card address.
void SubscriptionsWindow::pay(Kind kind)
{
    const ChargePage &p = m_chargePages[kind];
    const int index = p.amount->currentIndex();
    if (index < 0 || index >= p.options.size()) {
        InfoBox(this, QStringLiteral("Please select an amount..."));
        return;
    }
    // The chosen option only: one click opens one page.
    const QString user = m_controller.account(studentName()).user;
    const PaymentOption &option = p.options.at(index);
    const PaymentAddress::Result address = kind == PayPal
        ? PaymentAddress::paypal(m_pages.paypalBase, option.code, user)
        : PaymentAddress::card(m_pages.cardBase, option.code, user, romanian());
    // A non-empty refusal stops here: it is logged and shown, and no page opens.
    if (!address.refusal.isEmpty()) {
        DiagnosticLog::write(QStringLiteral("payment"), QStringLiteral("refused: ") + address.refusal);
        InfoBox(this, address.refusal);
        return;
    }
    // The query names the account: the log keeps the page only.
    DiagnosticLog::write(
        QStringLiteral("payment"), address.url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo));
    Q_EMIT openPaymentPage(address.url);
}

void SubscriptionsWindow::validateCode()
{
    // Only the outcome's message is used; its close and refresh flags are not acted on here.
    const SubscriptionsController::Outcome out = m_controller.redeem(studentName(), m_code->text());
    showMessage(out.message.kind, out.message.text);
}

void SubscriptionsWindow::refreshCredits()
{
    // The controller's text, a balance or its failure text, becomes m_balance, and the pages are
    // repriced from it.
    showBalance(m_controller.refreshCredits(studentName()));
}

void SubscriptionsWindow::subscribe()
{
    // The same selection recalculate priced, sent with the Total box and the stored balance.
    QStringList selection;
    for (int i = 0; i < m_chosen->count(); ++i)
        selection.append(m_chosen->item(i)->text());
    const SubscriptionsController::Outcome out = m_controller.subscribe(
        studentName(), selection, m_period->currentIndex(), m_days->value(), m_total->text(), m_balance);
    // The message shows first; then refresh wins over close, so an outcome with both reruns the
    // set-up and keeps the window open.
    showMessage(out.message.kind, out.message.text);
    if (out.refresh)
        setUp();
    else if (out.close)
        accept();
}

// Error texts go through GetLang here and show in a critical box; Plain texts show unchanged; None
// shows nothing.
void SubscriptionsWindow::showMessage(int kind, const QString &text)
{
    switch (kind) {
    case SubscriptionsController::Message::Info:
        InfoBox(this, text);
        break;
    case SubscriptionsController::Message::Plain:
        PlainMessageBox(this, text);
        break;
    case SubscriptionsController::Message::Error:
        PlainMessageBox(this, GetLang(text), QMessageBox::Ok, QMessageBox::Critical);
        break;
    default:
        break;
    }
}
