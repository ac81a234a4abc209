/*
 * Tests the account subscription code. This covers the parsers for the server's caret- and
 * bar-separated answers, the price and charge arithmetic, request texts and their masked log
 * forms, payment addresses and payment instructions. It also covers two flows that talk to a fake
 * HTTP server: SubscriptionsController and SubscriptionCentre. FakeServer answers any request
 * whose decoded path starts with a registered command code, and it records each path. The flow
 * tests can therefore check what was sent and in what order, and how answers and failures become
 * messages, balances and session state. Pauses are recorded rather than slept.
 */
#include "account/PaymentAddress.h"
#include "account/PaymentInstructions.h"
#include "account/SubscriptionAnswers.h"
#include "account/SubscriptionCentre.h"
#include "account/SubscriptionPrices.h"
#include "account/SubscriptionRequests.h"
#include "account/SubscriptionsController.h"
#include "app/DiagnosticLog.h"
#include "protocol/CommandChannel.h"
#include "protocol/ServerAddress.h"
#include "protocol/SessionState.h"
#include "support/TempDir.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {
// Builds a QString from UTF-8, so non-ASCII test bytes keep their encoding.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Four space-separated discounts go to disc1 to disc4 and the last argument goes to disc5. A
// missing discount reads as an empty string because QStringList::value returns one past the end.
SubscriptionPackage package(const char *name, const char *credits, const char *discounts, const char *day)
{
    // discounts: "d1 d2 d3 d4"
    const QStringList d = s(discounts).split(u' ');
    SubscriptionPackage p;
    p.name = s(name);
    p.credits = s(credits);
    p.disc1 = d.value(0);
    p.disc2 = d.value(1);
    p.disc3 = d.value(2);
    p.disc4 = d.value(3);
    p.disc5 = s(day);
    return p;
}
} // namespace

// An answer holds, in this order: the balance, a subscription count, that many subscription texts,
// a package count, and that many package records, each field ending in ^. Empty or unrecognised
// answers report no account and an empty balance.
TEST(SubscriptionAnswers, SetUpAnswers)
{
    const struct {
        const char *answer;
        bool found;
        const char *balance;
        QStringList subscriptions;
        QStringList packages;
    } rows[] = {
        // balance 0, no subscriptions, no packages
        { "0^0^0^", true, "0", {}, {} },
        { "", false, "", {}, {} },
        { "incorrect username...", false, "", {}, {} },
        { "120^2^Sport until 1.1.2027^Cinema until "
          "3.1.2027^2^Sport|A,B|10|1|2|4|8|2|r1^Movies|C|20|0|5|10|20|3|r2^",
            true, "120", { "Sport until 1.1.2027", "Cinema until 3.1.2027" }, { "Sport", "Movies" } },
        // counts larger than what follows take what there is; a count that is not a number is none
        { "5^3^one^", true, "5", { "one" }, {} },
        { "5^x^1^P|c|1|0|0|0|0|1|r^", true, "5", {}, { "P" } },
        { "7^0^1^Last|c|1|0|0|0|0|1|no end", true, "7", {}, { "Last" } },
    };
    // In the last rows, an x count reads as zero, so the next field is taken as the package count.
    // A final record without a closing ^ is still taken.
    for (const auto &row : rows) {
        const SubscriptionSetup setup = SubscriptionSetup::parse(s(row.answer));
        SCOPED_TRACE(row.answer);
        EXPECT_EQ(setup.accountFound, row.found);
        EXPECT_EQ(setup.balance, s(row.balance));
        EXPECT_EQ(setup.subscriptions, row.subscriptions);
        QStringList names;
        for (const SubscriptionPackage &p : setup.packages)
            names.append(p.name);
        EXPECT_EQ(names, row.packages);
    }
}

// A package record splits at | into name, channels, credits, five discounts and a reference. The
// reference takes everything after the eighth bar, bars included.
TEST(SubscriptionAnswers, PackageRecordsAndPaymentOptions)
{
    const struct {
        const char *record;
        QStringList fields; // name .. disc5, reference
    } records[] = {
        { "Sport|A,B|10|1|2|4|8|2|ref text", { "Sport", "A,B", "10", "1", "2", "4", "8", "2", "ref text" } },
        // the reference keeps its "|"
        { "S|c|1|2|3|4|5|6|ref|more", { "S", "c", "1", "2", "3", "4", "5", "6", "ref|more" } },
        // a missing "|" leaves the field empty and the rest moves on unchanged
        { "Short|chan", { "Short", "", "", "", "", "", "", "", "chan" } },
        { "", { "", "", "", "", "", "", "", "", "" } },
    };
    // The Short|chan row shows that with a single bar, the text after it lands in the reference
    // and every field between stays empty.
    for (const auto &row : records) {
        const SubscriptionPackage p = SubscriptionPackage::parse(s(row.record));
        EXPECT_EQ((QStringList { p.name, p.channels, p.credits, p.disc1, p.disc2, p.disc3, p.disc4, p.disc5,
                      p.reference }),
            row.fields)
            << row.record;
    }

    // Each option ends with |, and inside it ^ separates the name, credits and an optional code,
    // so a missing part is empty. Text after the last | is dropped, as the tail row shows, and an
    // answer with no bar yields no options.
    const struct {
        const char *answer;
        QStringList names, credits, codes;
    } options[] = {
        { "3 EUR^30|5 EUR^50|", { "3 EUR", "5 EUR" }, { "30", "50" }, { "", "" } },
        { "10 EUR^100^HB7K2LQ9|20 EUR^220^HB8|", { "10 EUR", "20 EUR" }, { "100", "220" },
            { "HB7K2LQ9", "HB8" } },
        { "", {}, {}, {} },
        { "no entry without a bar", {}, {}, {} },
        { "A^1^P1|tail^2", { "A" }, { "1" }, { "P1" } },
        { "lonely|", { "lonely" }, { "" }, { "" } },
    };
    for (const auto &row : options) {
        QStringList names, credits, codes;
        for (const PaymentOption &o : PaymentOptions::parse(s(row.answer))) {
            names.append(o.name);
            credits.append(o.credits);
            codes.append(o.code);
        }
        EXPECT_EQ(names, row.names) << row.answer;
        EXPECT_EQ(credits, row.credits) << row.answer;
        EXPECT_EQ(codes, row.codes) << row.answer;
    }

    // An allowance must be a non-negative whole number, and a trailing line break is accepted. A
    // negative number, a word, an empty string or a number followed by text gives nullopt.
    EXPECT_EQ(PackageAllowance::parse(s("12")), 12);
    EXPECT_EQ(PackageAllowance::parse(s("0\r\n")), 0);
    for (const char *bad : { "", "twelve", "-1", "3 channels" })
        EXPECT_EQ(PackageAllowance::parse(s(bad)), std::nullopt) << bad;
    // The list splits on both CRLF and LF and drops empty lines.
    EXPECT_EQ(CentreChannels::parse(s("Sport\r\nNews\n\nKids")), (QStringList { "Sport", "News", "Kids" }));
}

// The period picks a credit multiple and a discount field: one month is credits×1 less disc1,
// three months ×3 less disc2, six months ×6 less disc3, and a year ×12 less disc4. One day is
// disc5 times the day count, with no discount. For example, A for six months is 10×6 = 60, less
// disc3 of 4, giving 56; A and B for three days is (2+5)×3 = 21.
TEST(SubscriptionPrices, ValueDiscountAndTotal)
{
    const QVector<SubscriptionPackage> packages = {
        package("A", "10", "1 2 4 8", "2"),
        package("B", "15", "0 3 5 9", "5"),
        package("Twice", "1", "0 0 0 0", "1"),
        package("Twice", "2", "1 1 1 1", "1"),
        package("Bad", "ten", "0 0 0 0", "x"),
    };
    const struct {
        QStringList selection;
        int period;
        int days;
        const char *value, *discount, *total;
    } rows[] = {
        { { "A" }, SubscriptionPrices::SixMonths, 1, "60", "4", "56" },
        { { "A", "B" }, SubscriptionPrices::OneDay, 3, "21", "0", "21" },
        { { "A" }, SubscriptionPrices::OneMonth, 1, "10", "1", "9" },
        { { "A", "B" }, SubscriptionPrices::ThreeMonths, 1, "75", "5", "70" },
        { { "B" }, SubscriptionPrices::OneYear, 1, "180", "9", "171" },
        // every record with the name contributes
        { { "Twice" }, SubscriptionPrices::OneMonth, 1, "3", "1", "2" },
        { { "A" }, SubscriptionPrices::OneDay, 365, "730", "0", "730" },
        // empty while the period is unset or nothing is chosen, or a price is not a number
        { { "A" }, -1, 1, "", "", "" },
        { {}, SubscriptionPrices::OneMonth, 1, "", "", "" },
        { { "A", "Bad" }, SubscriptionPrices::OneMonth, 1, "", "", "" },
        { { "Bad" }, SubscriptionPrices::OneDay, 2, "", "", "" },
        // a name no package has costs nothing
        { { "Gone" }, SubscriptionPrices::OneMonth, 1, "0", "0", "0" },
    };
    for (const auto &row : rows) {
        // Both packages named Twice add up: credits 1+2 = 3 for a month, discount 0+1 = 1, total
        // 2.
        const auto prices = SubscriptionPrices::compute(packages, row.selection, row.period, row.days);
        const QString trace = row.selection.join(u',') + QStringLiteral(" period %1").arg(row.period);
        EXPECT_EQ(prices.value, s(row.value)) << trace.toStdString();
        EXPECT_EQ(prices.discount, s(row.discount)) << trace.toStdString();
        EXPECT_EQ(prices.total, s(row.total)) << trace.toStdString();
    }
}

// When the balance covers the total, clear is set. Otherwise required is the shortfall, and option
// is the index of the first option whose credits reach it, or -1. For example, balance 50 and
// total 56 need 6; the options give 5, 10 and 12, so the answer is index 1. A balance or total
// that is not a number gives nullopt.
TEST(SubscriptionPrices, ChargeSuggestions)
{
    const QVector<PaymentOption> options
        = { { s("3 EUR"), s("5"), {} }, { s("5 EUR"), s("10"), {} }, { s("6 EUR"), s("12"), {} } };
    const struct {
        const char *balance, *total;
        bool computed, clear;
        const char *required;
        int option;
    } rows[] = {
        { "50", "56", true, false, "6", 1 }, // the first option worth at least 6
        { "50", "55", true, false, "5", 0 },
        { "56", "56", true, true, "", -1 }, // the balance covers it
        { "0", "100", true, false, "100", -1 }, // no option is enough
        { "n/a temporarily", "56", false, false, "", -1 },
        { "50", "", false, false, "", -1 },
    };
    for (const auto &row : rows) {
        const auto suggestion = SubscriptionPrices::suggest(s(row.balance), s(row.total), options);
        SCOPED_TRACE(std::string(row.balance) + " / " + row.total);
        ASSERT_EQ(suggestion.has_value(), row.computed);
        if (!suggestion)
            continue;
        EXPECT_EQ(suggestion->clear, row.clear);
        EXPECT_EQ(suggestion->required, s(row.required));
        EXPECT_EQ(suggestion->option, row.option);
    }
    // remaining subtracts the total from the balance, 10 − 6 = 4, and is empty when either one is
    // not a number.
    EXPECT_EQ(SubscriptionPrices::remaining(s("10"), s("6")), s("4"));
    EXPECT_EQ(SubscriptionPrices::remaining(s(""), s("6")), QString());
    EXPECT_EQ(SubscriptionPrices::remaining(s("10"), s("six")), QString());
}

// Each request is a four-letter command code followed directly by its fields. The masked form
// replaces the password with *** so the text can be logged.
TEST(SubscriptionRequests, FieldByField)
{
    const SubscriptionRequests::Account ann { s("ann"), s("p w") };
    const struct {
        Command command;
        const char *text;
        const char *masked;
    } rows[] = {
        { SubscriptionRequests::subs(ann), "subsann|p w", "subsann|***" },
        { SubscriptionRequests::credits(ann), "crdsann|p w", "crdsann|***" },
        { SubscriptionRequests::recordingRight(ann), "recaann|p w", "recaann|***" },
        // every space of the whole request becomes "~", the password's too
        { SubscriptionRequests::subscribe(
              ann, SubscriptionPrices::SixMonths, 1, { s("Sport Plus"), s("Kids") }),
            "sbacann^p~w^2^2^Sport~Plus^Kids^", "sbacann^***^2^2^Sport~Plus^Kids^" },
        { SubscriptionRequests::subscribe(ann, SubscriptionPrices::OneDay, 3, { s("Sport Plus") }),
            "sbacann^p~w^4^1^*3*Sport~Plus^", "sbacann^***^4^1^*3*Sport~Plus^" },
        // the code buys credits: logs show the code and the field count only
        { SubscriptionRequests::redeem(ann, s("K7Q2M-4XB9T")), "chrgann|p w|K7Q2M-4XB9T", "chrg (3 fields)" },
        { SubscriptionRequests::smsOptions(), "paymsms", "paymsms" },
        { SubscriptionRequests::paypalOptions(), "paympaypal", "paympaypal" },
        { SubscriptionRequests::cardOptions(), "paymgecad", "paymgecad" },
        { SubscriptionRequests::centreChannels(), "chls", "chls" },
        { SubscriptionRequests::allowance(s("zuser")), "packidzuser", "packidzuser" },
        { SubscriptionRequests::centreChoice(s("zuser"), { s("Sport"), s("Kids") }), "chadzuser^Sport,Kids,",
            "chadzuser^Sport,Kids," },
    };
    for (const auto &row : rows) {
        EXPECT_EQ(row.command.text(), s(row.text));
        EXPECT_EQ(row.command.maskedText(), s(row.masked));
    }
    // Port 91 of the central host, no "/" before the ":".
    EXPECT_EQ(
        SubscriptionRequests::allowance(s("zuser"))
            .url(ServerAddress::onPort(s("http://tv.zelcom.example"), SubscriptionRequests::kAllowancePort)),
        QByteArray("http://tv.zelcom.example:91/packidzuser"));

    // Whose account: a student's on the "sindor_" networks when one is named.
    const struct {
        const char *network, *student, *user, *password;
    } accounts[] = {
        { "sindor_edu", "pupil7", "pupil7", "shared" },
        { "sindor_edu", "", "teacher", "tpw" },
        { "sindor", "pupil7", "teacher", "tpw" },
        { "velmar", "pupil7", "teacher", "tpw" },
    };
    // account() uses the student with the shared password only on a network that starts with
    // sindor_ and only when a student is named. Plain sindor, without the underscore, falls back
    // to the own account.
    for (const auto &row : accounts) {
        const auto a = SubscriptionRequests::account(
            s(row.network), s(row.student), s("teacher"), s("tpw"), s("shared"));
        EXPECT_EQ(a.user, s(row.user)) << row.network << " " << row.student;
        EXPECT_EQ(a.password, s(row.password)) << row.network << " " << row.student;
    }
}

// Both builders percent-encode every value, so & and = in the user name stay inside os0. The card
// address names its INFO parameter after the product code and picks LANG from the flag.
TEST(PaymentAddress, EncodesEveryValueAndRefusesStrangeCodes)
{
    const QString paypal = s("https://paypal.payments.example.com");
    const QString card = s("http://127.0.0.1:18080/pay/");
    EXPECT_EQ(PaymentAddress::paypal(paypal, s("HB7K2LQ9"), s("ann smith&cmd=x")).url.toEncoded(),
        QByteArray("https://paypal.payments.example.com/cgi-bin/webscr?hosted_button_id=HB7K2LQ9"
                   "&on0=Your%20Kestrel%20TV%20username&os0=ann%20smith%26cmd%3Dx&cmd=_s-xclick"));
    EXPECT_EQ(PaymentAddress::card(card, s("P_100-a"), s("ion#1"), true).url.toEncoded(),
        QByteArray("http://127.0.0.1:18080/pay/order/checkout.php?PRODS=P_100-a&QTY=1&INFOP_100-a=ion%231"
                   "&LANG=ro&PAY_TYPE=CCVISAMC"));
    EXPECT_EQ(PaymentAddress::card(card, s("7"), s("\xC8\x99tefan"), false).url.toEncoded(),
        QByteArray("http://127.0.0.1:18080/pay/order/checkout.php?PRODS=7&QTY=1&INFO7=%C8%99tefan"
                   "&LANG=en&PAY_TYPE=CCVISAMC"));

    // The refused codes include an empty code, ones with &, /, a space, ? or non-ASCII bytes, two
    // dots, and a 65-character code. The accepted codes in this test use only letters, digits, _
    // and -.
    for (const char *code : { "", "HB7&cmd=_x", "a/b", "a b", "x?y", "\xC8\x99", "..",
             "0123456789012345678901234567890123456789012345678901234567890123X" }) {
        EXPECT_EQ(PaymentAddress::paypal(paypal, s(code), s("ann")).refusal, PaymentAddress::kBadOption)
            << code;
        EXPECT_FALSE(PaymentAddress::card(paypal, s(code), s("ann"), false).url.isValid()) << code;
    }
    // The base must be an absolute http or https address with a host and no query. Other schemes,
    // an empty host, a query or plain text give kBadBase and an invalid URL.
    for (const char *base : { "", "javascript:alert(1)", "file:///etc", "ftp://pay.example.com",
             "https://pay.example.com/?a=1", "https://", "not an address" }) {
        const auto result = PaymentAddress::paypal(s(base), s("HB7"), s("ann"));
        EXPECT_EQ(result.refusal, PaymentAddress::kBadBase) << base;
        EXPECT_FALSE(result.url.isValid()) << base;
    }
}

// The SMS text depends on the amount and the language flag. The number in step 1 differs between 5
// EUR and 3 EUR, and 7 EUR leaves step 1 out and starts at step 2.
TEST(PaymentInstructions, TheSmsNumberFollowsTheAmountAndTheLanguage)
{
    EXPECT_TRUE(
        PaymentInstructions::sms(s("5 EUR"), false)
            .startsWith(
                s("1) Send a SMS with the body \"KESTRELTV\" (without quotes) to 7442 - valid only "
                  "from Vodafone and Cosmote. For Orange send \"KESTRELTV\" (without quotes) to 7444\n\n"
                  "2) Input the code")));
    EXPECT_TRUE(
        PaymentInstructions::sms(s("3 EUR"), true)
            .startsWith(s("1) Trimiteti un SMS cu textul \"KESTRELTV\" (fara ghilimele) la 7444 - valabil "
                          "doar din reteaua Vodafone\n\n")));
    EXPECT_TRUE(PaymentInstructions::sms(s("7 EUR"), false).startsWith(s("2) Input the code")));
    EXPECT_TRUE(PaymentInstructions::paypal().startsWith(
        s("Press the \"Pay with PayPal\" button below to charge your account.\n\nNote that")));
}

namespace {
// Answers by command code and records every request (its path) in order.
class FakeServer : public HttpTransport {
public:
    QMap<QString, QString> answers; // code -> answer; a code without one fails
    QStringList sent;

    HttpResult get(const QByteArray &url) override
    {
        const QString path
            = QString::fromUtf8(QByteArray::fromPercentEncoding(url.mid(url.indexOf('/', 7) + 1)));
        sent.append(path);
        for (auto it = answers.constBegin(); it != answers.constEnd(); ++it) {
            if (path.startsWith(it.key()))
                return { true, 200, it.value().toUtf8(), {} };
        }
        return { false, 0, {}, QStringLiteral("refused") };
    }
};

class SubscriptionsControllerTest : public ::testing::Test {
protected:
    // The session's credentials and base address feed every request. The two callbacks collect
    // each channel list and balance the controller pushes, so tests can count the updates.
    SubscriptionsControllerTest()
    {
        session.user = s("ann");
        session.password = s("pw");
        session.serverBaseAddress = s("http://127.0.0.1:18080");
        controller.updateChannels = [this](const QString &list) { channels.append(list); };
        controller.updateCredits = [this](const QString &balance) { balances.append(balance); };
    }

    SessionState session;
    FakeServer server;
    // Built on server, so server must be declared before it.
    CommandChannel channel { server };
    QString network = s("velmar");
    QList<int> pauses;
    // The network lookup reads the fixture's network field at each call, so a test can switch
    // networks between calls. The shared password is fixed and each pause is recorded.
    SubscriptionsController controller { SubscriptionsController::Parts { session, channel,
        [this] { return network; }, [] { return s("shared"); }, [this](int ms) { pauses.append(ms); },
        true } };
    QStringList channels;
    QStringList balances;
};
} // namespace

// In every row, set-up sends subs first and then the option lists that network offers. The subs
// path is reduced to its code because it carries the user and password.
TEST_F(SubscriptionsControllerTest, SetUpAsksForThePaymentOptionsTheNetworkOffers)
{
    const struct {
        const char *network;
        QStringList sent;
    } rows[] = {
        { "velmar", { "subs", "paymsms", "paympaypal", "paymgecad" } },
        { "omnira", { "subs", "paympaypal", "paymgecad" } },
        { "sindor", { "subs", "paymgecad" } },
        { "dunmere", { "subs", "paymsms", "paympaypal" } },
        { "sindor_edu", { "subs" } },
    };
    server.answers = { { s("subs"), s("80^0^1^Sport|A|10|1|2|4|8|2|r^") }, { s("paymsms"), s("3 EUR^30|") },
        { s("paympaypal"), s("10 EUR^100^HB7|") }, { s("paymgecad"), s("10 EUR^100^P1|") } };
    for (const auto &row : rows) {
        network = s(row.network);
        server.sent.clear();
        const auto setup = controller.setup({});
        EXPECT_EQ(setup.failure.kind, SubscriptionsController::Message::None) << row.network;
        QStringList sent;
        for (const QString &path : server.sent)
            sent.append(path.startsWith(u"subs") ? s("subs") : path);
        EXPECT_EQ(sent, row.sent) << row.network;
        EXPECT_EQ(setup.answer.balance, s("80"));
        EXPECT_EQ(session.credits, s("80")); // the remembered balance
    }

    // A failed option list stops the set-up with the message.
    network = s("velmar");
    server.answers.remove(s("paympaypal"));
    server.sent.clear();
    auto setup = controller.setup({});
    EXPECT_EQ(setup.failure.text, s("communication error..."));
    EXPECT_EQ(server.sent.size(), 3);
    // An answer the parser does not take as an account reports an invalid username, while no
    // answer at all reports a communication error.
    server.answers[s("subs")] = s("incorrect username...");
    EXPECT_EQ(controller.setup({}).failure.text, s("Invalid username..."));
    server.answers.clear();
    EXPECT_EQ(controller.setup({}).failure.text, s("communication error..."));
}

// A successful subscribe sends sbac, then crds and reca, pausing 1000 ms before each follow-up.
// The crds answer gives the balance before its first comma, and the rest is the channel list.
TEST_F(SubscriptionsControllerTest, ASubscriptionRefreshesBalanceChannelsAndRecordingRight)
{
    server.answers = { { s("sbac"), s("You are now subscribed to Sport Plus for 6 months.") },
        { s("crds"), s("44,Cinema 1,Docu,") }, { s("reca"), s("ok") } };
    const auto out
        = controller.subscribe({}, { s("Sport Plus") }, SubscriptionPrices::SixMonths, 1, s("56"), s("100"));
    EXPECT_EQ(server.sent, (QStringList { "sbacann^pw^2^1^Sport~Plus^", "crdsann|pw", "recaann|pw" }));
    EXPECT_EQ(pauses, (QList<int> { 1000, 1000 }));
    // The balance after the purchase reaches every credit label.
    EXPECT_EQ(balances, (QStringList { "44" }));
    EXPECT_EQ(channels, (QStringList { "Cinema 1,Docu," }));
    EXPECT_TRUE(session.recordingAllowed);
    EXPECT_EQ(out.message.kind, SubscriptionsController::Message::Plain);
    EXPECT_EQ(out.message.text, s("You are now subscribed to Sport Plus for 6 months."));
    EXPECT_TRUE(out.close);
}

// With no sbac answer, the first request fails and nothing else is sent. The Info message leaves
// the dialog open and asks for no refresh.
TEST_F(SubscriptionsControllerTest, AFailedSubscriptionIsReportedAndNothingFollowsIt)
{
    server.answers = { { s("crds"), s("44") }, { s("reca"), s("ok") } };
    session.recordingAllowed = false;
    const auto out
        = controller.subscribe({}, { s("Sport") }, SubscriptionPrices::OneMonth, 1, s("9"), s("100"));
    EXPECT_EQ(server.sent.size(), 1);
    EXPECT_EQ(out.message.kind, SubscriptionsController::Message::Info);
    EXPECT_EQ(out.message.text, s("communication error..."));
    EXPECT_FALSE(out.close);
    EXPECT_FALSE(out.refresh);
    EXPECT_TRUE(balances.isEmpty());
    EXPECT_FALSE(session.recordingAllowed);
}

// An empty selection, a balance below the total on a sindor_ network, and an empty code are all
// refused before any request goes out.
TEST_F(SubscriptionsControllerTest, RefusalsBeforeAnythingIsSent)
{
    EXPECT_EQ(
        controller.subscribe({}, {}, 0, 1, s(""), s("5")).message.text, s("No subscriptions selected..."));
    // Only the "sindor_" networks check the balance themselves.
    network = s("sindor_edu");
    EXPECT_EQ(controller.subscribe(s("pupil7"), { s("A") }, 0, 1, s("56"), s("50")).message.text,
        s("You don't have sufficient credits..."));
    EXPECT_EQ(controller.redeem({}, {}).message.text, s("You didn't input the code..."));
    EXPECT_TRUE(server.sent.isEmpty());

    // A student's purchase goes out for the student and leaves the session's values alone.
    server.answers = { { s("sbac"), s("ok") }, { s("crds"), s("3,X,") }, { s("reca"), s("ok") } };
    // With a student named on sindor_edu, the requests carry the student and the shared password,
    // and a balance of 60 covers 56. The results only set refresh; they reach neither the
    // fixture's callbacks nor the session.
    const auto out = controller.subscribe(s("pupil7"), { s("A") }, 0, 1, s("56"), s("60"));
    EXPECT_EQ(
        server.sent, (QStringList { "sbacpupil7^shared^0^1^A^", "crdspupil7|shared", "recapupil7|shared" }));
    EXPECT_TRUE(out.refresh);
    EXPECT_TRUE(balances.isEmpty());
    EXPECT_TRUE(channels.isEmpty());
    EXPECT_FALSE(session.recordingAllowed);
}

// Three replies to chrg are tried. An invalid-code reply becomes a reworded Info message. A charge
// confirmation is shown as is and refreshes the balance through crds. A failed request becomes an
// Error. Afterwards the log file must hold only the masked chrg form, never the code or the
// server's reply.
TEST_F(SubscriptionsControllerTest, SmsCodesAreRedeemedAndNeverLogged)
{
    TempDir dir;
    ASSERT_TRUE(DiagnosticLog::open(dir.file(s("client.log"))));
    const struct {
        const char *answer; // nullptr: the request fails
        SubscriptionsController::Message::Kind kind;
        const char *message;
        QStringList balances;
    } rows[] = {
        { "invalid code...", SubscriptionsController::Message::Info,
            "The code you have entered is not valid. Please try again...", {} },
        { "Your account was charged with 50 credits.", SubscriptionsController::Message::Plain,
            "Your account was charged with 50 credits.", { "150" } },
        { nullptr, SubscriptionsController::Message::Error, "communication error...", {} },
    };
    for (const auto &row : rows) {
        server.answers = { { s("crds"), s("150,") } };
        if (row.answer)
            server.answers[s("chrg")] = s(row.answer);
        balances.clear();
        const auto out = controller.redeem({}, s("K7Q2M-4XB9T-R3LZ8"));
        EXPECT_EQ(out.message.kind, row.kind) << row.message;
        EXPECT_EQ(out.message.text, s(row.message));
        EXPECT_EQ(balances, row.balances) << row.message;
    }
    DiagnosticLog::close();
    const QByteArray log = dir.read(s("client.log"));
    EXPECT_TRUE(log.contains("chrg (3 fields)"));
    EXPECT_FALSE(log.contains("K7Q2M"));
    EXPECT_FALSE(log.contains("charged with 50"));
}

// open loads the channel list and the allowance, and available comes back sorted. choose refuses a
// channel once the allowance is reached, and giveBack returns a channel to available. submit
// requires exactly the allowance; it then sends chad with the names in the order chosen, each
// followed by a comma.
TEST(SubscriptionCentre, ExactlyTheAllowanceIsChosen)
{
    FakeServer server;
    CommandChannel channel { server };
    server.answers
        = { { s("chls"), s("Sport\r\nKids\r\nNews\r\n") }, { s("packid"), s("2") }, { s("chad"), s("ok") } };
    SubscriptionCentre centre(channel, s("http://127.0.0.1:18080"), s("zuser"));
    ASSERT_TRUE(centre.open());
    EXPECT_EQ(server.sent, (QStringList { "chls", "packidzuser" }));
    EXPECT_EQ(centre.available(), (QStringList { "Kids", "News", "Sport" }));
    EXPECT_EQ(centre.allowance(), 2);

    EXPECT_TRUE(centre.choose(s("Sport")));
    EXPECT_EQ(centre.submit().refusal, s("You need to select 2 channels..."));
    EXPECT_TRUE(centre.choose(s("Kids")));
    EXPECT_FALSE(centre.choose(s("News"))); // the allowance is reached
    EXPECT_TRUE(centre.giveBack(s("Sport")));
    EXPECT_EQ(centre.available(), (QStringList { "News", "Sport" }));
    EXPECT_EQ(centre.remaining(), 1);
    EXPECT_TRUE(centre.choose(s("News")));
    const auto submitted = centre.submit();
    EXPECT_TRUE(submitted.ok);
    EXPECT_EQ(server.sent.last(), s("chadzuser^Kids,News,"));

    // An allowance of 0 still opens but refuses to submit. A non-number, an empty answer, or a
    // failed packid or chls request makes open fail.
    server.answers[s("packid")] = s("0");
    ASSERT_TRUE(centre.open());
    EXPECT_EQ(centre.submit().refusal, s("Please check your subscription with Zelcom..."));
    for (const char *bad : { "none", "" }) {
        server.answers[s("packid")] = s(bad);
        EXPECT_FALSE(centre.open()) << bad;
    }
    server.answers.remove(s("packid"));
    EXPECT_FALSE(centre.open());
    server.answers.clear();
    EXPECT_FALSE(centre.open());
}
