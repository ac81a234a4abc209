#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// Reads the contacts of a vCard file (versions 2.1, 3.0 and 4.0, several
// cards per file) as far as the phonebook needs them: the name, a mobile and
// a landline number and the first e-mail address. It undoes line folding,
// quoted-printable values (with their soft line breaks and CHARSET) and the
// backslash escapes of 3.0 and 4.0. A file that is not a well-formed list of
// cards gives a problem and no contacts, so a bad file never half-imports.
class VCardReader {
public:
    struct Contact {
        QString name; // FN, else the parts of N
        QString mobile; // the first TEL of type CELL
        QString landline; // the first TEL of type HOME, else the first one that is no mobile, fax or pager
        QString email; // the first EMAIL
        bool operator==(const Contact &) const = default;
    };

    enum class Problem {
        None,
        NoCards, // not one BEGIN:VCARD in the file
        UnendedCard, // the file ends inside a card
        StrayEnd, // END:VCARD without its BEGIN
        BadLine, // a line inside a card that is no "name:value"
    };

    struct Result {
        QVector<Contact> contacts; // cards without any name are left out
        int namelessCards = 0;
        Problem problem = Problem::None;
        int problemLine = 0; // 1-based line of the file where it was found
    };

    static Result read(const QByteArray &bytes);
};
