#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The page the remote control serves: a fixed head, a body of links built
// from the PIN and the channel captions at each channel list build, and a
// fixed tail. Every line ends with CR LF. Captions and the PIN come from the
// server and the settings file, so they are escaped before they reach the
// markup: a caption can never become a tag or a script.
class RemotePage {
public:
    static QByteArray head();
    static QByteArray body(const QString &pin, const QStringList &captions);
    static QByteArray tail();
    // What a request from the computer itself gets: a blank black page.
    static QByteArray loopbackAnswer();

    // Text for an element's content or a quoted attribute. The page declares
    // ISO-8859-1, so characters outside it become numeric references.
    static QByteArray escapeText(const QString &text);
    // A caption as part of a link: the characters that end a path ("?", "#")
    // and "%" are percent-encoded, so following the link sends the caption back.
    static QByteArray escapeLink(const QString &text);
};
