#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class QLabel;
class QWidget;

// The most-viewed line at the top left of the main window: "/top" once after
// each sign-in, then every minute until the client ends.
class MostViewedLine : public QObject
{
    Q_OBJECT
public:
    // `ask` sends "/top": it returns false when the command failed.
    using Ask = std::function<bool(QString &answer)>;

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
    QTimer m_timer;
};
