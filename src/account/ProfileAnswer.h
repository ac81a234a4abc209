#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// The answers of "uppr" (ordinary networks) and "upp2" (education networks):
// fields separated by "^", the last field being the rest of the answer.
// A field whose "^" is missing, and every field after it but the rest, stay
// unfilled, so that a short or failed answer fills only what it carries.
class ProfileAnswer {
public:
    // Positions in the "uppr" answer.
    enum Ordinary {
        Email,
        Mobile,
        Country,
        County,
        Town,
        BirthDate,
        Gender,
        Studies,
        Income,
        FoundOut,
        OrdinaryFieldCount
    };
    // Positions in the "upp2" answer.
    enum Education {
        EduEmail,
        LastName,
        FirstName,
        EduCountry,
        EduCounty,
        EduBirthDate,
        Sex,
        EduTown,
        Role,
        School,
        Class,
        ClassMaster,
        SchoolDirector,
        Organization,
        EducationFieldCount
    };

    ProfileAnswer(const QString &answer, int fieldCount);

    std::optional<QString> field(int index) const;

    // "3_4_1990" -> 3 April 1990; anything that is not three numbers of a real day -> no date.
    static QDate parseDate(const QString &text);
    // "-1"/"true" and "0"/"false"; nothing for any other text.
    static std::optional<bool> parseBool(const QString &text);
    // The entry equal to `text` ignoring case, or -1.
    static int findEntry(const QStringList &entries, const QString &text);

private:
    QVector<std::optional<QString>> m_fields;
};
