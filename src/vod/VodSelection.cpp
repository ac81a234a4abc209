/*
 * Keeps the chosen video-on-demand entries in a text file and builds the report address from them.
 * save writes each entry followed by CRLF, and load splits on LF, drops a trailing CR and skips
 * empty lines, so a saved list reads back as it was. add merges a selection into the chosen list,
 * and titles and reportAddress both cut each entry down to its title through titleOf.
 */
#include "VodSelection.h"

#include "app/AtomicFile.h"
#include "protocol/ServerAddress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace VodSelection {

namespace {
QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString titleOf(const QString &entry)
{
    const qsizetype dash = entry.indexOf(QStringLiteral(" - "));
    // Only the first " - " splits, and the +3 skips it: "Film - Drama - X" gives "Drama - X",
    // while an entry without it stays whole.
    return dash < 0 ? entry : entry.mid(dash + 3);
}
} // namespace

QStringList load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList entries;
    for (QString line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.isEmpty())
            entries.append(line);
    }
    return entries;
}

bool save(const QString &path, const QStringList &entries)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray bytes;
    for (const QString &entry : entries)
        bytes += entry.toUtf8() + "\r\n";
    return AtomicFile::write(path, bytes);
}

QStringList add(const QStringList &chosen, const QStringList &selected)
{
    // Repeats are checked against the growing list, so a title given twice in selected is appended
    // once.
    QStringList out = chosen;
    for (const QString &title : selected)
        if (!out.contains(title))
            out.append(title);
    return out;
}

QString titles(const QStringList &entries)
{
    QString text;
    for (const QString &entry : entries)
        text += titleOf(entry) + u'_';
    return text;
}

QString reportAddress(const QString &baseAddress, const QString &user, const QString &password,
    const QDate &month, const QStringList &entries)
{
    QString titleText;
    for (const QString &entry : entries)
        titleText += encoded(titleOf(entry)) + u'_';
    return ServerAddress::onPort(baseAddress, 60) + QStringLiteral("/v") + encoded(user) + u'|'
        + encoded(password) + u'^' + QString::number(month.year()) + u'^' + QString::number(month.month())
        + u'^' + titleText + QStringLiteral(".txt");
}

} // namespace VodSelection
