/*
 * Builds the objects behind the phone page: a session, a command channel over a fake HTTP server,
 * a SIP phone with a fake engine, the call history and the window surface. The page's key and dial
 * signals are wired to PhoneController. The test then checks that a dial whose price check fails
 * leaves the main window shown and writes no history. It also checks that a credits answer
 * containing tags is shown as literal text in a read-only box.
 */
#include "phone/PhonePage.h"

#include "account/ParentalControl.h"
#include "app/AppState.h"
#include "app/CredentialStore.h"
#include "app/LoginWindow.h"
#include "app/NetworkSelector.h"
#include "app/NetworkTables.h"
#include "app/StatusWindow.h"
#include "phone/CallHistory.h"
#include "phone/PhoneController.h"
#include "phone/PhoneWindowSurface.h"
#include "phone/SipPhone.h"
#include "protocol/CommandChannel.h"
#include "protocol/SessionController.h"
#include "protocol/SessionState.h"
#include "support/FakeSipEngine.h"
#include "support/TempDir.h"
#include "tv/MainWindow.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {
// A central server that answers "crds" only: every other request fails.
class CreditsOnlyServer : public HttpTransport {
public:
    // Only URLs containing /crds get a 200 with a tagged body; every other request fails.
    HttpResult get(const QByteArray &url) override
    {
        if (url.contains("/crds"))
            return { true, 200, "<i>41</i>", {} };
        return { false, 0, {}, QStringLiteral("refused") };
    }
};
} // namespace

TEST(PhonePage, AFailedPriceCheckLeavesTheMainWindowAndServerTextsStayLetters)
{
    TempDir dir;
    AppState state;
    state.dataFolder = dir.path();
    SessionState session;
    session.serverBaseAddress = QStringLiteral("http://127.0.0.1:9");
    NetworkTables networks;
    CreditsOnlyServer server;
    CommandChannel channel(server);
    CredentialStore credentials(nullptr);
    ParentalControl parental;
    LoginWindow login(session);
    MainWindow main(state);
    StatusWindow status(&login);
    NetworkSelector selector;
    SessionController sessionController({ state, session, networks, channel, credentials, parental, login,
        main, status, selector, nullptr, nullptr });
    // The engine factory ignores its error-text argument and always yields a fake engine.
    SipPhone phone([](QString *) { return std::unique_ptr<SipEngine>(std::make_unique<FakeEngine>()); });
    CallHistory history(dir.file(QStringLiteral("history.txt")));
    PhonePage &page = *main.phonePage();
    PhoneWindowSurface surface({ page, main, sessionController, status, dir.path(), {}, nullptr });
    PhoneController controller({ session, channel, phone, history, surface, dir.path() });
    QObject::connect(&page, &PhonePage::keyClicked, &controller, &PhoneController::keyPressed);
    QObject::connect(&page, &PhonePage::dialClicked, &controller, &PhoneController::dial);

    main.show();
    main.setCurrentPage(MainWindow::Phone);
    // Each character, including * and #, is clicked on its own keypad button, and the number
    // collects them in order.
    for (const QChar key : QStringLiteral("0040*#"))
        page.key(key)->click();
    EXPECT_EQ(page.number(), QStringLiteral("0040*#"));

    page.numberBox()->setFocus();
    // The other requests fail, so no call is placed: the main window stays and no history line is
    // written.
    page.dialButton()->click();
    EXPECT_TRUE(main.isVisible()) << "the user is left with a window";
    EXPECT_TRUE(history.lines().isEmpty());

    // The credits request matches /crds, so it succeeds.
    const std::optional<CreditsAnswer> credits = sessionController.requestCredits();
    ASSERT_TRUE(credits.has_value());
    surface.updateCredits(credits->balance);
    // The balance keeps its tags as characters.
    EXPECT_EQ(page.credits(), QStringLiteral("<i>41</i>"));
    EXPECT_TRUE(page.findChild<QLineEdit *>(QStringLiteral("credits"))->isReadOnly());
}
