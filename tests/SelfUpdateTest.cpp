#include "app/SelfUpdate.h"
#include "protocol/HttpTransport.h"
#include "protocol/UpdateSignature.h"
#include "support/TempDir.h"

#include <QMap>
#include <gtest/gtest.h>
#include <openssl/evp.h>

namespace {

// A release key made for the test, and signatures by it.
class TestKey
{
public:
    TestKey()
    {
        EVP_PKEY_CTX *context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
        EVP_PKEY_keygen_init(context);
        EVP_PKEY_keygen(context, &m_key);
        EVP_PKEY_CTX_free(context);
    }
    ~TestKey() { EVP_PKEY_free(m_key); }

    QByteArray publicKey() const
    {
        unsigned char raw[32];
        size_t size = sizeof raw;
        EVP_PKEY_get_raw_public_key(m_key, raw, &size);
        return QByteArray(reinterpret_cast<const char *>(raw), qsizetype(size));
    }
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

private:
    EVP_PKEY *m_key = nullptr;
};

// Answers from a table of addresses; anything else fails as an unreachable host would.
class TableTransport final : public HttpTransport
{
public:
    explicit TableTransport(const QMap<QByteArray, QByteArray> &table, QList<QByteArray> &asked)
        : m_table(table), m_asked(asked)
    {
    }
    HttpResult get(const QByteArray &url) override
    {
        m_asked.append(url);
        HttpResult r;
        if (m_table.contains(url)) {
            r.ok = true;
            r.status = 200;
            r.body = m_table.value(url);
        } else {
            r.error = QStringLiteral("could not connect");
        }
        return r;
    }

private:
    const QMap<QByteArray, QByteArray> &m_table;
    QList<QByteArray> &m_asked;
};

const SelfUpdate::Addresses kFrom{QStringLiteral("http://p/downloads/kestreltv.exe"),
                                  QStringLiteral("http://s/downloads/kestreltv.exe")};

} // namespace

TEST(SelfUpdate, DownloadAddresses)
{
    const auto normal = SelfUpdate::addresses(QStringLiteral("Velmar"), QStringLiteral("http://127.0.0.1:18080"));
    EXPECT_EQ(normal.primary, QStringLiteral("http://127.0.0.1:18090/downloads/kestreltv.exe"));
    EXPECT_EQ(normal.secondary, QStringLiteral("http://127.0.0.1:18080/downloads/kestreltv.exe"));
    // The operator network downloads from its own update server first.
    const auto zelcom = SelfUpdate::addresses(QStringLiteral("Zelcom"), QStringLiteral("http://203.0.113.9"));
    EXPECT_EQ(zelcom.primary, QStringLiteral("http://203.0.113.9/kestreltv.exe"));
    EXPECT_EQ(zelcom.secondary, QStringLiteral("http://203.0.113.9/downloads/kestreltv.exe"));
}

TEST(SelfUpdate, InstructionsAreFourLines)
{
    EXPECT_EQ(SelfUpdate::instructions(QStringLiteral("/home/u/Documents/Kestrel TV/kestreltv_new"),
                                       QStringLiteral("/opt/kestrel/kestreltv")),
              QByteArray("[General]\nnewfile=/home/u/Documents/Kestrel TV/kestreltv_new\n"
                         "oldfile=/opt/kestrel/kestreltv\ntimer=3000\n"));
}

TEST(SelfUpdate, SignatureCheck)
{
    const TestKey key;
    const QByteArray program("\x7f" "ELF new client");
    const QByteArray signature = QByteArray::fromBase64(key.sign(program));
    EXPECT_TRUE(UpdateSignature::verify(program, signature, key.publicKey()));
    EXPECT_FALSE(UpdateSignature::verify(program + "x", signature, key.publicKey())) << "changed program";
    EXPECT_FALSE(UpdateSignature::verify(program, signature, TestKey().publicKey())) << "another key";
    EXPECT_FALSE(UpdateSignature::verify(program, signature.left(63), key.publicKey())) << "short signature";
    EXPECT_FALSE(UpdateSignature::verify(program, signature, QByteArray(31, 'k'))) << "short key";
}

TEST(SelfUpdate, DownloadFallsBackAndVerifies)
{
    const TestKey key;
    const TestKey stranger;
    const QByteArray program("new client bytes");
    const QByteArray p = kFrom.primary.toUtf8();
    const QByteArray s = kFrom.secondary.toUtf8();
    struct Case
    {
        const char *what;
        QMap<QByteArray, QByteArray> table;
        bool result;
    } cases[] = {
        {"primary good", {{p, program}, {p + ".sig", key.sign(program)}}, true},
        {"primary unreachable, secondary good", {{s, program}, {s + ".sig", key.sign(program)}}, true},
        {"primary signed by another key",
         {{p, program}, {p + ".sig", stranger.sign(program)}, {s, program}, {s + ".sig", key.sign(program)}},
         true},
        {"primary without signature", {{p, program}, {s, program}, {s + ".sig", key.sign(program)}}, true},
        {"both fail", {}, false},
        {"secondary tampered", {{s, program + "!"}, {s + ".sig", key.sign(program)}}, false},
        {"empty program", {{p, {}}, {p + ".sig", key.sign({})}}, false},
    };
    for (const Case &c : cases) {
        TempDir dir;
        const QString target = dir.file(QStringLiteral("kestreltv_new"));
        dir.write(QStringLiteral("kestreltv_new"), "an older half-written download");
        QList<QByteArray> asked;
        int clients = 0;
        QString log;
        const bool result = SelfUpdate::download(
            kFrom, target,
            [&] {
                ++clients;
                return std::make_unique<TableTransport>(c.table, asked);
            },
            [&key](const QByteArray &data, const QByteArray &signature) {
                return UpdateSignature::verify(data, signature, key.publicKey());
            },
            &log);
        EXPECT_EQ(result, c.result) << c.what << "\n" << log.toStdString();
        EXPECT_EQ(dir.read(QStringLiteral("kestreltv_new")), c.result ? program : QByteArray()) << c.what;
        EXPECT_EQ(QFile::exists(target), c.result) << c.what << ": a failed download leaves no file";
        EXPECT_EQ(asked.first(), p) << c.what << ": the primary address is asked first";
        EXPECT_EQ(clients, asked.contains(s) ? 2 : 1) << c.what << ": each attempt has a client of its own";
    }
}
