/*
 * Reads and writes "kestreltv.ini" through typed keys. SettingsStore loads the file into either a
 * read-only SettingsView or a SettingsEditor; the view turns missing or unparsable values into
 * each key's default, and the editor stores values as text. save() writes an editor's document
 * back whole, and refuses when the editor was made from a file that existed but could not be read.
 */
#include "SettingsStore.h"

#include "AtomicFile.h"

#include <QFile>

namespace {

// A missing file gives an empty document and no error; only a file that exists but cannot be
// opened sets the error.
IniDocument loadFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return {};
    }
    return IniDocument::fromBytes(file.readAll());
}

// Integers are read as whole decimal numbers; anything else gives the default.
std::optional<int> parseInt(const QString &text)
{
    bool ok = false;
    // Example: "12" gives 12; "abc" and "0x10" give nothing, so the caller falls back to the
    // default.
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

SettingsView::SettingsView(IniDocument document, QString dataFolder)
    : m_document(std::move(document)), m_dataFolder(std::move(dataFolder))
{
}

std::optional<QString> SettingsView::raw(const char *section, const char *key) const
{
    return m_document.value(QString::fromLatin1(section), QString::fromLatin1(key));
}

// Example: "2" reads as true, "0" as false, and "yes" or a missing key as the default.
bool SettingsView::get(const BoolSetting &setting) const
{
    // Any non-zero number is true; text that is not a number keeps the default.
    const auto text = raw(setting.section, setting.key);
    const auto number = text ? parseInt(*text) : std::nullopt;
    return number ? *number != 0 : setting.defaultValue;
}

int SettingsView::get(const IntSetting &setting) const
{
    const auto text = raw(setting.section, setting.key);
    const auto number = text ? parseInt(*text) : std::nullopt;
    return number.value_or(setting.defaultValue);
}

// True for any stored number, 0 included; false when the key is missing or not a number.
bool SettingsView::has(const IntSetting &setting) const
{
    const auto text = raw(setting.section, setting.key);
    return text && parseInt(*text);
}

QString SettingsView::get(const TextSetting &setting) const
{
    // Only a missing key takes the default; a key present with an empty value stays empty.
    return raw(setting.section, setting.key).value_or(QString::fromUtf8(setting.defaultValue));
}

QString SettingsView::get(const FolderSetting &setting) const
{
    // The default is the data folder followed by the key's folder name, e.g. the data folder plus
    // "recordings".
    return raw(setting.section, setting.key)
        .value_or(m_dataFolder + QString::fromUtf8(setting.defaultInDataFolder));
}

SettingsEditor::SettingsEditor(IniDocument document, bool readFailed)
    : m_document(std::move(document)), m_readFailed(readFailed)
{
}

void SettingsEditor::set(const BoolSetting &setting, bool value)
{
    m_document.setValue(QString::fromLatin1(setting.section), QString::fromLatin1(setting.key),
                        value ? QStringLiteral("1") : QStringLiteral("0"));
}

void SettingsEditor::set(const IntSetting &setting, int value)
{
    m_document.setValue(QString::fromLatin1(setting.section), QString::fromLatin1(setting.key),
                        QString::number(value));
}

void SettingsEditor::set(const TextSetting &setting, const QString &value)
{
    m_document.setValue(QString::fromLatin1(setting.section), QString::fromLatin1(setting.key), value);
}

void SettingsEditor::set(const FolderSetting &setting, const QString &value)
{
    m_document.setValue(QString::fromLatin1(setting.section), QString::fromLatin1(setting.key), value);
}

SettingsStore::SettingsStore(QString dataFolder) : m_dataFolder(std::move(dataFolder)) {}

QString SettingsStore::filePath() const
{
    return m_dataFolder + QString::fromLatin1(kFileName);
}

SettingsView SettingsStore::read(QString *error) const
{
    return SettingsView(loadFile(filePath(), error), m_dataFolder);
}

SettingsEditor SettingsStore::edit() const
{
    QString error;
    IniDocument document = loadFile(filePath(), &error);
    // The error is set only when the file exists but cannot be opened; a missing file gives an
    // editor that starts empty and may be saved.
    return SettingsEditor(std::move(document), !error.isEmpty());
}

bool SettingsStore::save(const SettingsEditor &editor, QString *error) const
{
    // Saving a document that started empty over a file that could not be read would replace every
    // other setting with only the new ones.
    if (editor.readFailed()) {
        if (error)
            *error = QStringLiteral("the settings file could not be read, so it is left as it is");
        return false;
    }
    // The file holds the user name, the scrambled password and the remote PIN.
    return AtomicFile::writePrivate(filePath(), editor.document().toBytes(), error);
}
