#pragma once

#include "IniDocument.h"
#include "SettingKeys.h"

#include <QString>

// One reading of "kestreltv.ini": the file is read once when the view is made
// and closed again; a missing file or key gives the key's default.
class SettingsView
{
public:
    SettingsView(IniDocument document, QString dataFolder);

    bool get(const BoolSetting &setting) const;
    int get(const IntSetting &setting) const;
    QString get(const TextSetting &setting) const;
    QString get(const FolderSetting &setting) const;
    // Whether the file holds a number for the key (a missing or bad value gives the default).
    bool has(const IntSetting &setting) const;

private:
    std::optional<QString> raw(const char *section, const char *key) const;

    IniDocument m_document;
    QString m_dataFolder;
};

// One writing of "kestreltv.ini": starts from the file as it is, so keys it
// does not set keep their values, and replaces the file whole on save().
class SettingsEditor
{
public:
    explicit SettingsEditor(IniDocument document, bool readFailed = false);

    void set(const BoolSetting &setting, bool value);
    void set(const IntSetting &setting, int value);
    void set(const TextSetting &setting, const QString &value);
    void set(const FolderSetting &setting, const QString &value);

    const IniDocument &document() const { return m_document; }
    // True when the file existed but could not be read: saving then would
    // replace the user's settings with only the keys set here.
    bool readFailed() const { return m_readFailed; }

private:
    IniDocument m_document;
    bool m_readFailed = false;
};

// The settings file of one data folder. Nothing is cached between uses.
class SettingsStore
{
public:
    explicit SettingsStore(QString dataFolder);

    QString filePath() const;
    const QString &dataFolder() const { return m_dataFolder; }

    // Reads the file; `error` is set when it exists but cannot be read.
    SettingsView read(QString *error = nullptr) const;
    SettingsEditor edit() const;
    bool save(const SettingsEditor &editor, QString *error = nullptr) const;

    static constexpr char kFileName[] = "kestreltv.ini";

private:
    QString m_dataFolder;
};
