#pragma once

#include "updater/ReleaseInfo.h"

#include <QString>

namespace AppInfo {

inline const QString kTitle = QStringLiteral("Kestrel TV");
inline const QString kDisplayVersion = QString::fromLatin1(ReleaseInfo::kVersion);
// The name under which one client runs per user session.
inline const QString kInstanceName = QStringLiteral("KESTREL_KESTRELTV");
inline const QString kAlreadyRunning = QStringLiteral("Kestrel TV is already running...");
inline const QString kDataFolderName = QStringLiteral("Kestrel TV");
// The self-update program, downloaded into the data folder when an update is
// ready; its presence at start means an update has just been installed.
inline const QString kUpdaterFileName = QStringLiteral("updater");

// The version sent at login: the display version's first character followed by
// its third and fourth ("1.90" -> "190").
inline QString protocolVersion(const QString &displayVersion = kDisplayVersion)
{
    return displayVersion.left(1) + displayVersion.mid(2, 2);
}

} // namespace AppInfo
