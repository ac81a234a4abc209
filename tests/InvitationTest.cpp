/*
 * Checks Invitation::send against a fake transport that records each decoded request and returns
 * one fixed answer, or fails when no answer is set. The first test maps each server answer to a
 * whole Outcome and checks the request text. The second checks the length limit of each kind,
 * which refuses before any request is sent, and the exact requests that the accepted sends
 * produce.
 */
#include "account/Invitation.h"

#include "protocol/CommandChannel.h"

#include <gtest/gtest.h>

namespace {

// Writes down the request as the server reads it and gives one answer (none: the request fails).
class InvitationServer : public HttpTransport {
public:
    QStringList requests;
    // Left empty, this makes every request fail with "refused".
    std::optional<QString> answer;

    // Decodes what follows the host, so a recorded request reads like
    // "invsdemo|pw|0040722123456|Hi!".
    HttpResult get(const QByteArray &url) override
    {
        requests.append(QString::fromUtf8(QByteArray::fromPercentEncoding(url.mid(url.indexOf('/', 7) + 1))));
        if (!answer)
            return { false, 0, {}, QStringLiteral("refused") };
        return { true, 200, answer->toUtf8(), {} };
    }
};

} // namespace

TEST(Invitation, EveryAnswerAndWhatTheWindowDoesWithIt)
{
    using O = Invitation::Outcome;
    // Every answer that arrives, a refusal included, is expected with the first field true; only
    // the failed request has it false. Matching is case-sensitive, so "OK" falls through to the
    // generic case and is shown as it came.
    const std::pair<const char *, O> cases[] = {
        { "ok",
            { true, "Your invitation has been sent! Thank you for helping us promote Kestrel TV!", false,
                true } },
        { "incorrect username...", { true, "incorrect username...", true, false } },
        { "incorrect password...", { true, "incorrect password...", true, false } },
        { "you already sent an invitation to this recipient...",
            { true, "You already sent an invitation to this recipient...", true, false } },
        { "incorrect phone number...",
            { true, "Incorrect (or not supported at this time) phone number...", true, false } },
        // Any other answer is shown as it came, and closes the window.
        { "invitations are paused <b>today</b>",
            { true, "invitations are paused <b>today</b>", false, true } },
        { "OK", { true, "OK", false, true } },
        { nullptr, { false, "communication error...", true, false } },
    };
    for (const auto &[answer, expected] : cases) {
        // Marks each case in failure output, with "(failed)" for the null answer.
        SCOPED_TRACE(answer ? answer : "(failed)");
        InvitationServer server;
        CommandChannel channel(server);
        if (answer)
            server.answer = QString::fromUtf8(answer);
        const O outcome = Invitation::send(channel, QStringLiteral("http://127.0.0.1:9"),
            Invitation::Kind::Sms, QStringLiteral("demo"), QStringLiteral("pw"),
            QStringLiteral("0040722123456"), QStringLiteral("Hi!"));
        EXPECT_EQ(outcome, expected);
        // The request is the same for every answer: "invs" for SMS, then user, password, recipient
        // and message joined by '|'.
        EXPECT_EQ(server.requests, QStringList { "invsdemo|pw|0040722123456|Hi!" });
    }
}

TEST(Invitation, TheLimitOfEachKindAndAnEmptyMessage)
{
    InvitationServer server;
    server.answer = QStringLiteral("ok");
    CommandChannel channel(server);
    auto send = [&](Invitation::Kind kind, const QString &recipient, const QString &message) {
        return Invitation::send(channel, QStringLiteral("http://127.0.0.1:9"), kind, QStringLiteral("demo"),
            QStringLiteral("pw"), recipient, message);
    };
    // SMS allows 60 characters and email allows 500, so 61 and 501 are the first lengths refused.
    const QString sixty(60, u'a');
    const QString sixtyOne = sixty + u'b';
    const QString fiveHundredOne(501, u'c');
    const Invitation::Outcome refused { false, Invitation::kTooLong, true, false };

    EXPECT_EQ(send(Invitation::Kind::Sms, QStringLiteral("0040722"), sixtyOne), refused);
    EXPECT_EQ(send(Invitation::Kind::Email, QStringLiteral("ana@example.org"), fiveHundredOne), refused);
    // Both refusals happen before the channel is used.
    EXPECT_TRUE(server.requests.isEmpty());

    EXPECT_TRUE(send(Invitation::Kind::Sms, QStringLiteral("0040722"), sixty).sent);
    EXPECT_TRUE(send(Invitation::Kind::Email, QStringLiteral("ana@example.org"), sixtyOne).sent);
    EXPECT_TRUE(send(Invitation::Kind::Email, QStringLiteral("ana@example.org"), QString(500, u'c')).sent);
    EXPECT_TRUE(send(Invitation::Kind::Sms, QStringLiteral("0040722"), QString()).sent);
    // An empty message goes out as a single space, as the last request shows.
    EXPECT_EQ(server.requests,
        (QStringList { "invsdemo|pw|0040722|" + sixty, "invedemo|pw|ana@example.org|" + sixtyOne,
            "invedemo|pw|ana@example.org|" + QString(500, u'c'), "invsdemo|pw|0040722| " }));
    // maskedText shows only the command code and the number of fields, not their values.
    EXPECT_EQ(Invitation::request(Invitation::Kind::Email, QStringLiteral("demo"), QStringLiteral("pw"),
                  QStringLiteral("ana@example.org"), QStringLiteral("Hi"))
                  .maskedText(),
        QStringLiteral("inve (4 fields)"));
}
