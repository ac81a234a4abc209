/*
 * Keeps account passwords as salted PBKDF2-HMAC-SHA256 digests. make draws a 16-byte random salt
 * and derives a 32-byte digest with 10000 iterations. matches derives the digest again from the
 * stored salt and compares it in constant time.
 */
#include "PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace devsrv {

namespace {
constexpr int kIterations = 10000;
constexpr int kSaltBytes = 16;
constexpr int kDigestBytes = 32;

std::string derive(const std::string &password, const std::string &salt)
{
    std::string out(kDigestBytes, '\0');
    // OpenSSL returns 1 on success; any other result throws rather than leaving a zero-filled
    // digest in place.
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
            reinterpret_cast<const unsigned char *>(salt.data()), static_cast<int>(salt.size()), kIterations,
            EVP_sha256(), kDigestBytes, reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        throw std::runtime_error("PBKDF2 failed");
    return out;
}
} // namespace

PasswordHash PasswordHash::make(const std::string &password)
{
    PasswordHash h;
    h.salt.assign(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(h.salt.data()), kSaltBytes) != 1)
        throw std::runtime_error("no random bytes for a salt");
    h.digest = derive(password, h.salt);
    return h;
}

bool PasswordHash::matches(const std::string &password) const
{
    // An empty salt or a digest of the wrong length, such as a default-constructed hash, never
    // matches; the length check also keeps CRYPTO_memcmp inside the stored digest.
    if (salt.empty() || digest.size() != kDigestBytes)
        return false;
    const std::string candidate = derive(password, salt);
    return CRYPTO_memcmp(candidate.data(), digest.data(), kDigestBytes) == 0;
}

} // namespace devsrv
