#pragma once

#include <QString>
#include <QVector>

struct ProviderAnswer;

// Values of a play that need no engine.
namespace Playback {

// The buffer in milliseconds for the "seconds of buffer" box: "500" for 2,
// the number times 1000 less 2000 otherwise, 5000 when the box holds no number.
int GetBuffer(const QString &secondsText);

// The address libmpv and libavformat open for a stream address from the
// server: any "mms" transport, in any case, becomes "mmsh" (the service's
// servers stream MMS over HTTP, and "mmsh" sends the Windows Media player's
// name and pragmas they answer with that framing); other addresses stay as
// they are. Host, path and query are kept character for character.
QString transportAddress(const QString &address);

// The address handed to the player for a stream address `cnt` from the
// server: its transportAddress; a live stream asks for the buffer time and
// reconnection, and in rendering mode 0 names its title too (percent-encoded
// here: a request line cannot carry spaces).
QString streamAddress(const QString &cnt, const QString &title, bool live, int renderingMode, int bufferMs);

// Whether a stream address from the server may go to the player: only the
// network schemes the service streams over (http(s), mms and its transports,
// rtsp(s), rtmp and its variants), in any case, with a host. A local file,
// inline data or anything else the player could open is refused.
bool isNetworkStreamAddress(const QString &cnt);

// The playlist handed to an external player ("external.asx"): 19 lines, each
// ending with CR LF. The title and address are XML-escaped, so a server's
// text cannot add entries or break the file.
QByteArray asxPlaylist(
    const QString &title, const QString &address, const QString &homePage, const QString &copyright);

// The provider named under a play ("powered by ..."): every provider with an
// address prefix (of its ","-separated list) found in the address names it,
// so the last match wins; with no match, the first provider of the table.
QString providerName(const QString &cnt, const ProviderAnswer &providers);

// The player bar's progress line. A stream that is read to the end first
// (downloaded) shows how much has arrived; a live stream how full its buffer
// is. `completedText`, `megaText` and `bufferedText` are the translated words.
QString progressLine(bool downloading, int percent, qint64 bytes, const QString &completedText,
    const QString &megaText, const QString &bufferedText);

// The Re-Run page's choices after a segment ended: the next part; after the
// last part the first part of the next hour; after the last hour the first
// hour of the next weekday; after the last weekday the first weekday.
struct RerunChoice {
    int weekday = 0;
    int hour = 0;
    int part = 0;
    bool operator==(const RerunChoice &) const = default;
};
RerunChoice nextRerunChoice(RerunChoice now, int weekdays, int hours, int parts);

inline const QString kHomePage = QStringLiteral("https://www.kestreltv.example");
inline const QString kCopyright = QStringLiteral("(c) Kestrel Rezudaz ltd");

} // namespace Playback
