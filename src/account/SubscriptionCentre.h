#pragma once

#include <QString>
#include <QStringList>

class CommandChannel;

// The operator's subscription centre: the subscriber picks exactly as many
// channels as the purchased package allows ("chls", "packid" on port 91,
// "chad"). Works for the window, which only shows the two lists.
class SubscriptionCentre {
public:
    SubscriptionCentre(CommandChannel &channel, const QString &baseAddress, const QString &loginUser);

    // "chls" and the allowance; false (and nothing kept) when either fails
    // or the allowance is not a number.
    bool open();

    const QStringList &available() const { return m_available; } // sorted
    const QStringList &chosen() const { return m_chosen; }
    int allowance() const { return m_allowance; }
    int remaining() const { return m_allowance - int(m_chosen.size()); }

    // Moves a channel across; false when nothing moves (full, or not there).
    bool choose(const QString &name);
    bool giveBack(const QString &name);

    struct Submit {
        QString refusal; // text to show when nothing was sent (already translated)
        bool sent = false;
        bool ok = false; // the server answered
        QString answer; // its answer
    };
    Submit submit();

private:
    CommandChannel &m_channel;
    QString m_base;
    QString m_user;
    QStringList m_available;
    QStringList m_chosen;
    int m_allowance = 0;
};
