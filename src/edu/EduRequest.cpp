/*
 * Builds the education commands as Command values and reads the server's text answers. Most
 * builders start from a command code, add the credentials and then the entry's fields with arg, so
 * the order of the arg calls is the order the server reads them. The parse functions turn answers
 * into a Standing, entry lines, an Entry or a cost. catalogueAddress and ftpOptions serve the
 * catalogue's web links and the transfer of entry files.
 */
#include "EduRequest.h"

#include "protocol/ServerAddress.h"

namespace EduRequest {

Command standing(const QString &user, const QString &password)
{
    return Command(QStringLiteral("grep")).credentials(user, password);
}

Standing parseStanding(const QString &answer)
{
    // QStringList::value returns an empty string past the end, so "12^3" gives points "12",
    // reputation "3" and an empty status.
    const QStringList fields = answer.trimmed().split(u'^');
    Standing s;
    s.points = fields.value(0);
    s.reputation = fields.value(1);
    s.status = fields.value(2);
    return s;
}

bool Filters::all() const
{
    return subject == u"ALL" && className == u"ALL" && cost == u"ALL";
}

Command list(EduKind kind, const QString &user, const QString &password, const Filters &filters)
{
    Command command(EduMode::code(kind, u"sts"));
    command.credentials(user, password);
    if (EduMode::hasFilters(kind))
        command.arg(filters.subject).arg(filters.className).arg(filters.cost);
    return command;
}

std::optional<QStringList> parseList(const QString &answer)
{
    if (answer.contains(QStringLiteral("<BODY>")))
        return std::nullopt;
    QStringList lines;
    // After the trailing "\r" of a CRLF answer is cut, each line is kept untrimmed; only lines
    // made of nothing but spaces are dropped.
    for (QString line : answer.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            lines.append(line);
    }
    return lines;
}

std::optional<Entry> parseEntry(const QString &line)
{
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    // For "12: Algebra" the colon is at index 2, so the identifier is "12" and the title starts at
    // index 4, giving "Algebra". A line that ends at the colon yields an empty title.
    return Entry { line.left(colon), line.mid(colon + 2) };
}

Command remove(EduKind kind, const QString &user, const QString &password, int position)
{
    return Command(EduMode::code(kind, u"dts")).credentials(user, password).arg(QString::number(position));
}

Command mayModify(const QString &user, const QString &password, const Entry &entry)
{
    return Command(QStringLiteral("mdst")).credentials(user, password).arg(entry.identifier).arg(entry.title);
}

QUrl infoAddress(const QString &serverBaseAddress, const Entry &entry)
{
    const QByteArray url
        = Command(QStringLiteral("tin5")).arg(entry.identifier).arg(entry.title).url(serverBaseAddress);
    return QUrl::fromEncoded(url);
}

std::optional<QUrl> catalogueAddress(const QString &title)
{
    // Sellers write their address as a browser's address bar takes it
    // ("www.shop.example"); a missing scheme means the web.
    const QString text = title.trimmed();
    // Text that begins like a path is turned away before fromUserInput sees it, since that
    // function could make a local file address of it.
    if (text.isEmpty() || text.startsWith(u'/') || text.startsWith(u'.') || text.startsWith(u'~'))
        return std::nullopt;
    const QUrl url = QUrl::fromUserInput(text);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

Command cost(EduKind kind, const QString &user, const QString &password, const Entry &entry)
{
    // Tests use the fixed code "tgcr"; the other kinds get their code from the mode.
    const QString code = kind == EduKind::Test ? QStringLiteral("tgcr") : EduMode::code(kind, u"tgc");
    return Command(code).credentials(user, password).arg(entry.identifier).arg(entry.title);
}

int parseCost(const QString &answer)
{
    bool ok = false;
    const int value = answer.trimmed().toInt(&ok);
    // Any answer that is not a whole number, "insufficient credits..." included, counts as a cost
    // of 0; " 25\n" gives 25.
    return ok ? value : 0;
}

Command firstTime(const QString &user, const QString &password, const Entry &entry)
{
    return Command(QStringLiteral("tgc2")).credentials(user, password).arg(entry.identifier).arg(entry.title);
}

Command charge(const QString &user, const QString &password, const Entry &entry)
{
    return Command(QStringLiteral("tchr")).credentials(user, password).arg(entry.identifier).arg(entry.title);
}

Command buy(
    const QString &user, const QString &password, const Entry &entry, const QString &pageText, int pieces)
{
    return Command(QStringLiteral("bytm"))
        .credentials(user, password)
        .arg(entry.title)
        .arg(entry.identifier)
        .arg(pageText)
        .arg(QString::number(pieces));
}

Command finish(
    EduKind kind, const QString &user, const QString &password, const Entry &entry, const QString &result)
{
    Command command(EduMode::code(kind, u"tdn"));
    command.credentials(user, password).arg(entry.title).arg(entry.identifier);
    // Course and catalogue finishes carry nothing after the identifier, whatever result is passed
    // in.
    if (kind == EduKind::Test || kind == EduKind::Poll || kind == EduKind::Contest)
        command.arg(result);
    return command;
}

FtpTransfer::Options ftpOptions(const QString &serverBaseAddress, const QString &user)
{
    FtpTransfer::Options o;
    // The base address is first moved to port 21 by onPort, then split into host and port.
    const ServerAddress::HostPort ftp = ServerAddress::hostPort(ServerAddress::onPort(serverBaseAddress, 21));
    o.host = ftp.host;
    o.port = ftp.port;
    o.user = QStringLiteral("anonymous");
    o.password = user;
    return o;
}

} // namespace EduRequest
