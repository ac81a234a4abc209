#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace devsrv {

// The new client the demo network offers to accounts whose client is too
// old, and its signature file. The signing key is made at the first start
// and kept beside the database; its public half is what a client must be
// told (setting "updatekey") to accept these updates. The signature covers
// the version together with the program's SHA-256, so that an older build
// cannot be offered under a newer version's name.
class UpdatePublisher {
public:
    UpdatePublisher(std::string programPath, std::string keyPath, std::string version);
    ~UpdatePublisher();
    UpdatePublisher(const UpdatePublisher &) = delete;
    UpdatePublisher &operator=(const UpdatePublisher &) = delete;

    bool ready(std::string &error);
    // The program's bytes, or nothing when the file cannot be read.
    std::optional<std::string> program();
    // The signature file of program(), three lines:
    //   version=<version>
    //   sha256=<the program's SHA-256, lowercase hex>
    //   signature=<base64 Ed25519 signature of
    //              "Kestrel TV update\nversion=<version>\nsha256=<hex>\n">
    std::optional<std::string> signature();
    // Base64 of the 32-byte public key.
    std::string publicKey();

private:
    bool loadKey(std::string &error);

    std::mutex m_mutex;
    std::string m_programPath;
    std::string m_keyPath;
    std::string m_version;
    void *m_key = nullptr; // EVP_PKEY
    std::string m_publicKey;
};

} // namespace devsrv
