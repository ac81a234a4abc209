#pragma once

#include "SchedulerEntry.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

// The "Scheduler" dialog: date, hour, duration, channel and the two options
// of one entry. Created once; it keeps what the previous use left. "OK"
// checks the channel and the duration and emits entryAccepted.
class SchedulerDialog : public QDialog {
    Q_OBJECT
public:
    explicit SchedulerDialog(QWidget *parent = nullptr);

    // Refills the channel list and selects `current` (nothing when absent).
    void setChannels(const QStringList &captions, const QString &current);
    bool hasChannels() const;
    // Loads an entry for an edit; the channel list is left as it is.
    void load(const SchedulerEntry &entry);
    SchedulerEntry entry() const;

    bool editing() const { return m_editing; }
    void setEditing(bool editing) { m_editing = editing; }

    void ChangeLanguage();

Q_SIGNALS:
    void entryAccepted(const SchedulerEntry &entry, bool editing);

private:
    void okClicked();

    QLabel *m_dateLabel;
    QDateEdit *m_date;
    QLabel *m_hourLabel;
    QTimeEdit *m_hour;
    QLabel *m_durationLabel;
    QLineEdit *m_duration;
    QLabel *m_channelLabel;
    QComboBox *m_channel;
    QGroupBox *m_options;
    QCheckBox *m_deleteAfter;
    QCheckBox *m_shutdown;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    bool m_editing = false;
};

using TForm12 = SchedulerDialog;
