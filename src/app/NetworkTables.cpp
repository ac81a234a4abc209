/*
 * Keeps two lookup tables of network names: one maps names to numeric addresses, the other to host
 * names. Each table holds a forward list, a reverse list, and a value to return on a miss in each
 * direction. GetServer and GetServer2 read whichever table activeTable() returns. overrideAddress
 * rewrites matching entries in all four lists, and knownNames gathers every forward name from both
 * tables.
 */
#include "NetworkTables.h"

namespace {

// Documentation ranges (RFC 5737) and the reserved .example domain (RFC 2606):
// no real host answers there unless a run overrides it.
const QString kVelmarIp = QStringLiteral("http://192.0.2.10");
const QString kVelmarEduIp = QStringLiteral("http://192.0.2.11");
const QString kSindorIp = QStringLiteral("http://198.51.100.20");
const QString kSindorEduIp = QStringLiteral("http://198.51.100.21");
const QString kNorwinIp = QStringLiteral("http://203.0.113.30");
const QString kDorvoIp = QStringLiteral("http://203.0.113.31");

QString host(const char *name)
{
    return QStringLiteral("http://") + QLatin1String(name) + QStringLiteral(".kestreltv.example");
}

} // namespace

NetworkTables::NetworkTables()
{
    using namespace Qt::StringLiterals;
    m_addressTable.forward = {
        {u"velmar"_s, kVelmarIp},   {u"omnira"_s, kVelmarIp},   {u"sindor"_s, kSindorIp},
        {u"velmar_edu"_s, kVelmarEduIp}, {u"norwin"_s, kNorwinIp}, {u"dorvoitv"_s, kDorvoIp},
        {u"zelcom"_s, kSindorIp},   {u"sindor_edu"_s, kSindorEduIp},
    };
    m_addressTable.reverse = {
        {u"velmar"_s, kVelmarIp},       {u"sindor"_s, kSindorIp}, {u"velmar_edu"_s, kVelmarEduIp},
        {u"sindor_edu"_s, kSindorEduIp}, {u"norwin"_s, kNorwinIp}, {u"dorvoitv"_s, kDorvoIp},
    };
    // Both misses are empty, so an unknown name or address yields an empty string from this table.
    m_addressTable.forwardMiss = QString();
    m_addressTable.reverseMiss = QString();

    m_hostTable.forward = {
        {u"velmar"_s, host("velmar")},
        {u"omnira"_s, host("omnira")},
        {u"velmar_edu"_s, host("edu.velmar")},
        {u"brenna"_s, host("brenna")},
        {u"dorvo itv"_s, host("dorvoitv")},
        {u"zelcom"_s, host("zelcom")},
        {u"tessel"_s, host("tessel")},
        {u"sindor_edu"_s, host("edu.sindor")},
        // Zelcom's numeric address, shared with sindor in the address table; as
        // the later entry it is the one that zelcom resolves to.
        {u"zelcom"_s, kSindorIp},
        {u"sn_edu01"_s, host("sn-edu01")},
        {u"sn_zelcomedu01"_s, host("sn-zelcomedu01")},
    };
    // The reverse list is a copy of the forward list, so kSindorIp maps back to "zelcom" here. A
    // later override must write this list separately.
    m_hostTable.reverse = m_hostTable.forward;
    // An unknown name falls back to velmar's host, and an unknown address falls back to the name
    // velmar.
    m_hostTable.forwardMiss = host("velmar");
    m_hostTable.reverseMiss = QStringLiteral("velmar");
}

QString NetworkTables::GetServer(const QString &name) const
{
    const Table &table = activeTable();
    const QString lower = name.toLower();
    QString found = table.forwardMiss;
    // The name is lower-cased and the scan never stops early, so the last matching entry wins.
    for (const Entry &entry : table.forward) {
        if (entry.name == lower)
            found = entry.address;
    }
    return found;
}

QString NetworkTables::GetServer2(const QString &address) const
{
    const Table &table = activeTable();
    // Addresses are compared exactly and the first match returns at once, unlike GetServer.
    // Returned names are always the lower-case table keys.
    for (const Entry &entry : table.reverse) {
        if (entry.address == address)
            return entry.name;
    }
    return table.reverseMiss;
}

QString NetworkTables::NormalizeName(const QString &name)
{
    QString display = name;
    // Only a leading ASCII lower-case letter is raised; the special cases below then match that
    // form. For example, "dorvo itv" becomes "Dorvo itv" and then "Dorvo ITV".
    if (!display.isEmpty() && display[0] >= u'a' && display[0] <= u'z')
        display[0] = display[0].toUpper();
    if (display == u"Marlo")
        return QStringLiteral("MARLO");
    if (display == u"Dorvo itv")
        return QStringLiteral("Dorvo ITV");
    if (display == u"Qendra")
        return QStringLiteral("Qendra Arabia");
    return display;
}

bool NetworkTables::overrideAddress(const QString &name, const QString &address)
{
    const QString lower = name.toLower();
    bool known = false;
    // Every list is walked in full, so duplicates such as the two zelcom host entries both take
    // the new address.
    for (Table *table : {&m_addressTable, &m_hostTable}) {
        for (QVector<Entry> *entries : {&table->forward, &table->reverse}) {
            for (Entry &entry : *entries) {
                if (entry.name == lower) {
                    entry.address = address;
                    known = true;
                }
            }
        }
    }
    // The host-name table's miss is velmar's address; it follows velmar.
    if (lower == u"velmar")
        m_hostTable.forwardMiss = address;
    // The return value is true when any entry matched. An unknown name changes nothing and returns
    // false.
    return known;
}

QStringList NetworkTables::knownNames() const
{
    QStringList names;
    // The address table's names come first, in first-seen order, and a repeat appears once.
    // "dorvoitv" and "dorvo itv" differ, so both are listed.
    for (const Table *table : {&m_addressTable, &m_hostTable}) {
        for (const Entry &entry : table->forward) {
            if (!names.contains(entry.name))
                names.append(entry.name);
        }
    }
    return names;
}
