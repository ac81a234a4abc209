#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace devsrv {

// The new client the demo network offers to accounts whose client is too
// old, and its Ed25519 signature. The signing key is made at the first start
// and kept beside the database; its public half is what a client must be
// told (setting "updatekey") to accept these updates.
class UpdatePublisher {
public:
    UpdatePublisher(std::string programPath, std::string keyPath);
    ~UpdatePublisher();
    UpdatePublisher(const UpdatePublisher &) = delete;
    UpdatePublisher &operator=(const UpdatePublisher &) = delete;

    bool ready(std::string &error);
    // The program's bytes, or nothing when the file cannot be read.
    std::optional<std::string> program();
    // Base64 of the 64-byte signature of program().
    std::optional<std::string> signature();
    // Base64 of the 32-byte public key.
    std::string publicKey();

private:
    bool loadKey(std::string &error);

    std::mutex m_mutex;
    std::string m_programPath;
    std::string m_keyPath;
    void *m_key = nullptr; // EVP_PKEY
    std::string m_publicKey;
};

} // namespace devsrv
