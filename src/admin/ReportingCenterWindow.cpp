/*
 * Reporting Center dialog. The constructor builds a menu bar whose report items each call open()
 * with one Report, plus a row of date, content and user-name fields above a panel for the embedded
 * browser. open() merges the session fields from Parts::request with the window's own fields,
 * builds the address and routes it to the embedded browser, the desktop browser or a message box.
 * Each menu and item is kept with its English caption in m_texts so that ChangeLanguage() can
 * retitle them. Each Parts callback is checked before use, so an empty one makes its action do
 * nothing.
 */
#include "ReportingCenterWindow.h"

#include "app/Catalogue.h"
#include "app/DiagnosticLog.h"
#include "tv/AdvertBrowser.h"
#include "widgets/InfoBox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>
#include <QVBoxLayout>

using ReportAddress::Report;

ReportingCenterWindow::ReportingCenterWindow(Parts parts, QWidget *parent)
    : QDialog(parent, Qt::Window),
      m(std::move(parts)),
      m_menuBar(new QMenuBar(this)),
      m_dateLabel(new QLabel(this)),
      m_date(new QDateEdit(QDate::currentDate(), this)),
      m_contentLabel(new QLabel(this)),
      m_content(new QComboBox(this)),
      m_userLabel(new QLabel(this)),
      m_user(new QLineEdit(this)),
      m_panel(new QWidget(this))
{
    setObjectName(QStringLiteral("TForm28"));
    m_date->setObjectName(QStringLiteral("date"));
    m_date->setCalendarPopup(true);
    m_content->setObjectName(QStringLiteral("content"));
    m_user->setObjectName(QStringLiteral("username"));
    // The buddies pass focus from each label's mnemonic to the field beside it.
    m_dateLabel->setBuddy(m_date);
    m_contentLabel->setBuddy(m_content);
    m_userLabel->setBuddy(m_user);
    m_panel->setMinimumSize(640, 400);

    auto addMenu = [this](const QString &english) {
        QMenu *menu = m_menuBar->addMenu(english);
        // The English caption is stored, not the translated one, so ChangeLanguage() can translate
        // from the same source every time it runs.
        m_texts.append({ menu, english });
        return menu;
    };
    QMenu *users = addMenu(QStringLiteral("Users"));
    addItem(users, QStringLiteral("Information"), Report::UserInformation);
    addItem(users, QStringLiteral("Unique (all time)"), Report::UniqueUsers);
    QMenu *content = addMenu(QStringLiteral("Content"));
    addItem(content, QStringLiteral("Information (Month)"), Report::ContentMonth);
    addItem(content, QStringLiteral("Information (Day)"), Report::ContentDay);
    addItem(content, QStringLiteral("Top Content (Month)"), Report::TopContent);
    addItem(content, QStringLiteral("VOD (Day)"), Report::VodDay);
    // This item opens another window through Parts rather than a report, so it bypasses addItem,
    // yet it is still recorded for translation.
    QAction *vodGeneral = content->addAction(QStringLiteral("VOD (General)"));
    m_texts.append({ vodGeneral, QStringLiteral("VOD (General)") });
    connect(vodGeneral, &QAction::triggered, this, [this] {
        if (m.openVodGeneral)
            m.openVodGeneral();
    });
    QMenu *ads = addMenu(QStringLiteral("Ads"));
    addItem(ads, QStringLiteral("Information (Month)"), Report::AdsMonth);
    QMenu *voip = addMenu(QStringLiteral("VOIP"));
    addItem(voip, QStringLiteral("Information (Day)"), Report::VoipDay);
    addItem(voip, QStringLiteral("Information (Month)"), Report::VoipMonth);
    QMenu *revenue = addMenu(QStringLiteral("Revenue"));
    addItem(revenue, QStringLiteral("Purchased Content (Monthly)"), Report::PurchasedContent);
    addItem(revenue, QStringLiteral("Subscriptions (all time)"), Report::Subscriptions);
    addItem(revenue, QStringLiteral("Revenue by SMS"), Report::SmsRevenue);
    addItem(revenue, QStringLiteral("Revenue all (Month)"), Report::RevenueMonth);

    auto *choices = new QHBoxLayout;
    choices->addWidget(m_dateLabel);
    choices->addWidget(m_date);
    choices->addWidget(m_contentLabel);
    choices->addWidget(m_content, 1);
    choices->addWidget(m_userLabel);
    choices->addWidget(m_user, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(m_menuBar);
    layout->addLayout(choices);
    layout->addWidget(m_panel, 1);
    resize(900, 640);
    // This runs last, once every menu and item is in m_texts, so all of them start out translated.
    ChangeLanguage();
}

ReportingCenterWindow::~ReportingCenterWindow()
{
    // The browser's view lives in the panel: it goes before the panel does.
    m_browser.reset();
}

QAction *ReportingCenterWindow::addItem(QMenu *menu, const QString &english, Report report)
{
    QAction *action = menu->addAction(english);
    m_texts.append({ action, english });
    // The report is captured by value, so each action opens its own report.
    connect(action, &QAction::triggered, this, [this, report] { open(report); });
    return action;
}

void ReportingCenterWindow::ChangeLanguage()
{
    setWindowTitle(GetLang(QStringLiteral("Reporting Center")));
    m_dateLabel->setText(GetLang(QStringLiteral("Date")));
    m_contentLabel->setText(GetLang(QStringLiteral("Content")));
    m_userLabel->setText(GetLang(QStringLiteral("Username")));
    m_panel->setAccessibleName(GetLang(QStringLiteral("Report page")));
    // Menus and actions share one list; qobject_cast picks setTitle or setText for each entry.
    for (const auto &[object, english] : m_texts) {
        if (auto *menu = qobject_cast<QMenu *>(object))
            menu->setTitle(GetLang(english));
        else if (auto *action = qobject_cast<QAction *>(object))
            action->setText(GetLang(english));
    }
}

void ReportingCenterWindow::setContents(const QStringList &entries)
{
    // After the refill, the current text is the first new entry, or empty when the list is empty.
    m_content->clear();
    m_content->addItems(entries);
}

void ReportingCenterWindow::open(Report report)
{
    // Without a request callback, the base address, user and password are empty, but an address is
    // still built.
    ReportAddress::Request request = m.request ? m.request() : ReportAddress::Request {};
    request.date = m_date->date();
    request.content = m_content->currentText();
    request.userName = m_user->text();
    // The short format comes from the system locale, so the date inside the VOD and VOIP day file
    // names follows the machine's locale settings.
    request.dateText
        = ReportAddress::dateText(request.date, QLocale::system().dateFormat(QLocale::ShortFormat));
    const ReportAddress::Address address = ReportAddress::build(report, request);
    // Each report that can produce an empty address sets `missing`, and that is the text shown
    // here.
    if (address.address.isEmpty()) {
        InfoBox(this, address.missing);
        return;
    }
    switch (address.shown) {
    case ReportAddress::Shown::EmbeddedBrowser:
        // The browser is made lazily, on the first embedded page. If makeBrowser is empty or
        // returns null, the address is still recorded and logged, but nothing is shown.
        if (!m_browser && m.makeBrowser)
            m_browser = m.makeBrowser(m_panel);
        m_shown = address.address;
        // The log receives only the report's enum number, never the address with its encoded
        // credentials.
        DiagnosticLog::write(QStringLiteral("report"), QStringLiteral("page %1").arg(int(report)));
        if (m_browser)
            m_browser->openPage(address.address);
        return;
    case ReportAddress::Shown::DefaultBrowser:
        if (m.openInBrowser)
            m.openInBrowser(QUrl(address.address));
        return;
    // The address built for this report is not used here; the text comes from Parts::smsRevenue. A
    // missing callback or a false return shows "communication error".
    case ReportAddress::Shown::MessageBox: {
        QString text;
        if (m.smsRevenue && m.smsRevenue(&text))
            PlainMessageBox(this, text);
        else
            InfoBox(this, QStringLiteral("communication error"));
        return;
    }
    }
}
