#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// One request of the command channel: a command code followed by its fields,
// each field after the first preceded by a separator character. Fields are
// inserted exactly as typed. The password field is remembered so that logs
// can mask it.
//
//   Command(u"crds").credentials(user, pass)           -> "crds" user "|" pass
//   Command(u"list@", u'^').arg(user).secret(pass).arg(bw).arg(ver)
class Command
{
public:
    explicit Command(QString code, QChar separator = u'|');

    // Appends a field; `separator` overrides the command's separator before it.
    Command &arg(const QString &value, QChar separator = QChar());
    // Appends the password field (masked in logs).
    Command &secret(const QString &value, QChar separator = QChar());
    // Appends user name "|" password, as most commands start.
    Command &credentials(const QString &user, const QString &password);
    // Replaces every space of the whole request text by "~" (some commands ask for this).
    Command &spacesToTilde();
    // Marks a command that carries personal data (names, addresses, passwords):
    // logs show only its code and field count, and never its answer.
    Command &personal();
    bool isPersonal() const { return m_personal; }

    // Code and fields as the server reads them: "crdsalice|secret".
    QString text() const;
    // The same with the password replaced by asterisks, for logs; a personal
    // command shows only "code (N fields)".
    QString maskedText() const;

    // The full address: base + "/" + text, ready for the wire (see wireForm()).
    QByteArray url(const QString &baseAddress) const;

    // How a text travels in a request line. Fields are not escaped by the
    // client, but a request line cannot carry every character: a space or
    // control character, a byte outside ASCII (after UTF-8 encoding), and
    // "%", "#" and "?" (which would change how the address is read) are
    // sent as %XX. The server decodes the path once and reads the exact text.
    static QByteArray wireForm(const QString &text);

private:
    struct Field
    {
        QChar separator;
        QString value;
        bool secret = false;
    };
    QString join(bool mask) const;

    QString m_code;
    QChar m_separator;
    QVector<Field> m_fields;
    bool m_tilde = false;
    bool m_personal = false;
};
