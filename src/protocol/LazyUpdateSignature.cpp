#include "LazyUpdateSignature.h"

#include "app/ModuleLoader.h"

#include <QLibrary>

namespace LazyUpdateSignature {

bool verify(const QByteArray &data, const QByteArray &signature, const QString &publicKeyBase64, QString *error)
{
    using Verify = bool (*)(const QByteArray &, const QByteArray &, const QByteArray &);
    QLibrary library(moduleFolder() + QStringLiteral("ktvnet.so"));
    const auto check = reinterpret_cast<Verify>(library.resolve("ktvVerifyUpdateSignature"));
    if (!check) {
        if (error)
            *error = library.errorString();
        return false;
    }
    return check(data, signature, QByteArray::fromBase64(publicKeyBase64.toLatin1()));
}

} // namespace LazyUpdateSignature
