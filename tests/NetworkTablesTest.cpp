/*
 * Checks NetworkTables, which maps network names to server addresses through one of two tables
 * chosen by setUseAddressTable. GetServer2 maps an address back to a name, NormalizeName gives
 * display spellings, and overrideAddress replaces one network's address. The tests switch the flag
 * part-way through, so its current value decides each lookup.
 */
#include "app/NetworkTables.h"

#include <gtest/gtest.h>

TEST(NetworkTables, HostNameTable)
{
    NetworkTables tables;
    // In the host-name table, lookups ignore case, and an unknown or empty name falls back to
    // velmar's address.
    const QString velmar = tables.GetServer(QStringLiteral("velmar"));
    EXPECT_TRUE(velmar.startsWith(u"http://"));
    EXPECT_FALSE(velmar.endsWith(u'/'));
    EXPECT_EQ(tables.GetServer(QStringLiteral("VelMar")), velmar);          // any case
    EXPECT_EQ(tables.GetServer(QStringLiteral("nowhere")), velmar);         // a miss gives velmar
    EXPECT_EQ(tables.GetServer(QString()), velmar);
    EXPECT_NE(tables.GetServer(QStringLiteral("omnira")), velmar);
    // zelcom's later, numeric entry wins, and reads back as zelcom.
    const QString zelcom = tables.GetServer(QStringLiteral("Zelcom"));
    tables.setUseAddressTable(true);
    EXPECT_EQ(zelcom, tables.GetServer(QStringLiteral("sindor")));
    tables.setUseAddressTable(false);
    EXPECT_EQ(tables.GetServer2(zelcom), QStringLiteral("zelcom"));
    EXPECT_EQ(tables.GetServer2(tables.GetServer(QStringLiteral("dorvo itv"))), QStringLiteral("dorvo itv"));
    EXPECT_EQ(tables.GetServer2(QStringLiteral("http://unknown.example")), QStringLiteral("velmar"));
    // Each listed name must read back as itself, so none of them shares an address with another in
    // this table.
    for (const char *name : {"velmar", "omnira", "velmar_edu", "brenna", "tessel", "sindor_edu",
                             "sn_edu01", "sn_zelcomedu01"}) {
        EXPECT_EQ(tables.GetServer2(tables.GetServer(QString::fromLatin1(name))), QString::fromLatin1(name));
    }
}

TEST(NetworkTables, AddressTable)
{
    NetworkTables tables;
    // The address table has no fallback: unknown names and unknown addresses both give empty text.
    tables.setUseAddressTable(true);
    EXPECT_EQ(tables.GetServer(QStringLiteral("tessel")), QString()); // not in this table
    EXPECT_EQ(tables.GetServer(QStringLiteral("nowhere")), QString());
    // omnira shares velmar's address, so the network stored after choosing it is velmar.
    EXPECT_EQ(tables.GetServer2(tables.GetServer(QStringLiteral("Omnira"))), QStringLiteral("velmar"));
    // Here zelcom reads back as sindor, the same way omnira reads back as velmar.
    EXPECT_EQ(tables.GetServer2(tables.GetServer(QStringLiteral("zelcom"))), QStringLiteral("sindor"));
    EXPECT_EQ(tables.GetServer2(tables.GetServer(QStringLiteral("dorvoitv"))), QStringLiteral("dorvoitv"));
    EXPECT_EQ(tables.GetServer2(QStringLiteral("http://unknown.example")), QString());
    // The reverse lookup compares the whole text.
    EXPECT_EQ(tables.GetServer2(tables.GetServer(QStringLiteral("velmar")) + u'/'), QString());
    EXPECT_EQ(tables.GetServer2(tables.GetServer(QStringLiteral("velmar")).toUpper()), QString());
}

// Known lowercase names map to fixed display spellings. Already capitalised names, unknown text
// and empty text come back unchanged.
TEST(NetworkTables, NormalizeName)
{
    const struct
    {
        const char *in, *out;
    } rows[] = {
        {"velmar", "Velmar"},       {"sindor_edu", "Sindor_edu"}, {"zelcom", "Zelcom"},
        {"dorvo itv", "Dorvo ITV"}, {"marlo", "MARLO"},           {"qendra", "Qendra Arabia"},
        {"Velmar", "Velmar"},       {"1abc", "1abc"},             {"", ""},
        {"marlo tv", "Marlo tv"}, // only the whole text is replaced
    };
    for (const auto &row : rows)
        EXPECT_EQ(NetworkTables::NormalizeName(QString::fromLatin1(row.in)), QString::fromLatin1(row.out)) << row.in;
}

TEST(NetworkTables, OverrideReplacesANetworkInBothTables)
{
    NetworkTables tables;
    const QString local = QStringLiteral("http://127.0.0.1:8080");
    // The override must reach both tables, and GetServer2 must then find the overridden network.
    ASSERT_TRUE(tables.overrideAddress(QStringLiteral("Zelcom"), local));
    EXPECT_EQ(tables.GetServer(QStringLiteral("zelcom")), local);
    EXPECT_EQ(tables.GetServer2(local), QStringLiteral("zelcom"));
    tables.setUseAddressTable(true);
    EXPECT_EQ(tables.GetServer(QStringLiteral("zelcom")), local);
    EXPECT_NE(tables.GetServer(QStringLiteral("sindor")), local); // other networks keep theirs

    // With zelcom and velmar both on one address, the reverse lookup now gives velmar. A network
    // that is not known cannot be overridden.
    ASSERT_TRUE(tables.overrideAddress(QStringLiteral("velmar"), local));
    EXPECT_EQ(tables.GetServer2(local), QStringLiteral("velmar"));
    EXPECT_FALSE(tables.overrideAddress(QStringLiteral("nowhere"), local));
}
