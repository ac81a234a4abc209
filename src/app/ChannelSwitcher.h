#pragma once

#include <QElapsedTimer>
#include <functional>
#include <QObject>
#include <QTimer>
#include <memory>

struct AppState;
struct SessionState;
class CommandChannel;
class LoginWindow;
class MainWindow;
class ParentalControl;
class ParentalPrompt;
class PlayerView;
class SessionController;

// Starting channels: the channel request for the selected entry, its answer,
// stepping to the next and previous channel, and PlayContent, which hands a
// stream address to the player.
class ChannelSwitcher : public QObject
{
    Q_OBJECT
public:
    struct Parts
    {
        AppState &app;
        SessionState &session;
        CommandChannel &channel;
        LoginWindow &login;
        MainWindow &main;
        ParentalControl &parental;
        ParentalPrompt &prompt;
        SessionController &sessionController;
        class SystemClock *clock = nullptr;
    };

    explicit ChannelSwitcher(Parts parts);
    ~ChannelSwitcher() override;

    void ChangeChannelClick();
    void ChannelNext();
    void ChannelPrevious();
    void PlayContent(const QString &address, const QString &title, bool live, const QString &label);
    void stopPlayback();
    void setVolumePosition(int position);
    void VolumeUp();
    void VolumeDown();
    void KTVMute();
    void togglePause();
    void seek(double seconds);
    // A click on the top message line after a refusal: the one-day subscription
    // offer when the text asks a question, the subscriptions window otherwise.
    void oneDayOffer(const QString &messageText);

    std::function<void()> showSubscriptions; // the subscriptions window

    PlayerView *player() const { return m_player.get(); }
    // A stream shows pictures and is not paused.
    bool isPlaying() const { return m_player && m_frameSeen && !m_paused && !m_stopped; }

Q_SIGNALS:
    // Every PlayContent, before the stream opens.
    void contentStarted(const QString &title, bool live);

private:
    PlayerView *ensurePlayer();
    void applyVolume();
    void streamBroke(const QString &why);
    void synchronizeClock(const QString &rejection);
    void startSelected(int index);

    Parts m;
    QTimer m_startGuard;
    QTimer m_stepGuard;
    bool m_busy = false;
    std::unique_ptr<PlayerView> m_player;
    QElapsedTimer m_zap;
    QString m_playing;
    QString m_url;
    bool m_live = false;
    double m_cacheSeconds = 3;
    bool m_frameSeen = false;
    int m_reconnects = 0;
    bool m_paused = false;
    bool m_stopped = true;
};
