#pragma once

#include "SubscriptionAnswers.h"
#include "SubscriptionRequests.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

class CommandChannel;
struct SessionState;

// What the subscriptions window does with the server: the set-up, the
// subscription, the SMS code and the balance refresh. The window hands over
// what its controls hold and shows what comes back.
class SubscriptionsController {
public:
    struct Parts {
        SessionState &session;
        CommandChannel &channel;
        std::function<QString()> network; // the network's name, lower case
        std::function<QString()> studentPassword; // the password the student accounts share
        std::function<void(int)> pause; // Delay() in the client
        bool cardPayments = true; // the edition offers card payments
    };

    // A message for the user: an English text translated in an information
    // box, the server's own text shown as it came, or an error box.
    struct Message {
        enum Kind { None, Info, Plain, Error };
        Kind kind = None;
        QString text;
    };

    struct Setup {
        Message failure; // set-up stopped here when kind != None
        SubscriptionSetup answer;
        bool paymentsAsked = false; // false on the "sindor_" networks
        QVector<PaymentOption> sms;
        QVector<PaymentOption> paypal;
        QVector<PaymentOption> card;
    };

    struct Outcome {
        Message message;
        bool close = false; // the window closes
        bool refresh = false; // the window runs its set-up again
    };

    explicit SubscriptionsController(Parts parts);

    // Hooks: the channel names of a credits answer, and a balance to show
    // everywhere (the main window's UpdateChannels and UpdateCredits).
    std::function<void(const QString &channelList)> updateChannels;
    std::function<void(const QString &balance)> updateCredits;

    bool studentNetwork() const;
    SubscriptionRequests::Account account(const QString &studentName) const;

    Setup setup(const QString &studentName);
    // "OK": `total` is the Total box, `balance` the balance the window shows.
    Outcome subscribe(const QString &studentName, const QStringList &selection, int period, int days,
        const QString &total, const QString &balance);
    // "Validate Code".
    Outcome redeem(const QString &studentName, const QString &code);
    // "Refresh Available Credits": the balance text to show ("n/a temporarily" on failure).
    QString refreshCredits(const QString &studentName);

private:
    // A student's account is not the signed-in one: its balance, channels and
    // recording right stay out of the session.
    bool ownAccount(const QString &studentName) const;
    QString credits(const QString &studentName);

    Parts m;
};
