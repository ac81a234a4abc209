/*
 * Loads or creates the Ed25519 key that signs update programs, and builds the signature file for
 * the program on disk. ready() loads the key once under the mutex and caches the base64 public
 * half for publicKey(). signature() returns nothing while no key is held, so ready() must succeed
 * first. program() rereads the file on every call, so signature() hashes whatever bytes the file
 * holds at that moment. The key is held as an opaque pointer and freed by the destructor.
 */
#include "Updates.h"

#include "FileBytes.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <sys/stat.h>

namespace devsrv {

namespace {

// EVP_EncodeBlock writes 4 characters per 3 input bytes plus a NUL. For 32 key bytes that is
// 4*11+1 = 45, trimmed to the returned 44 so the NUL is dropped. A non-positive return leaves an
// empty string.
std::string base64(const unsigned char *data, std::size_t size)
{
    std::string out(4 * ((size + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char *>(out.data()), data, static_cast<int>(size));
    out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return out;
}

} // namespace

UpdatePublisher::UpdatePublisher(std::string programPath, std::string keyPath, std::string version)
    : m_programPath(std::move(programPath)), m_keyPath(std::move(keyPath)), m_version(std::move(version))
{
}

UpdatePublisher::~UpdatePublisher()
{
    EVP_PKEY_free(static_cast<EVP_PKEY *>(m_key));
}

bool UpdatePublisher::ready(std::string &error)
{
    // Once m_key is set, later calls return true without opening the key file again.
    std::lock_guard lock(m_mutex);
    return m_key || loadKey(error);
}

bool UpdatePublisher::loadKey(std::string &error)
{
    // Called with m_mutex held. When the file is missing or holds no readable PEM key, a fresh
    // Ed25519 key is made and written to m_keyPath.
    EVP_PKEY *key = nullptr;
    if (FILE *file = std::fopen(m_keyPath.c_str(), "r")) {
        key = PEM_read_PrivateKey(file, nullptr, nullptr, nullptr);
        std::fclose(file);
    }
    if (!key) {
        EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        if (!context || EVP_PKEY_keygen_init(context) != 1 || EVP_PKEY_keygen(context, &key) != 1) {
            EVP_PKEY_CTX_free(context);
            error = "cannot make the update signing key";
            return false;
        }
        EVP_PKEY_CTX_free(context);
        // A umask of 077 gives the new key file owner-only permissions. The old mask is restored
        // straight after fopen, so files the process creates later keep their usual modes.
        const mode_t old = ::umask(077);
        FILE *file = std::fopen(m_keyPath.c_str(), "w");
        ::umask(old);
        if (!file || PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
            if (file)
                std::fclose(file);
            EVP_PKEY_free(key);
            error = "cannot write the update signing key " + m_keyPath;
            return false;
        }
        std::fclose(file);
    }
    unsigned char raw[32];
    std::size_t size = sizeof raw;
    // A key read from the file may be of any type. Requiring a 32-byte raw public key rejects
    // anything else, and the key is freed on that path.
    if (EVP_PKEY_get_raw_public_key(key, raw, &size) != 1 || size != 32) {
        EVP_PKEY_free(key);
        error = "the update signing key is not an Ed25519 key: " + m_keyPath;
        return false;
    }
    // m_key and m_publicKey are set only after every check has passed, so a failed load leaves
    // ready() false and the next call tries again.
    m_key = key;
    m_publicKey = base64(raw, size);
    return true;
}

std::optional<std::string> UpdatePublisher::program()
{
    return readWholeFile(m_programPath);
}

std::optional<std::string> UpdatePublisher::signature()
{
    // The file is read before the lock is taken, which keeps disk I/O outside the mutex.
    const std::optional<std::string> bytes = program();
    std::lock_guard lock(m_mutex);
    if (!bytes || !m_key)
        return std::nullopt;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestSize = 0;
    if (EVP_Digest(bytes->data(), bytes->size(), digest, &digestSize, EVP_sha256(), nullptr) != 1)
        return std::nullopt;
    // Each digest byte becomes two lowercase hex digits, high nibble first, so 0x3c becomes "3c".
    static const char hexDigits[] = "0123456789abcdef";
    std::string hash;
    for (unsigned int i = 0; i < digestSize; ++i) {
        hash += hexDigits[digest[i] >> 4];
        hash += hexDigits[digest[i] & 0xf];
    }
    const std::string head = "version=" + m_version + "\nsha256=" + hash + "\n";
    const std::string statement = "Kestrel TV update\n" + head;
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    // Ed25519 signs the whole message in one pass with no separate digest, and its signatures are
    // 64 bytes, which is the size of this buffer.
    unsigned char signature[64];
    std::size_t size = sizeof signature;
    const bool ok = context
        && EVP_DigestSignInit(context, nullptr, nullptr, nullptr, static_cast<EVP_PKEY *>(m_key)) == 1
        && EVP_DigestSign(context, signature, &size,
               reinterpret_cast<const unsigned char *>(statement.data()), statement.size())
            == 1;
    EVP_MD_CTX_free(context);
    if (!ok)
        return std::nullopt;
    return head + "signature=" + base64(signature, size) + "\n";
}

std::string UpdatePublisher::publicKey()
{
    std::lock_guard lock(m_mutex);
    return m_publicKey;
}

} // namespace devsrv
