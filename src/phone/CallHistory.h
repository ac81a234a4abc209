#pragma once

#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The list of dialled calls behind "history.txt": one line per call, in
// dialling order, "date time - number", and " - mm:ss" added once a call that
// connected has ended. The calls are paid, so every change reaches the file
// at once (written whole), not only when the settings are saved: a crash
// never loses the record of a call.
class CallHistory : public QObject {
    Q_OBJECT
public:
    explicit CallHistory(QString filePath, QObject *parent = nullptr);

    // Reads the file; a missing file is an empty history.
    void load();
    const QStringList &lines() const { return m_lines; }
    QString filePath() const { return m_filePath; }

    // Appends the line of a call dialled at `when` and returns its index,
    // which completeCall() takes when that call ends.
    int addCall(const QDateTime &when, const QString &number, const QLocale &locale = QLocale());
    // Adds " - " + duration to the line of a call that connected.
    void completeCall(int index, const QString &duration);
    void clear();
    // Writes the list as it stands (Save Settings does this too).
    bool save();
    QString lastError() const { return m_lastError; }

    // The date and time that start a line: the short date and the long time
    // of `locale`, without a time zone and never holding " - ".
    static QString stamp(const QDateTime &when, const QLocale &locale = QLocale());
    // "Use Number": the text after the first " - " up to the next blank or
    // the end of the line; nothing for a line without " - ".
    static std::optional<QString> numberOf(const QString &line);
    // The call clock's text for a number of seconds: minutes ":" seconds, two digits each.
    static QString duration(int seconds);

Q_SIGNALS:
    void changed();
    // The file could not be written; `error` says why.
    void saveFailed(const QString &error);

private:
    QString m_filePath;
    QStringList m_lines;
    QString m_lastError;
};
