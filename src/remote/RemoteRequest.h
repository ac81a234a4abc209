#pragma once

#include <QString>
#include <QStringList>

// What one request to the remote control means: which answer it gets and
// what, if anything, the client does. Pure, so any thread may call it with
// copies of the PIN and the captions.
struct RemoteRequest {
    enum class Answer { Empty, Loopback, Page };

    Answer answer = Answer::Empty;
    int channelIndex = -1; // >= 0: select that list entry and start it
    QString command; // one of commandWords(), or empty
    bool wrongPin = false; // a remote address that did not know the PIN

    bool runsSomething() const { return channelIndex >= 0 || !command.isEmpty(); }

    // `path` is the request's document, decoded, without its leading "/".
    static RemoteRequest interpret(const QString &path, bool fromLoopback, bool remoteActive,
        const QString &pin, const QStringList &captions);
    // The words after "PIN_" that run a command.
    static const QStringList &commandWords();
    // The first caption that contains `text`, in list order; -1 when none does.
    static int findChannel(const QStringList &captions, const QString &text);
    // The path as the diagnostic log shows it: the PIN part of a remote
    // request, and the PIN wherever it appears, starred.
    static QString maskedPath(const QString &path, bool fromLoopback, const QString &pin);
};
