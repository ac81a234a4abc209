/*
 * Resolves the signature check from the network module on each call and runs it with the decoded
 * release key.
 */
#include "LazyUpdateSignature.h"

#include "app/ModuleLoader.h"

namespace LazyUpdateSignature {

bool verify(const QByteArray &data, const QByteArray &signature, const QString &publicKeyBase64, QString *error)
{
    using Verify = bool (*)(const QByteArray &, const QByteArray &, const QByteArray &);
    const auto check
        = resolveFromModule<Verify>(moduleFolder() + QStringLiteral("ktvnet.so"), "ktvVerifyUpdateSignature", error);
    // A missing module or symbol gives false, with the reason in error.
    return check && check(data, signature, QByteArray::fromBase64(publicKeyBase64.toLatin1()));
}

} // namespace LazyUpdateSignature
