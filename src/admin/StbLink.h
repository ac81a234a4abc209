#pragma once

#include <QString>
#include <QStringList>

class CommandChannel;
struct SessionState;

// STB Link without its window: the MAC address typed in six fields of two
// characters, "stbl" (link), "stbq" (the link's expiry) and "stbu" (unlink).
// A field may hold letters and digits only, so no separator of the command
// ("|", "^", "/", "~"...) can reach the server inside an address.
class StbLink {
public:
    static constexpr int kFields = 6;

    // What the window shows after an action: messages one after the other,
    // and whether the window closes. A message reads: the translation of
    // `english`, `plain` as it is, then the translation of `english2`.
    struct Message {
        enum Kind { Info, Error } kind = Info;
        QString english;
        QString plain;
        QString english2;
    };
    struct Outcome {
        QList<Message> messages;
        bool close = false;
    };

    StbLink(CommandChannel &channel, const SessionState &session);

    // The six fields joined by "-" and upper-cased; empty when any field
    // does not hold exactly two letters or digits.
    static QString mac(const QStringList &fields);

    Outcome connect(const QStringList &fields);
    Outcome disconnect(const QStringList &fields);

private:
    CommandChannel &m_channel;
    const SessionState &m_session;
};
