/*
 * Builds one synthetic "stat" answer, which both benchmarks share, and serves it from an
 * in-process transport. A Rig wires the transport, command channel, session and monitor together.
 * The first benchmark times parsing plus ServersMonitor::show. The second times Refresh through a
 * real window and then records resident memory as benchmark counters.
 */
#include "admin/ServersMonitor.h"
#include "admin/ServersMonitorWindow.h"
#include "protocol/CommandChannel.h"
#include "protocol/SessionState.h"

#include <QApplication>
#include <QFile>
#include <QTabWidget>
#include <QTableView>

#include <benchmark/benchmark.h>
#include <unistd.h>

// The servers monitor with 500 servers: "stat" parsed and the grids' models
// filled (no widgets), then the whole refresh of the window on the
// offscreen platform with the visible grid painted, and the resident memory
// over 100 refreshes. The monitor shows at most seven groups (one tab each),
// so the servers are spread over seven.
namespace {

constexpr int kServers = 500;
constexpr int kGroups = 7;

// Layout joined by '_': server count, StatAnswer::kCounterCount counters valued 1000 + c, group
// count, group names, eleven fields per server, and one trailing field. Server s belongs to group
// s % 7 + 1; for example, s = 13 goes to "Group 7" and has "False" as its second field, because 13
// % 13 == 0.
QString statAnswer()
{
    QStringList fields { QString::number(kServers) };
    for (int c = 0; c < StatAnswer::kCounterCount; ++c)
        fields.append(QString::number(1000 + c));
    fields.append(QString::number(kGroups));
    for (int g = 0; g < kGroups; ++g)
        fields.append(QStringLiteral("Group %1").arg(g + 1));
    for (int s = 0; s < kServers; ++s) {
        const int g = s % kGroups;
        fields << QStringLiteral("Group %1").arg(g + 1)
               << (s % 13 ? QStringLiteral("True") : QStringLiteral("False"))
               << QStringLiteral("stream%1.kestrel.example").arg(s)
               << QStringLiteral("Channel %1").arg(s % 40)
               << QStringLiteral("2026-12-13 18:%1").arg(s % 60, 2, 10, QLatin1Char('0'))
               << QString::number(s % 97) << (s % 17 ? QString::number(80 + s % 5) : QStringLiteral("False"))
               << QStringLiteral("8080") << QStringList { "1024", "512", "128" }.at(s % 3)
               << (s % 11 ? QStringLiteral("True") : QStringLiteral("False")) << QString::number(s % 97 + 3);
    }
    fields.append(QStringLiteral("24250"));
    return fields.join(u'_');
}

// Answers every GET with success, status 200 and the same bytes, so refreshes never touch the
// network.
class FixedServer : public HttpTransport {
public:
    QByteArray answer = statAnswer().toUtf8();
    HttpResult get(const QByteArray &) override { return { true, 200, answer, {} }; }
};

// The second field of statm is the resident size in pages, converted to KiB. For example, 2000
// pages of 4096 bytes give 8000. Returns 0 if the file can't be read or has too few fields.
long residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> pages = statm.readAll().split(' ');
    return pages.size() > 1 ? pages.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// Members are constructed in declaration order, so the server exists before the channel that takes
// it, and the channel and session exist before the monitor. Reordering them would hand over
// unconstructed objects.
struct Rig {
    FixedServer server;
    CommandChannel channel { server };
    SessionState session;
    ServersMonitor monitor { { channel, session, [](const QString &, int) { return true; } } };
};

void BM_StatParseAndFillModels(benchmark::State &state)
{
    Rig rig;
    const QString answer = statAnswer();
    for (auto _ : state) {
        const StatAnswer parsed = StatAnswer::parse(answer);
        const MonitorTotals totals = rig.monitor.show(parsed);
        benchmark::DoNotOptimize(totals.actualTotal);
    }
    state.SetLabel("500 servers, 7 groups");
}
BENCHMARK(BM_StatParseAndFillModels)->Unit(benchmark::kMillisecond);

void BM_RefreshWindowOffscreen(benchmark::State &state)
{
    Rig rig;
    // Only the monitor and the address lookup are given. The nine other parts stay
    // default-initialised.
    ServersMonitorWindow::Parts parts { rig.monitor, {}, {}, {}, {}, {}, {}, {}, {}, {} };
    // Every name resolves to the same loopback address.
    parts.address = [](const QString &) { return QStringLiteral("http://127.0.0.1:18080"); };
    ServersMonitorWindow window(parts);
    window.show();
    // Lets the show and its first layout happen before anything is timed.
    QCoreApplication::processEvents();
    for (auto _ : state) {
        window.Refresh();
        // repaint() paints the current tab's grid synchronously, so painting counts in the
        // iteration time.
        window.grid(window.tabs()->currentIndex())->viewport()->repaint();
    }
    // Memory over 100 more refreshes, after the first ones have settled.
    for (int i = 0; i < 10; ++i)
        window.Refresh();
    // If statm can't be read, both readings are 0 and the growth shows 0.
    const long before = residentKb();
    for (int i = 0; i < 100; ++i) {
        window.Refresh();
        window.grid(0)->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    // residentKb() is read again here, separately from the growth reading on the next line.
    state.counters["rss_kb"] = double(residentKb());
    state.counters["rss_growth_kb_100_refreshes"] = double(residentKb() - before);
    state.SetLabel("500 servers, 7 groups, offscreen window");
}
BENCHMARK(BM_RefreshWindowOffscreen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // This must be set before QApplication is constructed so the offscreen platform plugin is
    // loaded. The application must exist before any benchmark builds widgets.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
