#pragma once

#include <QMainWindow>

struct AppState;

// The main window. It is created at start, hidden, and shown by a sign-in;
// creating it prepares the folders "temp" and "recordings" of the data folder.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(AppState &state, QWidget *parent = nullptr);

    void ChangeLanguage();

Q_SIGNALS:
    // The window was closed by the user (not by a logout): the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    AppState &m_state;
};

using TForm2 = MainWindow;
