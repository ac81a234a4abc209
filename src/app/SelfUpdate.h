#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class HttpTransport;

// The parts of the self-update that need no window: where the new client is
// downloaded from, the download itself with its fall-back address and its
// signature check, and the instructions written for the updater.
namespace SelfUpdate {

// The new client in the data folder, and the updater's instructions beside it.
inline const QString kNewClientFileName = QStringLiteral("kestreltv_new");
inline const QString kInstructionsFileName = QStringLiteral("updater.ini");
// The signature file of every download sits beside it (see SignedRelease);
// the verified one is kept beside the new client for the updater.
inline const QString kSignatureSuffix = QStringLiteral(".sig");

struct Addresses
{
    QString primary;
    QString secondary;
};

// The maker's download host is the web server on port 90 of the network's
// central host; the product's web host is port 80 of it; the Zelcom
// operator runs its own update server on its central host.
Addresses addresses(const QString &networkDisplayName, const QString &serverBaseAddress);

// Whether the updater may put a new client in place of `programFile`: it
// renames the new file over the old one, so the program's folder must be
// writable by this user. A client installed by the system's package manager
// (in /usr/bin) is not, and gets its new version from the package manager.
bool replaceable(const QString &programFile);

// The four lines of "updater.ini".
QByteArray instructions(const QString &newFile, const QString &oldFile);

using TransportFactory = std::function<std::unique_ptr<HttpTransport>()>;
using SignatureCheck = std::function<bool(const QByteArray &data, const QByteArray &signature)>;

// Downloads the new client from the primary address, or from the secondary
// one when anything about the first fails (transfer, status, empty body,
// missing or wrong signature, a program other than the signed one, a version
// not newer than `runningVersion`), into `target`, and its signature file
// beside it. `check` is given the signed statement of version and hash. Each
// attempt uses a client of its own. The files are written whole or not at
// all; a failed attempt leaves none. Runs on a worker thread: it touches
// nothing shared.
bool download(const Addresses &from, const QString &target, const TransportFactory &makeTransport,
    const SignatureCheck &check, const QString &runningVersion, QString *log = nullptr);

} // namespace SelfUpdate
