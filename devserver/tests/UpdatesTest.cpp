// The new client offered to old clients, and its signature.
#include "PortMap.h"
#include "TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <openssl/evp.h>

using namespace devtest;

namespace {

std::string unbase64(const std::string &text)
{
    std::string out(text.size(), '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char *>(out.data()),
        reinterpret_cast<const unsigned char *>(text.data()), static_cast<int>(text.size()));
    if (n < 0)
        return {};
    out.resize(static_cast<std::size_t>(n));
    // EVP_DecodeBlock counts the padding as zero bytes.
    for (std::size_t i = text.size(); i > 0 && text[i - 1] == '='; --i)
        out.pop_back();
    return out;
}

bool verifies(const std::string &data, const std::string &signature, const std::string &publicKey)
{
    EVP_PKEY *key = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
        reinterpret_cast<const unsigned char *>(publicKey.data()), publicKey.size());
    EVP_MD_CTX *context = EVP_MD_CTX_new();
    const bool ok = key && EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, key) == 1
        && EVP_DigestVerify(context, reinterpret_cast<const unsigned char *>(signature.data()), signature.size(),
               reinterpret_cast<const unsigned char *>(data.data()), data.size())
            == 1;
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(key);
    return ok;
}

} // namespace

TEST(Updates, TheNewClientIsServedSignedAtEveryDownloadAddress)
{
    TempDir dir;
    std::ofstream(dir.path() + "/update.bin", std::ios::binary) << "new client \x7f\x01 bytes";
    RunningServer server(dir.path());
    const std::string key = unbase64(get(server.port(), "/__admin/update-key").body);
    ASSERT_EQ(key.size(), 32u);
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
        EXPECT_TRUE(verifies(program.body, unbase64(signature.body), key)) << p.port << p.path;
        EXPECT_FALSE(verifies(program.body + "x", unbase64(signature.body), key));
    }

    // The key stays the same across restarts, so a configured client keeps trusting it.
    server.restart();
    EXPECT_EQ(unbase64(get(server.port(), "/__admin/update-key").body), key);

    // A broken transfer for the next download only.
    ASSERT_EQ(get(server.port(), "/__admin/drop?mode=close&code=update&count=1").status, 200);
    EXPECT_FALSE(get(maker, "/downloads/kestreltv.exe").ok);
    EXPECT_EQ(get(server.port(), "/downloads/kestreltv.exe").status, 200);
}

TEST(Updates, NoFileNoUpdate)
{
    TempDir dir;
    RunningServer server(dir.path());
    EXPECT_EQ(get(server.port(), "/downloads/kestreltv.exe").status, 404);
    EXPECT_EQ(get(server.port(), "/downloads/kestreltv.exe.sig").status, 404);
}
