#pragma once

#include "MonitorTotals.h"
#include "ServerTableModel.h"
#include "StatAnswer.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

class CommandChannel;
struct SessionState;

// The servers monitor without its window: the reachability probe and "stat"
// to the chosen network's server, the seven grids' models filled from the
// answer, and the totals. "stam" (mobile streams) goes to the same server.
class ServersMonitor {
public:
    static constexpr int kGrids = StatAnswer::kMaxGroups;
    static constexpr int kProbeTimeoutMs = 2000;

    struct Parts {
        CommandChannel &channel;
        const SessionState &session;
        // Can a TCP connection to the base address's host be opened within the time?
        std::function<bool(const QString &baseAddress, int timeoutMs)> probe;
    };

    enum class Outcome {
        Unreachable, // the probe failed: "communication error"
        Failed, // the request failed or the answer was refused: "Error" in the corner
        Notice, // the answer began with "@": its text is shown, the grids stay
        Shown, // the grids and totals were filled
    };
    struct Refresh {
        Outcome outcome = Outcome::Failed;
        QString notice; // the answer after its "@"
        StatAnswer answer;
        MonitorTotals totals;
    };

    explicit ServersMonitor(Parts parts);
    ~ServersMonitor();

    ServerTableModel &grid(int index) { return *m_grids.at(index); }
    // The headings (translated by the window), "No." first; "Channel" is the
    // word the "Channel (offline/active)" heading begins with.
    void setHeadings(const QStringList &headings);

    Refresh refresh(const QString &baseAddress);
    // Fills the grids from a parsed answer (the refresh's last step, also
    // used on its own by the benchmark); a refused answer marks "Error".
    MonitorTotals show(const StatAnswer &answer);
    // Every grid back to 100 numbered empty rows.
    void clear();

    // "stam": the text to show, or empty and false on a failure.
    bool mobileStreams(const QString &baseAddress, QString *text);

private:
    Parts m;
    std::array<std::unique_ptr<ServerTableModel>, kGrids> m_grids;
    QString m_channelWord = QStringLiteral("Channel");
};
