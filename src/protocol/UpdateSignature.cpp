/*
 * Checks Ed25519 signatures of downloaded client programs with OpenSSL, and exports that check
 * under a plain C name so the client can resolve it from the network module.
 */
#include "UpdateSignature.h"

#include <openssl/evp.h>

#include <memory>

namespace UpdateSignature {

bool verify(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey)
{
    // Ed25519 signatures are always 64 bytes and raw public keys 32, so any other size is refused
    // before OpenSSL sees it.
    if (signature.size() != 64 || publicKey.size() != 32)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char *>(publicKey.constData()),
                                    static_cast<size_t>(publicKey.size())),
        &EVP_PKEY_free);
    if (!key)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 takes no separate digest, so the digest type stays null and the whole message goes
    // to a single EVP_DigestVerify call.
    if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            static_cast<size_t>(signature.size()),
                            reinterpret_cast<const unsigned char *>(data.constData()),
                            static_cast<size_t>(data.size()))
           == 1;
}

} // namespace UpdateSignature

// The client resolves this from the network module.
extern "C" Q_DECL_EXPORT bool ktvVerifyUpdateSignature(const QByteArray &data, const QByteArray &signature,
                                                       const QByteArray &publicKey)
{
    return UpdateSignature::verify(data, signature, publicKey);
}
