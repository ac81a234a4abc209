#include "SelfUpdate.h"

#include "AtomicFile.h"
#include "protocol/HttpTransport.h"
#include "protocol/ServerAddress.h"

#include <QFile>

namespace SelfUpdate {

namespace {

const QString kDownloadPath = QStringLiteral("/downloads/kestreltv.exe");
const QString kOperatorPath = QStringLiteral("/kestreltv.exe");

bool attempt(const QString &address, const QString &target, const TransportFactory &makeTransport,
             const SignatureCheck &check, QString *log)
{
    auto note = [log, &address](const QString &what) {
        if (log)
            *log += address + QStringLiteral(": ") + what + u'\n';
    };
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
    if (!check(program.body, QByteArray::fromBase64(signature.body.trimmed()))) {
        note(QStringLiteral("the signature does not match"));
        return false;
    }
    QString error;
    if (!AtomicFile::write(target, program.body, &error)) {
        note(error);
        return false;
    }
    note(QStringLiteral("downloaded and verified, %1 bytes").arg(program.body.size()));
    return true;
}

} // namespace

Addresses addresses(const QString &networkDisplayName, const QString &serverBaseAddress)
{
    Addresses a;
    if (networkDisplayName == u"Zelcom")
        a.primary = serverBaseAddress + kOperatorPath;
    else
        a.primary = ServerAddress::onPort(serverBaseAddress, ServerAddress::kMakerWebPort) + kDownloadPath;
    a.secondary = serverBaseAddress + kDownloadPath;
    return a;
}

QByteArray instructions(const QString &newFile, const QString &oldFile)
{
    return QByteArrayLiteral("[General]\n") + "newfile=" + newFile.toUtf8() + '\n' + "oldfile=" + oldFile.toUtf8()
           + '\n' + "timer=3000\n";
}

bool download(const Addresses &from, const QString &target, const TransportFactory &makeTransport,
              const SignatureCheck &check, QString *log)
{
    if (attempt(from.primary, target, makeTransport, check, log))
        return true;
    QFile::remove(target);
    if (attempt(from.secondary, target, makeTransport, check, log))
        return true;
    QFile::remove(target);
    return false;
}

} // namespace SelfUpdate
