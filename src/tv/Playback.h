#pragma once

#include <QString>

// Values of a play that need no engine.
namespace Playback {

// The buffer in milliseconds for the "seconds of buffer" box: "500" for 2,
// the number times 1000 less 2000 otherwise, 5000 when the box holds no number.
int GetBuffer(const QString &secondsText);

// The address handed to the player for a stream address `cnt` from the
// server: "mms" becomes "http" (the stream is played over HTTP); a live stream
// asks for the buffer time and reconnection, and in rendering mode 0 names
// its title too (percent-encoded here: a request line cannot carry spaces).
QString streamAddress(const QString &cnt, const QString &title, bool live, int renderingMode, int bufferMs);

// The playlist handed to an external player ("external.asx"): 19 lines, each
// ending with CR LF. The title and address are XML-escaped, so a server's
// text cannot add entries or break the file.
QByteArray asxPlaylist(const QString &title, const QString &address, const QString &homePage,
                       const QString &copyright);

inline const QString kHomePage = QStringLiteral("https://www.kestreltv.example");
inline const QString kCopyright = QStringLiteral("(c) Kestrel Rezudaz ltd");

} // namespace Playback
