#pragma once

#include "AppState.h"
#include "Catalogue.h"
#include "CommandLine.h"
#include "CredentialStore.h"
#include "LibsecretStore.h"
#include "NetworkTables.h"

#include <QObject>
#include <functional>
#include <memory>

class LanguageSelector;
class LoginWindow;
class MainWindow;
class StatusWindow;

// The composition root: owns the program-wide state and the engines, creates
// the windows once, in their fixed order, and wires them together.
class KestrelApp : public QObject
{
    Q_OBJECT
public:
    explicit KestrelApp(const CommandLine &options);
    ~KestrelApp() override;

    // Creates the windows and shows the login window.
    void start();
    // Ends the run as closing the visible window does.
    void requestClose();

    // Hooks that later parts of the client fill: the sign-off notice sent at
    // the end of a session, and a downloaded update started at exit.
    std::function<void()> signOffNotice;
    std::function<void()> launchUpdate;

private:
    void createLoginWindow();
    void loginWindowShown();
    void startupTimerFired();
    void logon();
    void showLanguageSelector();
    void languageChanged();
    void programEnd();
    QString networkDisplayText() const;

    AppState m_state;
    NetworkTables m_networks;
    LibsecretStore m_keyring;
    CredentialStore m_credentials{&m_keyring};
    std::unique_ptr<Catalogue> m_catalogue;
    QString m_storedNetwork;

    // Windows, in the order they are created.
    std::unique_ptr<LoginWindow> m_login;         // TForm1
    std::unique_ptr<MainWindow> m_main;           // TForm2
    std::unique_ptr<StatusWindow> m_status;       // TForm4
    std::unique_ptr<LanguageSelector> m_language; // TForm13
};
