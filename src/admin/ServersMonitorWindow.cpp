/*
 * Shows the servers monitor as a window. It has a network box, one tab per grid, counter and total
 * labels, buttons and a context menu. Refresh asks ServersMonitor for a refresh of the chosen
 * network's base address. It shows the tabs the answer's groups fill, stores the counter and total
 * values, and lets ChangeLanguage rebuild every label from them. A single-shot timer turns
 * painting back on after each refill or sort. A minute timer refreshes in Auto Mode and raises a
 * sound and balloon alert while servers are offline. Remote actions validate the selected server
 * before starting a program or opening a page.
 */
#include "ServersMonitorWindow.h"

#include "RemoteHost.h"
#include "ServersMonitor.h"
#include "app/Catalogue.h"
#include "app/DiagnosticLog.h"
#include "protocol/ServerAddress.h"
#include "widgets/InfoBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Indexes into m_values, in the order the five total labels stand in column 3 of the counter
// layout.
enum Value { Band1024, Band512, Band128, Total, ActualTotal };

// English headings in column order, "No." first. ChangeLanguage translates each one and hands the
// list to the monitor.
const QStringList &headingSources()
{
    static const QStringList headings { QStringLiteral("No."), QStringLiteral("Active"),
        QStringLiteral("Server"), QStringLiteral("Channel"), QStringLiteral("Last Reported"),
        QStringLiteral("Cons"), QStringLiteral("Online"), QStringLiteral("Port"), QStringLiteral("Band"),
        QStringLiteral("Rec"), QStringLiteral("Total") };
    return headings;
}
} // namespace

ServersMonitorWindow::ServersMonitorWindow(Parts parts, QWidget *parent)
    : QDialog(parent, Qt::Window),
      m(std::move(parts)),
      m_network(new QComboBox(this)),
      m_networkLabel(new QLabel(this)),
      m_tabs(new QTabWidget(this)),
      m_band1024(new QLabel(this)),
      m_band512(new QLabel(this)),
      m_band128(new QLabel(this)),
      m_total(new QLabel(this)),
      m_actualTotal(new QLabel(this)),
      m_refresh(new QPushButton(this)),
      m_down(new QPushButton(this)),
      m_up(new QPushButton(this)),
      m_vnc(new QPushButton(this)),
      m_rdc(new QPushButton(this)),
      m_mobile(new QPushButton(this)),
      m_minimize(new QPushButton(this)),
      m_autoMode(new QCheckBox(this)),
      m_menu(new QMenu(this)),
      m_repaint(new QTimer(this)),
      m_autoRefresh(new QTimer(this))
{
    setObjectName(QStringLiteral("TForm7"));
    m_networkLabel->setBuddy(m_network);
    m_network->setObjectName(QStringLiteral("network"));
    // One read-only view per monitor grid, selecting one whole row. Each view sits on its own tab,
    // captioned "Tab1" to "Tab7" until an answer supplies group names.
    for (int g = 0; g < ServersMonitor::kGrids; ++g) {
        auto *view = new QTableView;
        view->setObjectName(QStringLiteral("grid%1").arg(g + 1));
        view->setModel(&m.monitor.grid(g));
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->verticalHeader()->hide();
        // A server's name and the time it last reported read whole on one line.
        view->setWordWrap(false);
        // Every reset of the model refits the columns to the new contents.
        connect(&m.monitor.grid(g), &QAbstractItemModel::modelReset, view, &QTableView::resizeColumnsToContents);
        view->horizontalHeader()->setStretchLastSection(true);
        view->horizontalHeader()->setSectionsClickable(true);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        // g is captured by value, so each header sorts its own grid.
        connect(view->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this, g](int column) { headingClicked(g, column); });
        // m_canale is assigned later in the constructor; the lambda reads it only when a menu is
        // requested. "Canale" is enabled only on the first tab, the same check canale() makes.
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &at) {
            m_canale->setEnabled(m_tabs->currentIndex() == 0);
            m_menu->popup(view->viewport()->mapToGlobal(at));
        });
        m_grids.append(view);
        m_groupCaptions.append(QStringLiteral("Tab%1").arg(g + 1));
        m_tabs->addTab(view, m_groupCaptions.last());
    }
    // One label and one value per counter, both in counterNames() order, so ChangeLanguage can
    // rebuild each "name: value" text. The values start empty.
    for (int c = 0; c < StatAnswer::kCounterCount; ++c) {
        m_counters.append(new QLabel(this));
        m_counters.last()->setTextFormat(Qt::PlainText); // the values come from the server's answer
        m_counterValues.append(QString());
    }
    // Menu items act on the selected row's Server column, while the VNC and RDC buttons below use
    // the host of the base address.
    m_realVnc = m_menu->addAction(
        QString(), this, [this] { startRemote(true, selectedServer(ServerTableModel::Server)); });
    m_rdcItem = m_menu->addAction(
        QString(), this, [this] { startRemote(false, selectedServer(ServerTableModel::Server)); });
    m_canale = m_menu->addAction(QString(), this, &ServersMonitorWindow::canale);
    m_restart = m_menu->addAction(QString(), this, &ServersMonitorWindow::restartPc);

    // Single shot: started after a refill or a sort, it turns painting back on once, kRepaintMs
    // later.
    m_repaint->setSingleShot(true);
    m_repaint->setInterval(kRepaintMs);
    connect(m_repaint, &QTimer::timeout, this, &ServersMonitorWindow::repaintTimer);
    // The timer runs for the window's whole life. Each tick refreshes only when Auto Mode is
    // ticked and the window is shown.
    m_autoRefresh->setInterval(kAutoRefreshMs);
    connect(m_autoRefresh, &QTimer::timeout, this, [this] {
        if (m_autoMode->isChecked() && isVisible())
            Refresh();
    });
    m_autoRefresh->start();

    connect(m_network, &QComboBox::currentIndexChanged, this, &ServersMonitorWindow::networkChanged);
    connect(m_refresh, &QPushButton::clicked, this, &ServersMonitorWindow::Refresh);
    connect(m_down, &QPushButton::clicked, this, [this] { selectRow(true); });
    connect(m_up, &QPushButton::clicked, this, [this] { selectRow(false); });
    connect(m_vnc, &QPushButton::clicked, this,
        [this] { startRemote(true, ServerAddress::hostPort(baseAddress()).host); });
    connect(m_rdc, &QPushButton::clicked, this,
        [this] { startRemote(false, ServerAddress::hostPort(baseAddress()).host); });
    connect(m_mobile, &QPushButton::clicked, this, [this] {
        if (m.openMobile)
            m.openMobile(baseAddress());
    });
    // The window hides whether or not a tray callback is set.
    connect(m_minimize, &QPushButton::clicked, this, [this] {
        if (m.minimizeToTray)
            m.minimizeToTray();
        hide();
    });

    auto *top = new QHBoxLayout;
    top->addWidget(m_networkLabel);
    top->addWidget(m_network);
    top->addStretch(1);
    top->addWidget(m_autoMode);
    auto *counters = new QGridLayout;
    // The nineteen counters fill seven rows per column: counter 0 goes to row 0 column 0, counter
    // 7 to row 0 column 1, and counter 18 to row 4 column 2. The five totals take column 3.
    for (int c = 0; c < m_counters.size(); ++c)
        counters->addWidget(m_counters.at(c), c % 7, c / 7);
    const QList<QLabel *> totals { m_band1024, m_band512, m_band128, m_total, m_actualTotal };
    for (int t = 0; t < totals.size(); ++t)
        counters->addWidget(totals.at(t), t, 3);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : { m_refresh, m_down, m_up, m_vnc, m_rdc, m_mobile, m_minimize })
        buttons->addWidget(button);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(counters);
    layout->addLayout(buttons);
    resize(1000, 640);
    // Fills every text once, with empty values.
    ChangeLanguage();
}

ServersMonitorWindow::~ServersMonitorWindow() = default;

// Rebuilds every text from the catalogue and the stored values. It serves both a language change
// and the display of a refreshed answer.
void ServersMonitorWindow::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("Admin")));
    m_networkLabel->setText(GetLang(QStringLiteral("Network")) + u':');
    QStringList headings;
    for (const QString &heading : headingSources())
        headings.append(GetLang(heading));
    m.monitor.setHeadings(headings);
    for (int c = 0; c < m_counters.size(); ++c)
        m_counters.at(c)->setText(
            GetLang(StatAnswer::counterNames().at(c)) + QStringLiteral(": ") + m_counterValues.at(c));
    m_band1024->setText(
        GetLang(QStringLiteral("Connections 1024")) + QStringLiteral(": ") + m_values[Band1024]);
    m_band512->setText(GetLang(QStringLiteral("Connections 512")) + QStringLiteral(": ") + m_values[Band512]);
    m_band128->setText(GetLang(QStringLiteral("Connections 128")) + QStringLiteral(": ") + m_values[Band128]);
    m_total->setText(GetLang(QStringLiteral("Total")) + QStringLiteral(": ") + m_values[Total]);
    m_actualTotal->setText(
        GetLang(QStringLiteral("Actual Total")) + QStringLiteral(": ") + m_values[ActualTotal]);
    m_refresh->setText(GetLang(QStringLiteral("Refresh")));
    m_down->setText(GetLang(QStringLiteral("Down")));
    m_up->setText(GetLang(QStringLiteral("Up")));
    m_vnc->setText(GetLang(QStringLiteral("VNC Server")));
    m_rdc->setText(GetLang(QStringLiteral("RDC Server")));
    m_mobile->setText(GetLang(QStringLiteral("Mobile")));
    m_minimize->setText(GetLang(QStringLiteral("Minimize")));
    m_autoMode->setText(GetLang(QStringLiteral("Auto Mode")));
    // These three menu texts are not looked up in the catalogue.
    m_realVnc->setText(QStringLiteral("Real VNC"));
    m_rdcItem->setText(QStringLiteral("RDC"));
    m_canale->setText(QStringLiteral("Canale"));
    m_restart->setText(GetLang(QStringLiteral("Restart PC")));
    // The captions change with each answer, so the accessible names follow the group names.
    for (int g = 0; g < m_grids.size(); ++g)
        m_grids.at(g)->setAccessibleName(
            GetLang(QStringLiteral("Servers")) + QStringLiteral(" ") + m_groupCaptions.at(g));
}

QString ServersMonitorWindow::baseAddress() const
{
    // Empty when no address callback is set.
    return m.address ? m.address(m_network->currentText()) : QString();
}

void ServersMonitorWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // While m_filling is set, networkChanged ignores index changes made during the rebuild.
    if (m_filling)
        return;
    // The network box: the network selector's entries, the current network chosen.
    m_filling = true;
    {
        // Blocks currentIndexChanged while the box is cleared and refilled, so clearing and
        // preselecting do not each start a refresh.
        const QSignalBlocker quiet(m_network);
        m_network->clear();
        if (m.networks)
            m_network->addItems(m.networks());
        const QString current = m.currentNetwork ? m.currentNetwork() : QString();
        // Matching ignores case, and with several matches the last one stays selected. With no
        // match, the box keeps the first entry, which addItems selected in the empty box.
        for (int i = 0; i < m_network->count(); ++i)
            if (m_network->itemText(i).compare(current, Qt::CaseInsensitive) == 0)
                m_network->setCurrentIndex(i);
    }
    // Every tab stays hidden until an answer arrives.
    resetGrids();
    m_filling = false;
    // The window paints first; the refresh waits for the server.
    QTimer::singleShot(0, this, &ServersMonitorWindow::Refresh);
}

// Empties all models and hides every tab, so a new network never shows the previous network's
// servers.
void ServersMonitorWindow::resetGrids()
{
    m.monitor.clear();
    for (int g = 0; g < m_grids.size(); ++g)
        m_tabs->setTabVisible(g, false);
}

void ServersMonitorWindow::networkChanged()
{
    if (m_filling)
        return;
    resetGrids();
    Refresh();
}

void ServersMonitorWindow::Refresh()
{
    // A refresh waits for the server with the event loop running: the
    // auto-refresh or a click must not start a second one meanwhile.
    if (m_refreshing)
        return;
    m_refreshing = true;
    // The flag covers only the wait for the server; the outcome below is handled with it already
    // cleared.
    const ServersMonitor::Refresh result = m.monitor.refresh(baseAddress());
    m_refreshing = false;
    switch (result.outcome) {
    case ServersMonitor::Outcome::Unreachable:
        m.monitor.grid(0).setCorner(GetLang(QStringLiteral("communication error")));
        // The first grid shows its corner even before any answer named a group.
        m_tabs->setTabVisible(0, true);
        return;
    // The monitor has already written "Error" into the first grid's corner, so only its tab needs
    // showing.
    case ServersMonitor::Outcome::Failed:
        m_tabs->setTabVisible(0, true);
        return;
    case ServersMonitor::Outcome::Notice:
        // Grids, tabs and totals stay as they were.
        PlainMessageBox(this, result.notice);
        return;
    case ServersMonitor::Outcome::Shown:
        break;
    }
    const StatAnswer &answer = result.answer;
    // Tabs past the answer's group count are hidden. For example, two groups show tabs 0 and 1
    // under their group names and hide tabs 2 to 6.
    for (int g = 0; g < m_grids.size(); ++g) {
        const bool used = g < answer.groups.size();
        if (used) {
            m_groupCaptions[g] = answer.groups.at(g);
            m_tabs->setTabText(g, answer.groups.at(g));
        }
        m_tabs->setTabVisible(g, used);
    }
    // parse always supplies nineteen values, so the at(c) in ChangeLanguage stays in range.
    m_counterValues = answer.counterValues;
    const MonitorTotals &totals = result.totals;
    m_values[Band1024] = QString::number(totals.connections1024);
    m_values[Band512] = QString::number(totals.connections512);
    m_values[Band128] = QString::number(totals.connections128);
    m_values[Total] = QString::number(totals.total);
    m_values[ActualTotal] = QString::number(totals.actualTotal);
    // Puts the new values into the labels.
    ChangeLanguage();
    // Turns painting on for every grid kRepaintMs after the refill.
    m_repaint->start();
    // The alert fires only in Auto Mode, on every refresh that still finds an offline server, so
    // it repeats with each auto-refresh while any server stays offline.
    if (totals.offline > 0 && m_autoMode->isChecked()) {
        if (m.playAlert)
            m.playAlert();
        if (m.balloon)
            m.balloon(GetLang(QStringLiteral("downtime alert")),
                QString::number(totals.offline) + u' ' + GetLang(QStringLiteral("servers offline")),
                kAlertMs);
    }
}

void ServersMonitorWindow::repaintTimer()
{
    for (int g = 0; g < m_grids.size(); ++g)
        m.monitor.grid(g).setPainted(true);
}

// Painting is off while the grid sorts. Restarting the single-shot timer delays the repaint by
// kRepaintMs after each click.
void ServersMonitorWindow::headingClicked(int grid, int column)
{
    m.monitor.grid(grid).setPainted(false);
    m.monitor.grid(grid).sort(column);
    m_repaint->start();
}

// Down selects the last row and Up the first; an empty grid selects nothing.
void ServersMonitorWindow::selectRow(bool last)
{
    QTableView *view = m_grids.at(m_tabs->currentIndex());
    const int rows = view->model()->rowCount();
    if (rows > 0)
        view->selectRow(last ? rows - 1 : 0);
}

// Reads the given column of the current row in the current tab's model, or an empty string when no
// row is current.
QString ServersMonitorWindow::selectedServer(int column) const
{
    const int g = m_tabs->currentIndex();
    const QModelIndex current = m_grids.at(g)->currentIndex();
    return current.isValid() ? m.monitor.grid(g).cell(current.row(), column) : QString();
}

void ServersMonitorWindow::startRemote(bool vnc, const QString &host)
{
    // The host name came from the server: only a plain host name goes on a command line.
    if (!RemoteHost::isValid(host)) {
        DiagnosticLog::write(QStringLiteral("admin"), QStringLiteral("refused host ") + host);
        InfoBox(this, QStringLiteral("This is not a valid server name..."));
        return;
    }
    const RemoteHost::Launch launch = vnc ? RemoteHost::vnc(host) : RemoteHost::rdc(host);
    // The launch is logged before it starts. A missing startProgram callback is reported like a
    // failed start.
    DiagnosticLog::write(QStringLiteral("admin"), launch.program + u' ' + launch.arguments.join(u' '));
    if (!m.startProgram || !m.startProgram(launch.program, launch.arguments))
        InfoBox(this,
            vnc ? QStringLiteral("The VNC viewer could not be started...")
                : QStringLiteral("The remote desktop client could not be started..."));
}

void ServersMonitorWindow::canale()
{
    // Acts only on the first tab, matching the context menu's enabling of this item.
    if (m_tabs->currentIndex() != 0)
        return;
    const QUrl page = RemoteHost::channelsPage(
        selectedServer(ServerTableModel::Server), selectedServer(ServerTableModel::Online));
    // An empty page from RemoteHost means the server or online text was refused, and gets the same
    // message as an invalid host.
    if (page.isEmpty()) {
        InfoBox(this, QStringLiteral("This is not a valid server name..."));
        return;
    }
    if (m.openUrl)
        m.openUrl(page);
}

void ServersMonitorWindow::restartPc()
{
    const QString server = selectedServer(ServerTableModel::Server);
    const QUrl page = RemoteHost::rebootPage(server);
    if (page.isEmpty()) {
        InfoBox(this, QStringLiteral("This is not a valid server name..."));
        return;
    }
    const QString question = GetLang(QStringLiteral("Please confirm the restart of this machine (")) + server
        + GetLang(QStringLiteral("). Are you sure?"));
    // The question is asked even without an openUrl callback. The page opens only on Yes with a
    // callback set.
    if (PlainMessageBox(this, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question)
            == QMessageBox::Yes
        && m.openUrl)
        m.openUrl(page);
}
