#pragma once

#include <QString>
#include <QStringList>

class CommandChannel;
struct SessionState;

// The supervisor's list of EDU users without its window: "gsdb" lists them,
// one a line (an identifier, a space, a description); "vlus" validates and
// "dlus" deletes one; the list is exported to "eduexport.txt".
class EduUsers {
public:
    enum class Listing {
        Failed, // "communication error..."
        NoInformation, // the server's page instead of a list: "No information available..."
        NoAccess, // "You don't have access to this feature..."
        Listed,
    };
    struct Answer {
        bool ok = false;
        QString text; // the server's answer, shown as it came
    };

    EduUsers(CommandChannel &channel, const SessionState &session);

    Listing list(QStringList *lines);
    // A user whose identifier holds anything but letters, digits, ".", "-",
    // "_" and "@" is never sent: the identifier is the last field of the
    // command, and a separator in it would make it another request.
    Answer validate(const QString &line);
    Answer remove(const QString &line);

    static QString identifier(const QString &line);
    static bool isIdentifier(const QString &identifier);
    // The line without its identifier, as the visible list shows it.
    static QString description(const QString &line);
    // Lines of users not yet validated are drawn bold on light green.
    static bool validated(const QString &line) { return line.contains(QStringLiteral("validated")); }
    // The lines, CRLF-terminated, written whole.
    static bool exportTo(const QString &path, const QStringList &lines);

private:
    Answer send(const QString &code, const QString &line);

    CommandChannel &m_channel;
    const SessionState &m_session;
};
