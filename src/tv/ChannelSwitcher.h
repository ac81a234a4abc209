#pragma once

#include <QElapsedTimer>
#include <functional>
#include <QObject>
#include <QTimer>
#include <memory>

struct AppState;
struct SessionState;
class CommandChannel;
class MainWindow;
class ParentalControl;
class ParentalPrompt;
class PlayerController;
class QWidget;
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
        QWidget &login; // the login window, parent of the messages shown without a main window
        MainWindow &main;
        ParentalControl &parental;
        ParentalPrompt &prompt;
        SessionController &sessionController;
        PlayerController &player;
        class SystemClock *clock = nullptr;
    };

    explicit ChannelSwitcher(Parts parts);
    ~ChannelSwitcher() override;

    void ChangeChannelClick();
    void ChannelNext();
    void ChannelPrevious();
    void PlayContent(const QString &address, const QString &title, bool live, const QString &label);
    void stopPlayback();
    // A click on the top message line after a refusal: the one-day subscription
    // offer when the text asks a question, the subscriptions window otherwise.
    void oneDayOffer(const QString &messageText);

    std::function<void()> showSubscriptions;                // the subscriptions window
    // A tray balloon with an English text (translated there); unset: an information box.
    std::function<void(const QString &englishText)> trayBalloon;


private:
    void notify(const QString &englishText);
    void synchronizeClock(const QString &rejection);
    void startSelected(int index);

    Parts m;
    QTimer m_startGuard;
    QTimer m_stepGuard;
};
