/*
 * Serves translations from a catalogue file, one section per language. Each GetLang takes the
 * mutex and returns English texts unchanged when the language is English. Otherwise it stats the
 * file, reparses it only when its stamp changed, and looks up the trimmed, lower-cased text in the
 * section named by the lower-cased language. The free GetLang forwards to the catalogue registered
 * with setCurrent, or returns its input when none is registered.
 */
#include "Catalogue.h"

#include "IniDocument.h"

#include <QFile>
#include <sys/stat.h>

namespace {
Catalogue *g_current = nullptr;
}

Catalogue::Catalogue(QString filePath) : m_filePath(std::move(filePath)) {}

QStringList Catalogue::languages()
{
    return {kEnglish, QStringLiteral("French"), QStringLiteral("Portuguese"),
            QStringLiteral("Romanian")};
}

void Catalogue::setLanguage(const QString &language)
{
    std::lock_guard lock(m_mutex);
    m_language = language;
}

QString Catalogue::language() const
{
    std::lock_guard lock(m_mutex);
    return m_language;
}

Catalogue::Stamp Catalogue::stampOf(const QString &path)
{
    // A failed stat gives the default stamp, with exists false. A successful one combines size,
    // nanosecond modification time and inode, so a file replaced by a rename is seen even when its
    // size and time are equal.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    Stamp stamp;
    stamp.exists = true;
    stamp.size = st.st_size;
    stamp.mtimeNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    stamp.inode = st.st_ino;
    return stamp;
}

void Catalogue::reloadIfChanged() const
{
    const Stamp stamp = stampOf(m_filePath);
    if (stamp == m_stamp)
        return;
    // The stamp is stored and the sections dropped before parsing, so a deleted file leaves no
    // sections and every lookup returns English.
    m_stamp = stamp;
    m_sections.clear();
    if (!stamp.exists)
        return;
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        // The default stamp differs from any later stamp of an existing file, so the next lookup
        // reparses.
        m_stamp = {}; // try again at the next lookup
        return;
    }
    const IniDocument document = IniDocument::fromBytes(file.readAll());
    for (const QString &name : document.sectionNames()) {
        const QString sectionKey = name.toLower();
        if (m_sections.contains(sectionKey))
            continue; // the first section of a name is the one read
        Section &section = m_sections[sectionKey];
        document.forEachEntry(name, [&section](const QString &key, const QString &value) {
            const QString lower = key.toLower();
            if (!section.contains(lower)) // the first of two equal keys wins
                section.insert(lower, value);
        });
    }
}

QString Catalogue::GetLang(const QString &english) const
{
    std::lock_guard lock(m_mutex);
    if (m_language.compare(kEnglish, Qt::CaseInsensitive) == 0)
        return english;
    reloadIfChanged();
    const auto section = m_sections.constFind(m_language.toLower());
    if (section == m_sections.constEnd())
        return english;
    // A missing key returns the English text as given, untrimmed.
    return section->value(english.trimmed().toLower(), english);
}

void Catalogue::setCurrent(Catalogue *catalogue)
{
    g_current = catalogue;
}

Catalogue *Catalogue::current()
{
    return g_current;
}

QString GetLang(const QString &english)
{
    return g_current ? g_current->GetLang(english) : english;
}
