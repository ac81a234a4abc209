#pragma once

#include <QByteArray>
#include <QCryptographicHash>

#include <openssl/evp.h>

// A release key made for the test, signatures by it, and signature files
// as the download servers publish them.
class TestReleaseKey {
public:
    TestReleaseKey()
    {
        EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(context);
        EVP_PKEY_keygen(context, &m_key);
        EVP_PKEY_CTX_free(context);
    }
    ~TestReleaseKey() { EVP_PKEY_free(m_key); }
    TestReleaseKey(const TestReleaseKey &) = delete;
    TestReleaseKey &operator=(const TestReleaseKey &) = delete;

    QByteArray publicKey() const
    {
        unsigned char raw[32];
        size_t size = sizeof raw;
        EVP_PKEY_get_raw_public_key(m_key, raw, &size);
        return QByteArray(reinterpret_cast<const char *>(raw), qsizetype(size));
    }
    // Base64 of the signature of `data`.
    QByteArray sign(const QByteArray &data) const
    {
        unsigned char signature[64];
        size_t size = sizeof signature;
        EVP_MD_CTX *context = EVP_MD_CTX_new();
        EVP_DigestSignInit(context, nullptr, nullptr, nullptr, m_key);
        EVP_DigestSign(context, signature, &size, reinterpret_cast<const unsigned char *>(data.constData()),
            size_t(data.size()));
        EVP_MD_CTX_free(context);
        return QByteArray(reinterpret_cast<const char *>(signature), qsizetype(size)).toBase64();
    }

    static QByteArray sha256(const QByteArray &program)
    {
        return QCryptographicHash::hash(program, QCryptographicHash::Sha256).toHex();
    }
    // The signature file of `program` as `version`. `shownVersion`, when
    // given, is written in place of the signed one.
    QByteArray release(
        const QByteArray &version, const QByteArray &program, const QByteArray &shownVersion = {}) const
    {
        const QByteArray hash = sha256(program);
        const QByteArray signature
            = sign("Kestrel TV update\nversion=" + version + "\nsha256=" + hash + "\n");
        return "version=" + (shownVersion.isEmpty() ? version : shownVersion) + "\r\nsha256=" + hash
            + "\r\nsignature=" + signature + "\r\n";
    }

private:
    EVP_PKEY *m_key = nullptr;
};
