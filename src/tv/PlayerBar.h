#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QSlider;

// The bar over the bottom of the video in modes 1 to 3: the progress line,
// the position slider and the Mute, Pause and Hide buttons.
class PlayerBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 40;

    explicit PlayerBar(QWidget *parent = nullptr);

    void setProgressText(const QString &text);
    QString progressText() const;
    // Position and length in seconds; the slider moves only while the user is not dragging it.
    void setPosition(double seconds, double length);
    void setSeekable(bool seekable);
    bool seekable() const;
    void setPauseCaption(bool playing); // "Pause" while playing, "Play" while paused
    void setMuteCaption(bool muted); // "Unmute" while muted
    void ChangeLanguage();

Q_SIGNALS:
    void seekRequested(double seconds);
    void muteClicked();
    void pauseClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_progress;
    QSlider *m_position;
    QPushButton *m_mute;
    QPushButton *m_pause;
    QPushButton *m_hide;
    bool m_muted = false;
    bool m_playing = true;
};
