#include "RemoteRequest.h"

namespace {
constexpr int kPinLength = 4;
}

const QStringList &RemoteRequest::commandWords()
{
    static const QStringList words { QStringLiteral("volu"), QStringLiteral("vold"), QStringLiteral("chan"),
        QStringLiteral("chap"), QStringLiteral("mute"), QStringLiteral("flsc"), QStringLiteral("mini"),
        QStringLiteral("sdpc"), QStringLiteral("recp"), QStringLiteral("recs") };
    return words;
}

int RemoteRequest::findChannel(const QStringList &captions, const QString &text)
{
    // An empty text is in every caption; it names no channel.
    if (text.isEmpty())
        return -1;
    for (int i = 0; i < captions.size(); ++i) {
        if (captions[i].contains(text))
            return i;
    }
    return -1;
}

RemoteRequest RemoteRequest::interpret(const QString &path, bool fromLoopback, bool remoteActive,
    const QString &pin, const QStringList &captions)
{
    RemoteRequest request;
    if (fromLoopback) {
        // The computer itself may only pick a channel, and needs no PIN for it.
        request.answer = Answer::Loopback;
        request.channelIndex = findChannel(captions, path);
        return request;
    }
    if (!remoteActive)
        return request;
    // A PIN of any other length never guards the remote (the options page
    // will not switch it on without four digits).
    if (pin.size() != kPinLength || path.left(kPinLength) != pin) {
        request.wrongPin = true;
        return request;
    }
    request.answer = Answer::Page;
    const QString rest = path.mid(kPinLength);
    if (rest.isEmpty())
        return request;
    if (!rest.startsWith(u'_')) {
        request.channelIndex = findChannel(captions, rest);
        return request;
    }
    const QString word = rest.mid(1);
    if (commandWords().contains(word))
        request.command = word;
    return request;
}

QString RemoteRequest::maskedPath(const QString &path, bool fromLoopback, const QString &pin)
{
    QString shown = path;
    // A request from the computer itself needs no PIN, but a browser there
    // may still follow the page's links, which start with it.
    if (!pin.isEmpty())
        shown.replace(pin, QString(pin.size(), u'*'));
    if (!fromLoopback)
        shown.replace(0, qMin<qsizetype>(shown.size(), kPinLength),
            QString(qMin<qsizetype>(shown.size(), kPinLength), u'*'));
    return shown;
}
