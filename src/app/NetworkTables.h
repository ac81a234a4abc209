#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The networks of the service and the address of each one's central server.
// Two tables exist: the address table (numeric addresses, used when the
// setting "nodns" is on) and the host-name table (the usual one). All
// built-in addresses are reserved example names and documentation ranges;
// a run points a network at a real server with overrideAddress().
class NetworkTables
{
public:
    NetworkTables();

    void setUseAddressTable(bool nodns) { m_useAddressTable = nodns; }
    bool usesAddressTable() const { return m_useAddressTable; }

    // Network name -> server base address (case-insensitive; the last match wins).
    QString GetServer(const QString &name) const;
    // Server base address -> network name (exact comparison).
    QString GetServer2(const QString &address) const;
    // Display form of a network name: "velmar" -> "Velmar".
    static QString NormalizeName(const QString &name);

    // Replaces the address of network `name` in both tables, forward and
    // reverse, for this run. False when no table knows the name.
    bool overrideAddress(const QString &name, const QString &address);
    QStringList knownNames() const;

private:
    struct Entry
    {
        QString name;
        QString address;
    };
    struct Table
    {
        QVector<Entry> forward;
        QVector<Entry> reverse;
        QString forwardMiss;
        QString reverseMiss;
    };

    const Table &activeTable() const { return m_useAddressTable ? m_addressTable : m_hostTable; }

    Table m_addressTable;
    Table m_hostTable;
    bool m_useAddressTable = false;
};
