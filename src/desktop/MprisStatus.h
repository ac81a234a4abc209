#pragma once

#include <QObject>
#include <QString>

#include <functional>

// The "watching" status on the session bus as an MPRIS player
// (org.mpris.MediaPlayer2.kestreltv): desktops, panels and chat programs read
// what is playing from it, and media keys reach the client through it.
// Every failure (no session bus, the name taken) is ignored.
class MprisStatus : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kServiceName = "org.mpris.MediaPlayer2.kestreltv";

    explicit MprisStatus(QObject *parent = nullptr);
    ~MprisStatus() override;

    bool registered() const { return m_registered; }

    // "UpdateYahooStatus": the watching text while something plays, empty when
    // the main window closes. The text is published only while `publishTitle`.
    void UpdateYahooStatus(const QString &text, bool publishTitle);
    // "Playing", "Paused" or "Stopped".
    void setPlaybackStatus(const QString &status);

    QString playbackStatus() const { return m_status; }
    QVariantMap metadata() const;

    // What the player's methods do; the client fills them.
    std::function<void()> playPause;
    std::function<void()> next;
    std::function<void()> previous;
    std::function<void()> raise;

    // The built watching text: "Watching NAME live on Kestrel TV! ADDRESS" in the interface language.
    static QString watchingText(const QString &name);

private:
    void propertiesChanged(const QStringList &names);

    bool m_registered = false;
    QString m_status = QStringLiteral("Stopped");
    QString m_title;
    int m_track = 0;
};
