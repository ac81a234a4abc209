/*
 * Downloads and verifies a new client for the self-update. addresses() picks the two places to
 * try, download() runs attempt() on each in turn, and attempt() fetches the program and its ".sig"
 * file, checks hash, signature and version, and only then writes both files. instructions() builds
 * the text the updater reads afterwards. All failures are reported as lines in the optional log,
 * each prefixed with the address tried.
 */
#include "SelfUpdate.h"

#include "AtomicFile.h"
#include "protocol/HttpTransport.h"
#include "protocol/ServerAddress.h"
#include "updater/SignedRelease.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace SelfUpdate {

namespace {

const QString kDownloadPath = QStringLiteral("/downloads/kestreltv.exe");
const QString kOperatorPath = QStringLiteral("/kestreltv.exe");

// Returns true only after every check passed and both files were written; each failure adds one
// line to the log and returns false.
bool attempt(const QString &address, const QString &target, const TransportFactory &makeTransport,
    const SignatureCheck &check, const QString &runningVersion, QString *log)
{
    auto note = [log, &address](const QString &what) {
        if (log)
            *log += address + QStringLiteral(": ") + what + u'\n';
    };
    // A new client per attempt, so nothing from the first address's connection carries into the
    // second.
    std::unique_ptr<HttpTransport> client = makeTransport();
    if (!client) {
        note(QStringLiteral("no HTTP client"));
        return false;
    }
    const HttpResult program = client->get(address.toUtf8());
    if (!program.ok || program.body.isEmpty()) {
        note(program.error.isEmpty() ? QStringLiteral("empty answer") : program.error);
        return false;
    }
    const HttpResult signature = client->get((address + kSignatureSuffix).toUtf8());
    if (!signature.ok) {
        note(QStringLiteral("no signature: ") + signature.error);
        return false;
    }
    SignedRelease release;
    if (!SignedRelease::parse(signature.body.toStdString(), release)) {
        note(QStringLiteral("the signature file cannot be read"));
        return false;
    }
    // QCryptographicHash's toHex is lowercase, and the comparison is exact, so the signed hash
    // must be written in lowercase hex.
    const std::string hash
        = QCryptographicHash::hash(program.body, QCryptographicHash::Sha256).toHex().toStdString();
    if (hash != release.sha256) {
        note(QStringLiteral("the program is not the one signed"));
        return false;
    }
    const std::string statement = release.statement();
    // The check sees the statement rebuilt from the parsed signature file, not the file's raw
    // bytes, and the base64-decoded signature.
    if (!check(QByteArray::fromStdString(statement),
            QByteArray::fromBase64(QByteArray::fromStdString(release.signature)))) {
        note(QStringLiteral("the signature does not match"));
        return false;
    }
    // Checked only once the signature vouches for the version: an old build
    // with known faults must not come back as an update.
    const QString version = QString::fromStdString(release.version);
    if (!SignedRelease::isNewer(release.version, runningVersion.toStdString())) {
        note(QStringLiteral("version %1 is not newer than this one (%2)").arg(version, runningVersion));
        return false;
    }
    QString error;
    // The program is written before its signature; if the second write fails the program file is
    // left, and download() then removes it.
    if (!AtomicFile::write(target, program.body, &error)
        || !AtomicFile::write(target + kSignatureSuffix, QByteArray::fromStdString(release.text()), &error)) {
        note(error);
        return false;
    }
    note(QStringLiteral("downloaded and verified, version %1, %2 bytes")
             .arg(version)
             .arg(program.body.size()));
    return true;
}

} // namespace

Addresses addresses(const QString &networkDisplayName, const QString &serverBaseAddress)
{
    Addresses a;
    // An exact, case-sensitive comparison with the normalized display name.
    if (networkDisplayName == u"Zelcom")
        a.primary = serverBaseAddress + kOperatorPath;
    else
        a.primary = ServerAddress::onPort(serverBaseAddress, ServerAddress::kMakerWebPort) + kDownloadPath;
    a.secondary = serverBaseAddress + kDownloadPath;
    return a;
}

QByteArray instructions(const QString &newFile, const QString &oldFile)
{
    // Example: for newfile "/d/kestreltv_new" and oldfile "/usr/local/kestreltv" the text is
    // "[General]", "newfile=/d/kestreltv_new", "oldfile=/usr/local/kestreltv", "timer=3000", one
    // per line.
    return QByteArrayLiteral("[General]\n") + "newfile=" + newFile.toUtf8() + '\n' + "oldfile=" + oldFile.toUtf8()
           + '\n' + "timer=3000\n";
}

bool download(const Addresses &from, const QString &target, const TransportFactory &makeTransport,
    const SignatureCheck &check, const QString &runningVersion, QString *log)
{
    // Primary first; the secondary is tried only when the primary fails.
    for (const QString &address : { from.primary, from.secondary }) {
        if (attempt(address, target, makeTransport, check, runningVersion, log))
            return true;
        // Clears whatever a failed attempt left before the next one, and after the last, so no
        // partial files remain.
        QFile::remove(target);
        QFile::remove(target + kSignatureSuffix);
    }
    return false;
}

bool replaceable(const QString &programFile)
{
    const QFileInfo program(programFile);
    // What counts is the folder, not the file itself, because the updater renames the new file
    // into it.
    return program.exists() && QFileInfo(program.absolutePath()).isWritable();
}

} // namespace SelfUpdate
