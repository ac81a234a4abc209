#pragma once

#include "protocol/Command.h"

#include <QString>
#include <QStringList>

// The clip catalogue's requests and the reading of their answers: the upload
// window's sections ("advs") and registration ("advo"), the approval window's
// pending clips ("advc") and approval ("advg"), and the addresses of a
// clip's preview and of the VOD report.
namespace ClipRequest {

// "advs", no arguments; the answer holds one section a line.
Command sections();
QStringList readSections(const QString &answer);

// "advo" user "|" password "|" clip name "|" section; "ok" on success.
Command registerClip(
    const QString &user, const QString &password, const QString &clip, const QString &section);

// "advc" user "|" password; one pending clip a line: uploader "^" clip "^" section.
Command pendingClips(const QString &user, const QString &password);
QStringList readPending(const QString &answer);

struct PendingClip {
    QString uploader;
    QString clip;
    QString section;
    bool operator==(const PendingClip &) const = default;
};
// Splits a pending line at its first two "^" (the section keeps any later ones).
PendingClip splitPending(const QString &line);

// "advg" user "|" password "|" pending line "|" clip name "|" section; "ok" on success.
Command approveClip(const QString &user, const QString &password, const QString &line, const QString &clip,
    const QString &section);

// Whole-text answers: "ok" and nothing else is success.
bool isOk(bool requestOk, const QString &answer);

// The characters the server uses as separators, refused in a clip name (and
// in a section on approval): "," "^" "&" "%" "|".
bool hasSeparator(const QString &text);
// A name that would reach another folder than its own, on this computer (the
// data folder) or on the server (its "uploads" folder): a "/" or "\", a
// control character, or a name that is only dots.
bool leavesFolder(const QString &name);

// The file name the server stores a clip under: user "_" clip ".asf".
QString remoteName(const QString &user, const QString &clip);
// The FTP host: the base address without "http://" (and without a port of its own).
QString ftpHost(const QString &baseAddress);
// base ":8003/uploads/" uploader "_" clip ".asf", the names percent-encoded.
QString previewAddress(const QString &baseAddress, const QString &uploader, const QString &clip);

} // namespace ClipRequest
