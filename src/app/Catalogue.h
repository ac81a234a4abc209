#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <mutex>

// The translation catalogue "kestreltv.lng": one section per language, each
// line an English text, "=", and its translation. Keys compare without regard
// to letter case and the first of two equal keys wins. Every lookup looks at
// the file; it is parsed again only when its size, time or identity changed,
// so a user's edit shows at the next lookup and a deleted file gives English.
class Catalogue
{
public:
    explicit Catalogue(QString filePath);

    static inline const QString kEnglish = QStringLiteral("English");
    static QStringList languages(); // as the language selector offers them

    void setLanguage(const QString &language);
    QString language() const;

    QString GetLang(const QString &english) const;

    // The catalogue that GetLang() below uses; set by the application at start.
    static void setCurrent(Catalogue *catalogue);
    static Catalogue *current();

private:
    struct Stamp
    {
        bool exists = false;
        qint64 size = 0;
        qint64 mtimeNs = 0;
        quint64 inode = 0;
        bool operator==(const Stamp &) const = default;
    };
    using Section = QHash<QString, QString>; // lower-cased key -> translation

    static Stamp stampOf(const QString &path);
    void reloadIfChanged() const;

    QString m_filePath;
    QString m_language;
    mutable std::mutex m_mutex; // lookups may come from worker threads
    mutable Stamp m_stamp;
    mutable QHash<QString, Section> m_sections; // lower-cased section name -> entries
};

// Translation of an English text into the interface language.
QString GetLang(const QString &english);
