/*
 * Builds each window with fake models and runs unnamedControls over it. That walk reports operable
 * controls and tab titles whose names say nothing, once as the window is shown and again with each
 * visible tab page brought forward. The fixture wires a SessionController to AnsweringServer so
 * the main window can be signed in and shown. The small-window test makes each window from a table
 * of factories, shows and checks it, and destroys it before the next.
 */
#include "account/InvitationWindow.h"
#include "admin/EduAdminWindow.h"
#include "admin/EduUsers.h"
#include "admin/ExcelReport.h"
#include "admin/ExcelReportWindow.h"
#include "admin/MobileStreamsWindow.h"
#include "admin/ReportingCenterWindow.h"
#include "admin/ServersMonitor.h"
#include "admin/ServersMonitorWindow.h"
#include "admin/StbLink.h"
#include "admin/StbLinkWindow.h"
#include "account/ParentalControl.h"
#include "account/ParentalPrompt.h"
#include "account/ParentalSettingsWindow.h"
#include "account/PasswordAdminWindow.h"
#include "account/PrivacyPolicyWindow.h"
#include "account/RegistrationWindow.h"
#include "account/SignupWindow.h"
#include "account/SubscriptionCentre.h"
#include "account/SubscriptionCentreWindow.h"
#include "account/SubscriptionsController.h"
#include "account/SubscriptionsWindow.h"
#include "app/AppState.h"
#include "edu/AuthoringDraft.h"
#include "edu/AuthoringWindow.h"
#include "edu/PageEditorWindow.h"
#include "edu/QuestionEditorWindow.h"
#include "app/Catalogue.h"
#include "app/CredentialStore.h"
#include "app/LanguageSelector.h"
#include "app/LoginWindow.h"
#include "golive/GoLiveWindow.h"
#include "app/MainSettings.h"
#include "app/NetworkSelector.h"
#include "app/NetworkTables.h"
#include "app/StatusWindow.h"
#include "edu/EduListWindow.h"
#include "edu/EduPrefaceWindow.h"
#include "edu/EduQuestionWindow.h"
#include "edu/EduSlideWindow.h"
#include "phone/CallHistory.h"
#include "phone/CallHistoryWindow.h"
#include "phone/Phonebook.h"
#include "phone/PhonebookWindow.h"
#include "protocol/CommandChannel.h"
#include "protocol/HttpTransport.h"
#include "protocol/SessionController.h"
#include "protocol/SessionState.h"
#include "recording/SchedulerDialog.h"
#include "support/TempDir.h"
#include "tv/MainWindow.h"
#include "tv/OptionsPage.h"
#include "vod/AdVodWindow.h"
#include "vod/ClipApproval.h"
#include "vod/ClipUpload.h"
#include "vod/ClipUploadWindow.h"
#include "vod/CommentWindow.h"
#include "vod/NewAdWindow.h"
#include "vod/VodGeneralWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Every control a user can operate carries a name for assistive technology:
// a screen reader speaks it, and the end-to-end tests find controls by it.
// The windows are walked as a user sees them, every page of every tab widget
// in turn, and every visible, enabled control whose name is empty or says
// nothing (a lone "X", "^" or "...") is listed.

namespace {

bool saysNothing(const QString &name)
{
    // Fewer than two letters or digits says nothing: "X" has one, "^", "..." and an empty name
    // have none, while "OK" has two and passes.
    int letters = 0;
    for (const QChar c : name)
        letters += c.isLetterOrNumber() ? 1 : 0;
    return letters < 2;
}

QString accessibleName(QWidget *w)
{
    // A widget without an accessible interface gets an empty name and so is reported when it is
    // operable.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    if (!iface)
        return {};
    if (qobject_cast<QComboBox *>(w)) {
        // On Linux Qt reports a combo box's current entry as its name and its
        // caption as the label it is labelled by, which screen readers read.
        for (const auto &[label, relation] : iface->relations(QAccessible::Label)) {
            if (!saysNothing(label->text(QAccessible::Name)))
                return label->text(QAccessible::Name);
        }
        // Reached only when no label relation has a name that says something.
        return w->accessibleName(); // the name other platforms read
    }
    return iface->text(QAccessible::Name);
}

bool isOperable(QWidget *w)
{
    // A scroll bar belongs to its view, the text field of a spin or combo box
    // to its box: the view or the box carries the name.
    if (qobject_cast<QScrollBar *>(w) || qobject_cast<QAbstractSpinBox *>(w->parentWidget())
        || qobject_cast<QComboBox *>(w->parentWidget()))
        return false;
    if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)
        || qobject_cast<QAbstractItemView *>(w) || qobject_cast<QAbstractSlider *>(w)
        || qobject_cast<QAbstractSpinBox *>(w))
        return true;
    // A label with a link is pressed like a button.
    const auto *label = qobject_cast<QLabel *>(w);
    // "<a " in the text marks a rich-text link; a label without one is not checked.
    return label && label->text().contains(QStringLiteral("<a "));
}

QString describe(QWidget *w, const QString &name)
{
    // Builds one report line such as QPushButton "close" showing "X" named "X", adding the object
    // name, button text and tool tip only when they are set.
    QString text = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        text += QStringLiteral(" \"") + w->objectName() + u'"';
    if (const auto *button = qobject_cast<QAbstractButton *>(w); button && !button->text().isEmpty())
        text += QStringLiteral(" showing \"") + button->text() + u'"';
    if (!w->toolTip().isEmpty())
        text += QStringLiteral(" tip \"") + w->toolTip() + u'"';
    return text + QStringLiteral(" named \"") + name + u'"';
}

// Brings `page` to the front of every tab widget it sits in.
void bringForward(QWidget *page)
{
    // Climbs from the page to the top: wherever a widget sits in a QStackedWidget owned by a
    // QTabWidget, it is made current, so a page inside nested tab widgets becomes visible at every
    // level.
    for (QWidget *w = page; w; w = w->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
        if (auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr)
            tabs->setCurrentWidget(w);
    }
}

QStringList unnamedControls(QWidget *window)
{
    QStringList found;
    // Each line is kept once, because every repeated walk meets the controls outside the tab
    // widgets again.
    auto note = [&found](const QString &line) {
        if (!found.contains(line))
            found.append(line);
    };
    auto walk = [&] {
        for (QWidget *w : window->findChildren<QWidget *>()) {
            // Hidden widgets, such as pages of tabs not in front, are skipped here and reached
            // once their tab is brought forward.
            if (!w->isVisible() || !w->isEnabled())
                continue;
            if (auto *bar = qobject_cast<QTabBar *>(w)) {
                // The tabs are the bar's accessible children.
                QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(bar);
                for (int i = 0; iface && i < iface->childCount(); ++i) {
                    QAccessibleInterface *tab = iface->child(i);
                    // Tabs are not widgets, so they are checked through the bar's accessible
                    // children; hidden tabs are skipped, and the report gives the tab's index.
                    if (tab->role() == QAccessible::PageTab && !tab->state().invisible
                        && saysNothing(tab->text(QAccessible::Name)))
                        note(QStringLiteral("tab %1 of ").arg(i)
                            + describe(bar, tab->text(QAccessible::Name)));
                }
            } else if (isOperable(w) && saysNothing(accessibleName(w))) {
                note(describe(w, accessibleName(w)));
            }
        }
    };
    walk();
    // Every visible tab of every tab widget, nested ones included, is brought forward in turn and
    // the whole window walked again.
    for (QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i))
                continue;
            bringForward(tabs->widget(i));
            walk();
        }
    }
    return found;
}

// Answers commands by their code, the way the central server does for a
// signed-in demo account.
class AnsweringServer : public HttpTransport {
public:
    HttpResult get(const QByteArray &url) override
    {
        const QString path
            = QString::fromUtf8(QByteArray::fromPercentEncoding(url.mid(url.indexOf('/', 7) + 1)));
        // The first code that prefixes the path wins.
        for (const auto &[code, answer] : kAnswers) {
            if (path.startsWith(QLatin1String(code)))
                return { true, 200, QByteArray(answer), {} };
        }
        // Any other command fails like a refused connection.
        return { false, 0, {}, QStringLiteral("refused") };
    }

private:
    static constexpr std::pair<const char *, const char *> kAnswers[] = {
        { "list@", "News,Sport,XXX Night,ro_Film,@A00Movies_Alpha;Movies_Beta;" },
        { "ispq", "10.0.0.1_01xxLocalNet|10.0.0.|fast|" },
        { "nocm", "ok" },
        { "crds", "12.50,News," },
        { "reca", "ok" },
        { "nmsg", "none" },
        { "gspd", "News,|Sport,|Film," },
    };
};

// Members are constructed in declaration order before SetUp runs, so each can use only those above
// it: the channel wraps the server, and the controller, last, is given the state, session, windows
// and selector built before it.
class AccessibleNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Seeds the documents folder with a file under the data folder's thumbs folder and a
        // language file holding one Romanian entry.
        documents.write(QStringLiteral("Kestrel TV/thumbs/.keep"), "");
        documents.write(QStringLiteral("kestreltv.lng"), "[Romanian]\r\nLogon=Autentificare\r\n");
        state.dataFolder = documents.path() + QStringLiteral("Kestrel TV/");
        session.serverBaseAddress = networks.GetServer(QStringLiteral("velmar"));
        // The user and password are filled in for the sign-in of the main-window test.
        login.userField()->setText(QStringLiteral("demo"));
        login.passwordField()->setText(QStringLiteral("pw"));
        main.optionsPage()->load(MainSettings {});
    }

    TempDir documents;
    Catalogue catalogue { documents.file(QStringLiteral("kestreltv.lng")) };
    AppState state;
    SessionState session;
    NetworkTables networks;
    AnsweringServer server;
    CommandChannel channel { server };
    CredentialStore credentials { nullptr };
    ParentalControl parental;
    LoginWindow login { session };
    MainWindow main { state };
    StatusWindow status { &login };
    NetworkSelector selector;
    SessionController controller { { state, session, networks, channel, credentials, parental, login, main,
        status, selector, nullptr, nullptr } };
};

} // namespace

TEST_F(AccessibleNamesTest, EveryControlOfTheLoginWindowHasAName)
{
    login.show();
    // Shown and revealed first, because the walk skips invisible and disabled controls.
    login.fadeInAndReveal();
    const QStringList unnamed = unnamedControls(&login);
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(u'\n').toStdString();
}

TEST_F(AccessibleNamesTest, EveryControlOfTheSignedInMainWindowHasAName)
{
    // Signs in through the controller and the answering server; the check below stops the test if
    // the main window did not come up.
    controller.StartStuff();
    ASSERT_TRUE(main.isVisible());
    main.togglePlayerBar(); // shown by a click on the video
    const QStringList unnamed = unnamedControls(&main);
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(u'\n').toStdString();
}

TEST_F(AccessibleNamesTest, EveryControlOfTheSmallWindowsHasAName)
{
    ParentalSettingsWindow parentalSettings(parental);
    CallHistory history(documents.file(QStringLiteral("history.txt")));
    Phonebook book(
        documents.file(QStringLiteral("phonebook.lst")), documents.file(QStringLiteral("phonebook.ini")));
    ClipUpload clipUpload({ session, channel, documents.path() });
    ClipApproval clipApproval(session, channel);
    AuthoringDraft draft(documents.path() + QStringLiteral("temp/"));
    SubscriptionsController subscriptions({ session, channel, [] { return QStringLiteral("velmar"); },
        [] { return QString(); }, [](int) {}, true });
    ServersMonitor monitor({ channel, session, [](const QString &, int) { return false; } });
    ExcelReport excel(server, documents.path());
    EduUsers eduUsers(channel, session);
    StbLink stbLink(channel, session);
    // Each entry names a window and makes it from the models declared above, which outlive every
    // window because each window is destroyed at the end of its loop turn.
    const std::pair<const char *, std::function<std::unique_ptr<QWidget>()>> windows[] = {
        { "clip upload", [&] { return std::make_unique<ClipUploadWindow>(clipUpload); } },
        { "clip approval", [&] { return std::make_unique<AdVodWindow>(clipApproval, nullptr); } },
        { "VOD general information",
            [&] { return std::make_unique<VodGeneralWindow>(VodGeneralWindow::Parts { documents.file("v.txt") }); } },
        { "scheduler", [] { return std::make_unique<SchedulerDialog>(); } },
        { "parental settings", [this] { return std::make_unique<ParentalSettingsWindow>(parental); } },
        { "parental prompt", [&] { return std::make_unique<ParentalPrompt>(parental, parentalSettings); } },
        { "network selector", [] { return std::make_unique<NetworkSelector>(); } },
        { "language selector", [this] { return std::make_unique<LanguageSelector>(catalogue); } },
        { "comment window, widened for a report",
            [] {
                auto window = std::make_unique<CommentWindow>();
                // The report link is clicked before the check, so the controls it reveals are
                // walked too.
                window->findChild<QAbstractButton *>(QStringLiteral("reportLink"))->click();
                return window;
            } },
        { "call history", [&] { return std::make_unique<CallHistoryWindow>(history); } },
        { "phonebook", [&] { return std::make_unique<PhonebookWindow>(book); } },
        { "registration",
            [this] { return std::make_unique<RegistrationWindow>(session, networks, channel); } },
        { "sign-up", [this] { return std::make_unique<SignupWindow>(session, networks, channel); } },
        { "password admin", [this] { return std::make_unique<PasswordAdminWindow>(session, channel); } },
        { "privacy policy", [] { return std::make_unique<PrivacyPolicyWindow>(); } },
        { "subscriptions", [&] { return std::make_unique<SubscriptionsWindow>(subscriptions); } },
        { "subscription centre",
            [this] {
                return std::make_unique<SubscriptionCentreWindow>([this] {
                    return std::make_unique<SubscriptionCentre>(channel, session.serverBaseAddress, session.user);
                });
            } },
        { "new ad", [] { return std::make_unique<NewAdWindow>(); } },
        { "go live", [] { return std::make_unique<GoLiveWindow>(); } },
        { "servers monitor",
            [&] {
                return std::make_unique<ServersMonitorWindow>(
                    ServersMonitorWindow::Parts { monitor, {}, {}, {}, {}, {}, {}, {}, {}, {} });
            } },
        { "mobile streams", [] { return std::make_unique<MobileStreamsWindow>(nullptr); } },
        { "reporting center",
            [] { return std::make_unique<ReportingCenterWindow>(ReportingCenterWindow::Parts {}); } },
        { "excel reports",
            [&] {
                return std::make_unique<ExcelReportWindow>(
                    ExcelReportWindow::Parts { excel, [] { return QString(); }, QString(), nullptr });
            } },
        { "EDU administration",
            [&] { return std::make_unique<EduAdminWindow>(EduAdminWindow::Parts { eduUsers, QString(), nullptr }); } },
        { "STB link", [&] { return std::make_unique<StbLinkWindow>(stbLink); } },
        { "test authoring", [] { return std::make_unique<AuthoringWindow>(); } },
        { "question editor", [&] { return std::make_unique<QuestionEditorWindow>(draft); } },
        { "page editor", [&] { return std::make_unique<PageEditorWindow>(draft); } },
        { "tests", [] { return std::make_unique<EduListWindow>(); } },
        { "question",
            [] {
                auto window = std::make_unique<EduQuestionWindow>(nullptr);
                // Filled with a question and answers so that the window has content while it is
                // checked.
                window->showQuestion(QStringLiteral("Question 1 of 2"), QStringLiteral("2+2?"),
                    { QStringLiteral("3"), QStringLiteral("4"), QString(), QStringLiteral("5") });
                return window;
            } },
        { "catalogue page",
            [] {
                auto window = std::make_unique<EduSlideWindow>(nullptr);
                window->showPage(QStringLiteral("Atlas"), QStringLiteral("A big atlas"), true, QStringLiteral("7"));
                return window;
            } },
        { "preface", [] { return std::make_unique<EduPrefaceWindow>(); } },
        { "invitation",
            [this] {
                auto window = std::make_unique<InvitationWindow>(session, channel);
                window->prepare(QStringLiteral("email"), QStringLiteral("Ana"), QString(),
                    QStringLiteral("ana@example.org"));
                return window;
            } },
    };
    for (const auto &[name, make] : windows) {
        // SCOPED_TRACE adds the window's name to any failure in this turn.
        SCOPED_TRACE(name);
        const std::unique_ptr<QWidget> window = make();
        // Shown before the walk, which ignores invisible widgets.
        window->show();
        const QStringList unnamed = unnamedControls(window.get());
        EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(u'\n').toStdString();
    }
}
