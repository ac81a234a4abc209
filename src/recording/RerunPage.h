#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

// The Re-Run page: channel, weekday, hour slot, quality and part, the day
// label above the part box, "View", "Rec Start" and "Rec Stop" and a status
// line. RecordingController fills the quality and part boxes and acts on the
// buttons.
class RerunPage : public QWidget {
    Q_OBJECT
public:
    explicit RerunPage(QWidget *parent = nullptr);

    QComboBox *picker() const { return m_picker; }
    QComboBox *weekdayBox() const { return m_weekday; }
    QComboBox *timeBox() const { return m_time; }
    QComboBox *qualityBox() const { return m_quality; }
    QComboBox *partBox() const { return m_part; }

    // Writes the slot texts for the 12- or 24-hour clock; the selected slot
    // stays selected, or the current hour is selected when none was.
    void ChangeTimeFormat(bool twentyFourHour);

    // The English quality texts, shown translated; the English text is kept as item data.
    void setQualities(const QStringList &english);
    QString selectedQuality() const; // English, empty when none
    // "part 1" ... "part n", the last one selected.
    void setParts(int count);
    void clearParts();

    // The day label's English word ("Today", ...), shown translated in parentheses; empty hides it.
    void setDayLabel(const QString &english);
    QString dayLabel() const;

    void setStatus(const QString &text);
    QString status() const;
    // Beside the status line while a recording runs: its time and size (empty: hidden).
    void setProgress(const QString &text);
    QString progress() const;

    void ChangeLanguage();

Q_SIGNALS:
    void channelChanged();
    void slotChanged(); // weekday or hour slot
    void qualityChanged();
    void viewClicked();
    void recStartClicked();
    void recStopClicked();

private:
    QLabel *m_channelLabel;
    QComboBox *m_picker;
    QLabel *m_weekdayLabel;
    QComboBox *m_weekday;
    QLabel *m_timeLabel;
    QComboBox *m_time;
    QLabel *m_qualityLabel;
    QComboBox *m_quality;
    QLabel *m_partLabel;
    QLabel *m_day;
    QComboBox *m_part;
    QPushButton *m_recStart;
    QPushButton *m_recStop;
    QPushButton *m_view;
    QLabel *m_status;
    QLabel *m_progress;
    QString m_dayWord;
    bool m_twentyFourHour = false;
};
