#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class QLabel;
class QWidget;

// The most-viewed line at the top left of the main window: "/top" once after
// each sign-in, then every minute until the client ends. The window does not
// wait for the answer: it is shown when it comes, and no refresh starts while
// one is under way (a slow server gets no pile of requests).
class MostViewedLine : public QObject
{
    Q_OBJECT
public:
    using Answered = std::function<void(bool ok, const QString &answer)>;
    // `ask` sends "/top" and returns; `answered` runs on the window's thread
    // once the command succeeded or failed.
    using Ask = std::function<void(Answered answered)>;

    MostViewedLine(QWidget *window, Ask ask, std::function<QString()> network, bool zelcomEdition);

    QLabel *label() const { return m_label; }
    // Runs one refresh and keeps the minute timer going.
    void start();
    void refresh();

private:
    QLabel *m_label;
    Ask m_ask;
    std::function<QString()> m_network;
    bool m_zelcom;
    bool m_asking = false;
    QTimer m_timer;
};
