#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM (and SIGINT) into a Qt signal on the GUI thread, so the
// client ends the way closing its window ends it.
class TerminationWatcher : public QObject
{
    Q_OBJECT
public:
    explicit TerminationWatcher(QObject *parent = nullptr);
    ~TerminationWatcher() override;

Q_SIGNALS:
    void terminationRequested();

private:
    QSocketNotifier *m_notifier = nullptr;
};
