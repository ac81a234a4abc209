#pragma once

#include <QDialog>
#include <QUrl>
#include <QVector>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;
class ServersMonitor;

// The servers monitor ("Admin"): a network box, seven grids of servers (one
// tab per group of the "stat" answer), the service's counters and totals, a
// repaint timer that colours offline and not-recording servers, and an
// auto-refresh every minute in "Auto Mode" with an alert when servers are
// offline. The work is ServersMonitor's; remote access to a server runs the
// desktop's VNC viewer or remote desktop client as programs of their own.
class ServersMonitorWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRepaintMs = 1000;
    static constexpr int kAutoRefreshMs = 60000;
    static constexpr int kAlertMs = 10000;

    struct Parts {
        ServersMonitor &monitor;
        std::function<QStringList()> networks; // the network selector's entries
        std::function<QString()> currentNetwork; // preselected
        std::function<QString(const QString &network)> address; // base address of a network
        std::function<void()> playAlert; // "notify.wav"
        std::function<void(const QString &title, const QString &text, int ms)> balloon;
        std::function<void()> minimizeToTray; // the main window and this one
        std::function<void(const QString &baseAddress)> openMobile;
        std::function<bool(const QString &program, const QStringList &arguments)> startProgram;
        std::function<void(const QUrl &address)> openUrl;
    };

    explicit ServersMonitorWindow(Parts parts, QWidget *parent = nullptr);
    ~ServersMonitorWindow() override;

    void Refresh();
    void ChangeLanguage();
    QString baseAddress() const;
    QTabWidget *tabs() const { return m_tabs; }
    QTableView *grid(int index) const { return m_grids.at(index); }
    QCheckBox *autoMode() const { return m_autoMode; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void resetGrids();
    void networkChanged();
    void headingClicked(int grid, int column);
    void selectRow(bool last);
    QString selectedServer(int column) const;
    void startRemote(bool vnc, const QString &host);
    void canale();
    void restartPc();
    void repaintTimer();

    Parts m;
    QComboBox *m_network;
    QLabel *m_networkLabel;
    QTabWidget *m_tabs;
    QVector<QTableView *> m_grids;
    QStringList m_groupCaptions;
    QVector<QLabel *> m_counters;
    QStringList m_counterValues;
    QLabel *m_band1024;
    QLabel *m_band512;
    QLabel *m_band128;
    QLabel *m_total;
    QLabel *m_actualTotal;
    QString m_values[5];
    QPushButton *m_refresh;
    QPushButton *m_down;
    QPushButton *m_up;
    QPushButton *m_vnc;
    QPushButton *m_rdc;
    QPushButton *m_mobile;
    QPushButton *m_minimize;
    QCheckBox *m_autoMode;
    QMenu *m_menu;
    QAction *m_realVnc;
    QAction *m_rdcItem;
    QAction *m_canale;
    QAction *m_restart;
    QTimer *m_repaint;
    QTimer *m_autoRefresh;
    bool m_refreshing = false;
    bool m_filling = false;
};

using TForm7 = ServersMonitorWindow;
