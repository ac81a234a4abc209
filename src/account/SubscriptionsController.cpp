/*
 * Runs the server conversations of the subscriptions window and returns what the window should
 * show and do. Requests speak for the account that account() picks. Results reach the session and
 * the updateCredits and updateChannels callbacks only when that account is the login user's own.
 * setup() loads the "subs" answer and, off student networks, the payment lists. subscribe() and
 * redeem() change the account and then refresh the balance through credits().
 */
#include "SubscriptionsController.h"

#include "SubscriptionPrices.h"
#include "protocol/CommandChannel.h"
#include "protocol/SessionAnswers.h"
#include "protocol/SessionState.h"

namespace {
using Message = SubscriptionsController::Message;
constexpr int kAfterSubscribeMs = 1000;

Message info(const char *text)
{
    return { Message::Info, QString::fromLatin1(text) };
}
} // namespace

SubscriptionsController::SubscriptionsController(Parts parts) : m(std::move(parts))
{
}

bool SubscriptionsController::studentNetwork() const
{
    return SubscriptionRequests::isStudentNetwork(m.network());
}

SubscriptionRequests::Account SubscriptionsController::account(const QString &studentName) const
{
    // studentPassword is optional; when it is unset, a student account is sent with an empty
    // password.
    return SubscriptionRequests::account(m.network(), studentName, m.session.user, m.session.password,
        m.studentPassword ? m.studentPassword() : QString());
}

bool SubscriptionsController::ownAccount(const QString &studentName) const
{
    // Only a named student on a student network counts as someone else's account.
    return !studentNetwork() || studentName.isEmpty();
}

SubscriptionsController::Setup SubscriptionsController::setup(const QString &studentName)
{
    Setup s;
    const CommandResult subs
        = m.channel.send(m.session.serverBaseAddress, SubscriptionRequests::subs(account(studentName)));
    if (!subs.ok) {
        s.failure = info("communication error...");
        return s;
    }
    s.answer = SubscriptionSetup::parse(subs.answer);
    if (!s.answer.accountFound) {
        s.failure = info("Invalid username...");
        return s;
    }
    // Looking at a student's account leaves the session's own credits untouched.
    if (ownAccount(studentName))
        m.session.credits = s.answer.balance;
    // Student networks get no payment lists, and paymentsAsked stays false for them.
    if (studentNetwork())
        return s;

    s.paymentsAsked = true;
    const QString network = m.network();
    auto ask = [&](const Command &command, QVector<PaymentOption> &into) {
        const CommandResult r = m.channel.send(m.session.serverBaseAddress, command);
        if (!r.ok)
            return false;
        into = PaymentOptions::parse(r.answer);
        return true;
    };
    // Each list is asked for only on the networks its condition lets through. The first failing
    // request ends setup() with a failure, and the lists already read stay filled.
    if (network != u"omnira" && network != u"sindor" && !ask(SubscriptionRequests::smsOptions(), s.sms)) {
        s.failure = info("communication error...");
        return s;
    }
    if (network != u"sindor" && !ask(SubscriptionRequests::paypalOptions(), s.paypal)) {
        s.failure = info("communication error...");
        return s;
    }
    if (m.cardPayments && network != u"dunmere" && !ask(SubscriptionRequests::cardOptions(), s.card)) {
        s.failure = info("communication error...");
        return s;
    }
    return s;
}

SubscriptionsController::Outcome SubscriptionsController::subscribe(const QString &studentName,
    const QStringList &selection, int period, int days, const QString &total, const QString &balanceText)
{
    Outcome out;
    if (selection.isEmpty()) {
        out.message = info("No subscriptions selected...");
        return out;
    }
    if (studentNetwork() && !total.isEmpty()) {
        // Elsewhere the server decides; here the window refuses what the balance cannot pay.
        const auto balance = SubscriptionPrices::number(balanceText);
        const auto price = SubscriptionPrices::number(total);
        // If either text is not a number, the request still goes out and the server decides.
        if (balance && price && *balance < *price) {
            out.message = info("You don't have sufficient credits...");
            return out;
        }
    }
    const CommandResult bought = m.channel.send(m.session.serverBaseAddress,
        SubscriptionRequests::subscribe(account(studentName), period, days, selection));
    if (!bought.ok) {
        // Nothing was bought as far as we know: no refresh, no closing, the selection stays.
        out.message = info("communication error...");
        return out;
    }
    // m.pause waits kAfterSubscribeMs, one second, before each of the two follow-up requests.
    m.pause(kAfterSubscribeMs);
    credits(studentName);
    m.pause(kAfterSubscribeMs);
    const CommandResult record = m.channel.send(
        m.session.serverBaseAddress, SubscriptionRequests::recordingRight(account(studentName)));
    // Only an exact "ok" allows recording; a failed request turns recording off too.
    if (ownAccount(studentName))
        m.session.recordingAllowed = record.ok && record.answer == u"ok";
    out.message = { Message::Plain, bought.answer };
    // On student networks the window stays open and refreshes; on other networks it closes.
    if (studentNetwork())
        out.refresh = true;
    else
        out.close = true;
    return out;
}

SubscriptionsController::Outcome SubscriptionsController::redeem(
    const QString &studentName, const QString &code)
{
    Outcome out;
    if (code.isEmpty()) {
        out.message = info("You didn't input the code...");
        return out;
    }
    const CommandResult r = m.channel.send(
        m.session.serverBaseAddress, SubscriptionRequests::redeem(account(studentName), code));
    if (!r.ok) {
        // Unlike the other failures, this one is an Error message.
        out.message = { Message::Error, QStringLiteral("communication error...") };
        return out;
    }
    if (r.answer == u"invalid code...") {
        out.message = info("The code you have entered is not valid. Please try again...");
        return out;
    }
    out.message = { Message::Plain, r.answer };
    // The balance is refreshed only after an accepted code. Its returned text is not used here,
    // because the callbacks carry it.
    credits(studentName);
    return out;
}

QString SubscriptionsController::refreshCredits(const QString &studentName)
{
    return credits(studentName);
}

QString SubscriptionsController::credits(const QString &studentName)
{
    const CommandResult r
        = m.channel.send(m.session.serverBaseAddress, SubscriptionRequests::credits(account(studentName)));
    // This fallback text is what the labels show when "crds" fails.
    QString balance = QStringLiteral("n/a temporarily");
    if (r.ok) {
        const CreditsAnswer answer = CreditsAnswer::parse(r.answer);
        balance = answer.balance;
        // The channel list is applied only when the answer carries one, the account is the user's
        // own and a callback is set.
        if (answer.hasChannelList && ownAccount(studentName) && updateChannels)
            updateChannels(answer.channelList);
    }
    // The balance reaches every label that shows it, the Account page's included.
    if (ownAccount(studentName) && updateCredits)
        updateCredits(balance);
    return balance;
}
