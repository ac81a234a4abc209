/*
 * Builds request texts from a code and fields, each field stored with its own separator and a
 * secret flag. It renders them three ways: text() joins them verbatim for the server, maskedText()
 * for logs, and url() percent-encodes the text for the request line. Builder methods return *this
 * so that calls chain. spacesToTilde and personal only set flags that are read when the text is
 * rendered.
 */
#include "Command.h"

Command::Command(QString code, QChar separator) : m_code(std::move(code)), m_separator(separator)
{
    // "/crds" and "crds" name the same request.
    if (m_code.startsWith(u'/'))
        m_code.remove(0, 1);
}

Command &Command::arg(const QString &value, QChar separator)
{
    // A null separator means the command's own. The first field's separator is stored but never
    // written.
    m_fields.append({separator.isNull() ? m_separator : separator, value, false});
    return *this;
}

Command &Command::secret(const QString &value, QChar separator)
{
    m_fields.append({separator.isNull() ? m_separator : separator, value, true});
    return *this;
}

Command &Command::credentials(const QString &user, const QString &password)
{
    // The separator is always "|": Command("list@", '^').credentials("al","pw") gives
    // "list@al|pw".
    arg(user, u'|');
    return secret(password, u'|');
}

Command &Command::spacesToTilde()
{
    m_tilde = true;
    return *this;
}

QString Command::join(bool mask) const
{
    QString text = m_code;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        const Field &field = m_fields[i];
        if (i > 0)
            text += field.separator;
        // An empty password stays empty in logs.
        text += (mask && field.secret && !field.value.isEmpty()) ? QStringLiteral("***") : field.value;
    }
    // The replacement runs after joining, so spaces in the code and the password change too.
    if (m_tilde)
        text.replace(u' ', u'~');
    return text;
}

Command &Command::personal()
{
    m_personal = true;
    return *this;
}

QString Command::text() const
{
    return join(false);
}

QString Command::maskedText() const
{
    if (m_personal)
        return m_code + QStringLiteral(" (%1 fields)").arg(m_fields.size());
    return join(true);
}

QByteArray Command::wireForm(const QString &text)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    out.reserve(utf8.size());
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // "a b%" becomes "a%20b%25", and "é" becomes "%C3%A9". "/" and "|" pass through unchanged.
        if (byte <= 0x20 || byte >= 0x7F || byte == '%' || byte == '#' || byte == '?') {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray Command::url(const QString &baseAddress) const
{
    return baseAddress.toUtf8() + '/' + wireForm(text());
}
