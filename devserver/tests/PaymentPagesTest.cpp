// The stand-in PayPal and card-gateway pages: a page's button adds its
// credits once, and query values come back escaped or not at all.
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace devtest;

namespace {

// Each test gets a new folder and server; dir must stay above server so its path exists first.
class PaymentPages : public ::testing::Test {
protected:
    // The page's one-time payment token, "" when it offers none.
    static std::string tokenIn(const std::string &html)
    {
        // The token is taken as the 32 characters after the mark, without looking for the closing
        // quote, so callers check its size.
        const std::string mark = "name=\"token\" value=\"";
        const std::size_t at = html.find(mark);
        return at == std::string::npos ? std::string() : html.substr(at + mark.size(), 32);
    }
    // The button: the form posted as a browser posts it.
    Reply pay(const std::string &token)
    {
        // The value is sent without percent-encoding, so "<x>" reaches the server as written.
        const std::string body = "token=" + token;
        // Connection: close makes the server end the connection, so exchange gathers the whole
        // reply, waiting 5000 ms at most.
        const std::string raw = exchange(server.port(),
            "POST /demo-pay/confirm HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                + std::to_string(body.size()) + "\r\n\r\n" + body,
            5000);
        Reply r;
        // The status is read from character 9: "HTTP/1.1 409 Conflict" gives 409. Anything else
        // counts as no reply, with status 0.
        r.ok = raw.rfind("HTTP/1.1 ", 0) == 0;
        r.status = r.ok ? std::atoi(raw.c_str() + 9) : 0;
        r.body = raw.substr(std::min(raw.size(), raw.find("\r\n\r\n") + 4));
        return r;
    }

    TempDir dir;
    RunningServer server { dir.path() };
};

} // namespace

TEST_F(PaymentPages, ButtonAddsTheCreditsOnce)
{
    // os0 names the account to credit, here demo.
    const Reply paypal = get(server.port(),
        "/cgi-bin/webscr?hosted_button_id=KTVPP20&on0=Your%20Kestrel%20TV%20username&os0=demo&cmd=_s-xclick");
    ASSERT_EQ(paypal.status, 200);
    EXPECT_NE(paypal.body.find("<td id=\"credits\">550</td>"), std::string::npos);
    // The PayPal page offers no card form.
    EXPECT_EQ(paypal.body.find("card number"), std::string::npos);
    const std::string token = tokenIn(paypal.body);
    ASSERT_EQ(token.size(), 32u);
    EXPECT_EQ(server.ask("crdsdemo|demo"), "100"); // looking costs nothing

    const Reply paid = pay(token);
    EXPECT_EQ(paid.status, 200);
    EXPECT_NE(paid.body.find("550 credits were added to the account demo"), std::string::npos);
    // 100 before paying plus the 550 on the page gives 650.
    EXPECT_EQ(server.ask("crdsdemo|demo"), "650");
    // The same token a second time gets 409 and adds nothing.
    EXPECT_EQ(pay(token).status, 409);
    EXPECT_EQ(server.ask("crdsdemo|demo"), "650");

    // INFOKTV25 names the account; with LANG=ro the page text is in Romanian.
    const Reply card = get(
        server.port(), "/order/checkout.php?PRODS=KTV25&QTY=1&INFOKTV25=dayuser&LANG=ro&PAY_TYPE=CCVISAMC");
    ASSERT_EQ(card.status, 200);
    EXPECT_NE(card.body.find("Plateste 25 EUR"), std::string::npos);
    EXPECT_EQ(pay(tokenIn(card.body)).status, 200);
    // The answer is the new credits followed by a comma-separated list.
    EXPECT_EQ(server.ask("crdsdayuser|dayuser"), "720,Sport Plus,Cinema 1,Docu,XXX,Travel,");
    // A well-formed token the server never issued gets 404, and so does one that is not a token at
    // all.
    EXPECT_EQ(pay("0123456789abcdef0123456789abcdef").status, 404);
    EXPECT_EQ(pay("<x>").status, 404);
}

TEST_F(PaymentPages, BadQueriesAreRefusedAndEchoedEscaped)
{
    struct Case {
        std::string target;
        int status;
        std::string shown; // the echo as the page must show it, "" for none
    };
    // These cases cover markup echoed in os0 or in the button id, an unknown button, a missing
    // cmd, a quantity of 2, and an INFO field that does not match PRODS (echoed as an empty name).
    const Case cases[] = {
        { "/cgi-bin/webscr?hosted_button_id=KTVPP20&os0=%3Cscript%3Ealert(1)%3C/script%3E&cmd=_s-xclick", 404,
            "&quot;&lt;script&gt;alert(1)&lt;/script&gt;&quot;" },
        { "/cgi-bin/webscr?hosted_button_id=%3Cb%3E%22x&os0=demo&cmd=_s-xclick", 404,
            "&quot;&lt;b&gt;&quot;x&quot;" },
        { "/cgi-bin/webscr?hosted_button_id=NOPE&os0=demo&cmd=_s-xclick", 404, "&quot;NOPE&quot;" },
        { "/cgi-bin/webscr?hosted_button_id=KTVPP20&os0=demo", 400, "" },
        { "/order/checkout.php?PRODS=KTV25&QTY=2&INFOKTV25=demo", 400, "" },
        { "/order/checkout.php?PRODS=KTV25&QTY=1&INFOKTV10=demo", 404, "&quot;&quot;" },
        { "/order/checkout.php?PRODS=KTV25&QTY=1&INFOKTV25=o%27neil%26co", 404,
            "&quot;o&#39;neil&amp;co&quot;" },
    };
    // Whatever the status, no reply may carry raw markup from the query or a payment token.
    for (const Case &c : cases) {
        const Reply r = get(server.port(), c.target);
        EXPECT_EQ(r.status, c.status) << c.target;
        EXPECT_EQ(r.body.find("<script"), std::string::npos) << c.target;
        EXPECT_EQ(r.body.find("<b>"), std::string::npos) << c.target;
        EXPECT_EQ(tokenIn(r.body), "") << c.target;
        // The echo is checked only for the cases that show one.
        if (!c.shown.empty()) {
            EXPECT_NE(r.body.find(c.shown), std::string::npos) << c.target << "\n" << r.body;
        }
    }
    // None of them opened a payment.
    EXPECT_EQ(get(server.port(), "/__admin/payments").body, "");
}
