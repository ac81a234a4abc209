/*
 * Keeps one account's favourite channel names in a UTF-8 text file, one name a line. load reads
 * the file and normalises it, contains, add and remove work on the list in memory, and save writes
 * the list back whole. Every name passes through nameOf, so captions with and without trailing "*"
 * marks match the same entry.
 */
#include "Favourites.h"

#include "app/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace {

// Percent-encoded, and "." too: "..", "." and names with "/" stay inside their folder.
QString safeName(const QString &name)
{
    // An empty keep-set, and "." added to the characters to encode: "../x" becomes "%2E%2E%2Fx",
    // so no part can climb out of its folder.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(name, {}, "."));
    // An empty network or user name would leave an empty path part; "%00" keeps each part
    // non-empty.
    return encoded.isEmpty() ? QStringLiteral("%00") : encoded;
}

} // namespace

QString Favourites::fileFor(const QString &dataFolder, const QString &network, const QString &user)
{
    // The network is lowered first, so "Main" and "main" share one folder; e.g. network "Main" and
    // user "a/b" give "favourites/main/a%2Fb.txt".
    return QDir(dataFolder).filePath(QStringLiteral("favourites/") + safeName(network.toLower()) + u'/'
                                     + safeName(user) + QStringLiteral(".txt"));
}

QString Favourites::nameOf(const QString &caption)
{
    QString name = caption.trimmed();
    while (name.endsWith(u'*'))
        name.chop(1);
    return name;
}

void Favourites::load(const QString &path)
{
    m_path = path;
    m_names.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Files with "\r\n" line ends read the same: nameOf trims the "\r" away.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    for (const QString &line : lines) {
        const QString name = nameOf(line);
        // Blank lines and repeats are dropped; the first occurrence keeps its place.
        if (!name.isEmpty() && !m_names.contains(name))
            m_names.append(name);
    }
}

bool Favourites::save(QString *error) const
{
    if (m_path.isEmpty())
        return false;
    // The folder is created on each save, so the first favourite of a new account can be written.
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot create ") + QFileInfo(m_path).absolutePath();
        return false;
    }
    QByteArray bytes;
    for (const QString &name : m_names)
        bytes += name.toUtf8() + '\n';
    return AtomicFile::write(m_path, bytes, error);
}

bool Favourites::contains(const QString &caption) const
{
    return m_names.contains(nameOf(caption));
}

void Favourites::add(const QString &caption)
{
    const QString name = nameOf(caption);
    if (!name.isEmpty() && !m_names.contains(name))
        m_names.append(name);
}

void Favourites::remove(const QString &caption)
{
    m_names.removeAll(nameOf(caption));
}
