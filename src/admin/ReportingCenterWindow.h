#pragma once

#include "ReportAddress.h"

#include <QDialog>

#include <functional>
#include <memory>

class AdvertBrowser;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenuBar;
class QWidget;

// The Reporting Center: a date, a content entry (channels, their re-runs
// and the catalogue's titles) and a user name choose the report; the menu
// bar's items open the server's report pages of port 60, most of them in the
// window's own browser, a few in the desktop's browser, the SMS revenue in a
// message box. "VOD (General)" opens the VOD General Information window.
class ReportingCenterWindow : public QDialog {
    Q_OBJECT
public:
    struct Parts {
        // Base address, user and password of the session, read at each request.
        std::function<ReportAddress::Request()> request;
        // The browser inside `panel`, made when the first page opens.
        std::function<std::unique_ptr<AdvertBrowser>(QWidget *panel)> makeBrowser;
        std::function<void(const QUrl &address)> openInBrowser; // the desktop's browser
        // "Revenue by SMS": the server's answer, false on a failure.
        std::function<bool(QString *text)> smsRevenue;
        std::function<void()> openVodGeneral;
    };

    explicit ReportingCenterWindow(Parts parts, QWidget *parent = nullptr);
    ~ReportingCenterWindow() override;

    // The content picker's entries (the channel list build fills them).
    void setContents(const QStringList &entries);
    void open(ReportAddress::Report report);
    void ChangeLanguage();
    // The last address opened in the window's browser (for tests and logs).
    QString shownAddress() const { return m_shown; }

private:
    QAction *addItem(QMenu *menu, const QString &english, ReportAddress::Report report);

    Parts m;
    QMenuBar *m_menuBar;
    QLabel *m_dateLabel;
    QDateEdit *m_date;
    QLabel *m_contentLabel;
    QComboBox *m_content;
    QLabel *m_userLabel;
    QLineEdit *m_user;
    QWidget *m_panel;
    std::unique_ptr<AdvertBrowser> m_browser;
    QString m_shown;
    QList<QPair<QObject *, QString>> m_texts; // menus and items with their English captions
};

using TForm28 = ReportingCenterWindow;
