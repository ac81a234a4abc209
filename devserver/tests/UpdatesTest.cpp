// The new client offered to old clients, and its signature.
#include "PortMap.h"
#include "TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <openssl/evp.h>

using namespace devtest;

namespace {

// The buffer is as long as the text, which is enough because four base64 characters decode to at
// most three bytes. Invalid input gives -1 and an empty result.
std::string unbase64(const std::string &text)
{
    std::string out(text.size(), '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char *>(out.data()),
        reinterpret_cast<const unsigned char *>(text.data()), static_cast<int>(text.size()));
    if (n < 0)
        return {};
    // Example: "YQ==" decodes to three bytes; the two '=' then remove two, leaving "a".
    out.resize(static_cast<std::size_t>(n));
    // EVP_DecodeBlock counts the padding as zero bytes.
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '='; --i)
        out.pop_back();
    return out;
}

bool verifies(const std::string &data, const std::string &signature, const std::string &publicKey)
{
    // Ed25519 takes a raw 32-byte key. A key of any other length leaves `key` null, and the check
    // then fails.
    EVP_PKEY *key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
        reinterpret_cast<const unsigned char *>(publicKey.data()), publicKey.size());
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    // Ed25519 is verified in one shot with no separate digest, so EVP_DigestVerifyInit gets null
    // for the digest type.
    const bool ok = key && EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key) == 1
        && EVP_DigestVerify(context, reinterpret_cast<const unsigned char *>(signature.data()), signature.size(),
               reinterpret_cast<const unsigned char *>(data.data()), data.size())
            == 1;
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    return ok;
}

std::string sha256Hex(const std::string &data)
{
    unsigned char digest[32];
    unsigned int size = 0;
    EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr);
    std::string hex;
    // Lower-case hex, two characters per byte: 64 for SHA-256.
    for (unsigned int i = 0; i < size; ++i) {
        hex += "0123456789abcdef"[digest[i] >> 4];
        hex += "0123456789abcdef"[digest[i] & 0xf];
    }
    return hex;
}

// The value of "name=" in a signature file.
std::string field(const std::string &text, const std::string &name)
{
    // Only the first occurrence is examined. If it does not start a line, the result is empty even
    // when a later line would match.
    const std::size_t start = text.find(name + "=");
    if (start == std::string::npos || (start > 0 && text[start - 1] != '\n'))
        return {};
    const std::size_t from = start + name.size() + 1;
    // On a last line without '\n', find gives npos and substr takes the rest of the text.
    return text.substr(from, text.find('\n', from) - from);
}

} // namespace

TEST(Updates, TheNewClientIsServedSignedAtEveryDownloadAddress)
{
    TempDir dir;
    // The update file must exist before the server starts, since its path is given in the server
    // options.
    std::ofstream(dir.path() + "/update.bin", std::ios::binary) << "new client \x7f\x01 bytes";
    RunningServer server(dir.path());
    const std::string key = unbase64(get(server.port(), "/__admin/update-key").body);
    ASSERT_EQ(key.size(), 32u);
    // The same download paths are also served on a mapped picture port, which the first entry
    // checks.
    const int maker = devsrv::mappedPort(server.port(), devsrv::kPicturePort);
    struct Place {
        int port;
        const char *path;
    } places[] = {
        { maker, "/downloads/kestreltv.exe" },
        { server.port(), "/downloads/kestreltv.exe" },
        { server.port(), "/kestreltv.exe" },
    };
    for (const Place &p : places) {
        const Reply program = get(p.port, p.path);
        const Reply signature = get(p.port, std::string(p.path) + ".sig");
        ASSERT_EQ(program.status, 200) << p.path;
        EXPECT_EQ(program.body, "new client \x7f\x01 bytes");
        ASSERT_EQ(signature.status, 200) << p.path;
        // The version and the program's hash are signed together.
        EXPECT_EQ(field(signature.body, "version"), "2.00") << signature.body;
        EXPECT_EQ(field(signature.body, "sha256"), sha256Hex(program.body)) << signature.body;
        // The signed text is a fixed header line plus the version and hash lines, each ended by
        // '\n'; a change to any byte, like the version in otherVersion, must fail the check.
        const std::string signedPart
            = "Kestrel TV update\nversion=2.00\nsha256=" + sha256Hex(program.body) + "\n";
        const std::string signatureBytes = unbase64(field(signature.body, "signature"));
        EXPECT_TRUE(verifies(signedPart, signatureBytes, key)) << p.port << p.path;
        EXPECT_FALSE(verifies(program.body, signatureBytes, key))
            << "the program alone is not what is signed";
        const std::string otherVersion
            = "Kestrel TV update\nversion=2.01\nsha256=" + sha256Hex(program.body) + "\n";
        EXPECT_FALSE(verifies(otherVersion, signatureBytes, key));
    }

    // The key stays the same across restarts, so a configured client keeps trusting it.
    server.restart();
    EXPECT_EQ(unbase64(get(server.port(), "/__admin/update-key").body), key);

    // A broken transfer for the next download only.
    ASSERT_EQ(get(server.port(), "/__admin/drop?mode=close&code=update&count=1").status, 200);
    // The drop is counted once: the download from the maker port breaks, and the next one on the
    // main port succeeds.
    EXPECT_FALSE(get(maker, "/downloads/kestreltv.exe").ok);
    EXPECT_EQ(get(server.port(), "/downloads/kestreltv.exe").status, 200);
}

TEST(Updates, NoFileNoUpdate)
{
    TempDir dir;
    RunningServer server(dir.path());
    // Without update.bin in the folder, both the program and its signature answer 404.
    EXPECT_EQ(get(server.port(), "/downloads/kestreltv.exe").status, 404);
    EXPECT_EQ(get(server.port(), "/downloads/kestreltv.exe.sig").status, 404);
}
