#pragma once

#include <QString>
#include <QStringList>

// The channels an account marked as favourites, kept in a file of the data
// folder per network and account (one caption a line). The list and its order
// belong to the server; this only remembers names. A channel is named without
// the credits mark "*", so a favourite survives a credits answer that marks it.
class Favourites
{
public:
    // The file of one account: "favourites/NETWORK/USER.txt" under the data
    // folder, both names percent-encoded so that no user name becomes a path.
    static QString fileFor(const QString &dataFolder, const QString &network, const QString &user);
    // The name a caption is remembered under.
    static QString nameOf(const QString &caption);

    // A missing or unreadable file is an empty list.
    void load(const QString &path);
    // Written whole; false (and `error`) when the file could not be written.
    bool save(QString *error = nullptr) const;

    bool contains(const QString &caption) const;
    void add(const QString &caption);
    void remove(const QString &caption);
    bool isEmpty() const { return m_names.isEmpty(); }
    const QStringList &names() const { return m_names; }

private:
    QString m_path;
    QStringList m_names;
};
