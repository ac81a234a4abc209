#pragma once

#include <string>

// Account passwords are kept as salted PBKDF2-HMAC-SHA256 digests; the
// database never holds a password in clear. The client sends the password
// in clear on every command, so each check derives the digest again.
namespace devsrv {

struct PasswordHash {
    std::string salt; // raw bytes
    std::string digest; // raw bytes

    static PasswordHash make(const std::string &password);
    bool matches(const std::string &password) const;
};

} // namespace devsrv
