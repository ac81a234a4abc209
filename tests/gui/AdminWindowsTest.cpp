/*
 * Runs the servers monitor window against a fixed statistics answer and checks its tabs, totals,
 * downtime alert, remote-access launch and error display. The answer is built from
 * underscore-joined fields: a login count, filler counters, the group names, rows of eleven fields
 * each and a final total. Everything outside the monitor is injected through Parts callbacks that
 * record what happens, so no program is started and no balloon or sound is produced. BoxCloser
 * presses OK on message boxes so blocking dialogs return control to the test.
 */
#include "admin/ServersMonitor.h"
#include "admin/ServersMonitorWindow.h"
#include "protocol/CommandChannel.h"
#include "protocol/SessionState.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class StatServer : public HttpTransport {
public:
    QByteArray answer;
    // Every request gets the same successful answer; changing answer between refreshes changes
    // what the window parses.
    HttpResult get(const QByteArray &) override { return { true, 200, answer, {} }; }
};

// Presses OK on each message box that shows and keeps its text.
class BoxCloser {
public:
    BoxCloser()
    {
        // Polls every 5 ms for a modal message box; m_last is a QPointer, so a box that was
        // deleted no longer counts as handled, and the same box is never handled twice while its
        // click is pending.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box == m_last)
                return;
            m_last = box;
            // The click is queued so it runs from the box's own event loop rather than inside this
            // timer slot.
            QMetaObject::invokeMethod(
                box,
                [this, box] {
                    texts.append(box->text());
                    box->buttons().front()->click();
                },
                Qt::QueuedConnection);
        });
        m_timer.start(5);
    }
    QStringList texts;

private:
    QPointer<QMessageBox> m_last;
    QTimer m_timer;
};

QString labelStartingWith(QWidget *window, const QString &start)
{
    // Labels are matched by prefix, because their texts end with a value.
    for (const QLabel *label : window->findChildren<QLabel *>())
        if (label->text().startsWith(start))
            return label->text();
    return {};
}

TEST(ServersMonitorWindow, TabsPerGroupTotalsAlertAndRemoteAccess)
{
    // Two groups; s2 and s3 are offline; the second row's server would be an option of the viewer.
    QStringList fields { QStringLiteral("3") };
    // Nineteen placeholder counters between the login count and the group count.
    for (int c = 0; c < 19; ++c)
        fields.append(QString::number(c));
    fields << "2"
           << "Live"
           << "Rerun";
    fields << "Live"
           << "True"
           << "s1.example"
           << "News"
           << "t"
           << "10"
           << "81"
           << "80"
           << "1024"
           << "True"
           << "10";
    fields << "Live"
           << "True"
           << "-via"
           << ""
           << "t"
           << "5"
           << "False"
           << "80"
           << "512"
           << "False"
           << "5";
    fields << "Rerun"
           << "True"
           << "s3.example"
           << "Sport"
           << "t"
           << "7"
           << "False"
           << "80"
           << "128"
           << "True"
           << "7";
    fields << "22";
    StatServer server;
    server.answer = fields.join(u'_').toUtf8();
    CommandChannel channel(server);
    SessionState session;
    // The monitor's callback accepts every call by returning true.
    ServersMonitor monitor({ channel, session, [](const QString &, int) { return true; } });

    QStringList balloons;
    int alerts = 0;
    QStringList started;
    ServersMonitorWindow::Parts parts { monitor, {}, {}, {}, {}, {}, {}, {}, {}, {} };
    parts.networks = [] { return QStringList { "Tessel", "Velmar" }; };
    parts.currentNetwork = [] { return QStringLiteral("velmar"); };
    parts.address
        = [](const QString &network) { return QStringLiteral("http://") + network.toLower() + ".example"; };
    parts.playAlert = [&] { ++alerts; };
    parts.balloon = [&](const QString &title, const QString &text, int) { balloons << title + u'|' + text; };
    parts.startProgram = [&](const QString &program, const QStringList &arguments) {
        started << program + u' ' + arguments.join(u' ');
        return true;
    };
    ServersMonitorWindow window(parts);
    window.autoMode()->setChecked(true);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(window.baseAddress(), u"http://velmar.example");

    QTabWidget *tabs = window.tabs();
    EXPECT_TRUE(tabs->isTabVisible(0));
    EXPECT_TRUE(tabs->isTabVisible(1));
    // Only as many tabs as groups are visible; the remaining five stay hidden.
    for (int t = 2; t < 7; ++t)
        EXPECT_FALSE(tabs->isTabVisible(t)) << t;
    EXPECT_EQ(tabs->tabText(0), u"Live");
    EXPECT_EQ(tabs->tabText(1), u"Rerun");
    EXPECT_EQ(labelStartingWith(&window, QStringLiteral("Connections 1024")), u"Connections 1024: 10");
    EXPECT_EQ(labelStartingWith(&window, QStringLiteral("Total")), u"Total: 22");
    // 22 + 1 offline outside the first group - 2 rows of the first group.
    EXPECT_EQ(labelStartingWith(&window, QStringLiteral("Actual Total")), u"Actual Total: 21");
    EXPECT_EQ(labelStartingWith(&window, QStringLiteral("Logins")), u"Logins: 3");
    // Both offline servers raise a single alert and a single balloon.
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(balloons, QStringList { "downtime alert|2 servers offline" });

    QAction *realVnc = nullptr;
    for (QAction *action : window.findChildren<QAction *>())
        if (action->text() == u"Real VNC")
            realVnc = action;
    ASSERT_NE(realVnc, nullptr);
    BoxCloser closer;
    window.grid(0)->selectRow(1);
    realVnc->trigger();
    EXPECT_TRUE(started.isEmpty());
    EXPECT_EQ(closer.texts, QStringList { "This is not a valid server name..." });
    window.grid(0)->selectRow(0);
    realVnc->trigger();
    // Row 0's server s1.example is passed to vncviewer.
    EXPECT_EQ(started, QStringList { "vncviewer s1.example::4800" });

    // A broken answer: "Error" in the corner, the rows stay.
    server.answer = "3_1_2";
    window.Refresh();
    EXPECT_EQ(window.grid(0)->model()->headerData(0, Qt::Horizontal).toString(), u"Error");
    EXPECT_EQ(window.grid(0)->model()->rowCount(), 2);
    EXPECT_TRUE(window.tabs()->isTabVisible(0));
}

} // namespace
