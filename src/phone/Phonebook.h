#pragma once

#include "app/IniDocument.h"
#include "phone/VCardReader.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The phonebook: the sorted contact names of "phonebook.lst" and, in
// "phonebook.ini", one section per name with "mobile", "landline" and
// "email". Both files are written whole at every change. A name is the key
// of its section, and sections compare without regard to letter case, so no
// two names may differ in case alone; a renamed or deleted contact takes its
// section with it, so no details stay on disk and a later contact of that
// name starts empty.
class Phonebook : public QObject {
    Q_OBJECT
public:
    struct Details {
        QString mobile;
        QString landline;
        QString email;
        bool operator==(const Details &) const = default;
    };

    enum class Refusal {
        None,
        NoSelection,
        EmptyName, // "Please insert a contact name..."
        BadName, // a character the files cannot hold
        NameTaken, // another contact has this name
        WriteFailed,
    };

    struct ImportResult {
        int added = 0;
        QStringList alreadyThere; // names skipped because a contact has them
        QStringList refusedNames; // names the files cannot hold
    };

    Phonebook(QString listPath, QString detailsPath, QObject *parent = nullptr);

    // Reads both files; missing files mean an empty phonebook.
    void load();

    const QStringList &names() const { return m_names; }
    int indexOf(const QString &name) const; // ignoring case; -1 when absent
    Details details(const QString &name) const;

    // "New": "New Contact" (in the caller's language), or that name followed
    // by 2, 3, ... when it is taken. Returns the index of the new entry.
    int addNew(const QString &baseName);
    // "Save": writes the details under `name` and renames the entry at
    // `index` to it. Returns the index the contact has afterwards in `newIndex`.
    Refusal saveContact(int index, const QString &name, const Details &details, int *newIndex = nullptr);
    // "Delete": removes the entry and its details.
    bool remove(int index);
    // "Search": the first name that contains `text` ignoring case; -1 for an empty text.
    int search(const QString &text) const;
    // Adds the contacts whose names are not yet in the list (ignoring case).
    ImportResult importContacts(const QVector<VCardReader::Contact> &contacts);

    // The index selected when the window last closed (0 before that).
    int rememberedIndex() const { return m_rememberedIndex; }
    void setRememberedIndex(int index) { m_rememberedIndex = index; }

    // A name the two files can hold: not empty after trimming, no line break
    // or other control character, no "[", "]" or "=".
    static bool isValidName(const QString &name);
    QString lastError() const { return m_lastError; }

Q_SIGNALS:
    void changed();

private:
    void sortNames();
    void removeDetails(const QString &name);
    bool writeFiles();

    QString m_listPath;
    QString m_detailsPath;
    QStringList m_names;
    IniDocument m_details;
    int m_rememberedIndex = 0;
    QString m_lastError;
};
