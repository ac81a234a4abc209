// Accounts over the command channel: registration in both forms and modes,
// the profile answers, account data by e-mail, the password change, and a
// request log without personal data.
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace devtest;

namespace {

// One command sent to the server and the exact answer expected for it.
struct Case {
    std::string command;
    std::string answer;
};

class Accounts : public ::testing::Test {
protected:
    // Cases run in order and all of them run, since EXPECT_EQ does not stop the test; order
    // matters, because earlier commands change server state, e.g. a name refused once is accepted
    // on the next try.
    void expectAll(const std::vector<Case> &cases)
    {
        for (const Case &c : cases)
            EXPECT_EQ(server.ask(c.command), c.answer) << "command: " << c.command;
    }
    // The ordinary form: the twelve fields, each followed by "^", then a blank.
    static std::string ordinary(const std::string &code, const std::string &user, const std::string &email,
        const std::string &password, const std::string &town = "Cluj-Napoca")
    {
        // The command code is joined straight to the user name, e.g. ordinary("newua", "newbie",
        // ...) begins "newuanewbie^". The twelve fields are user, e-mail, password, seven fixed
        // profile values with the town among them, and the trailing " " after the last "^".
        return code + user + "^" + email + "^" + password + "^optional^Romania^Cluj^" + town
            + "^14_3_1985^graduated college^500 - 999 EUR^Female^kestrel.example^ ";
    }
    // The education form: sixteen fields.
    static std::string education(const std::string &code, const std::string &user, const std::string &email,
        const std::string &password)
    {
        // Sixteen fields: user, e-mail, password, then thirteen fixed values with the last "^"
        // followed by a space.
        return code + user + "^" + email + "^" + password
            + "^Ionescu^Mihai^Romania^Iasi^5_11_1979^Masculin^Iasi^Teacher^Colegiul National Iasi^NA "
              "NA^0^-1^NA^ ";
    }

    // dir is declared before server, so the server is built after the folder exists and destroyed
    // before the folder is removed.
    TempDir dir;
    RunningServer server { dir.path() };
};

} // namespace

TEST_F(Accounts, RegistrationRefusesOrCreatesAnAccountThatSignsIn)
{
    expectAll({
        { ordinary("newua", "new user", "a@example.com", "pw"), "Please use only letters and digits..." },
        { ordinary("newua", "new_user", "a@example.com", "pw"), "Please use only letters and digits..." },
        { ordinary("newua", "taken", "a@example.com", "pw"),
            "This username is already present in the database..." },
        { ordinary("newua", "TAKEN", "a@example.com", "pw"),
            "This username is already present in the database..." },
        { ordinary("newua", "newbie", "a.example.com", "pw"), "Incorrect e-mail address..." },
        { ordinary("newua", "newbie", "a@example", "pw"), "Incorrect e-mail address..." },
        { ordinary("newua", "newbie", "Taken@Example.com", "pw"),
            "This e-mail address is already present in the database..." },
        { ordinary("newua", "newbie", "a@example.com", ""), "incorrect password..." },
        { ordinary("newua", "newbie", "a@example.com", "p_w"), "incorrect password..." },
        { "newuanewbie^a@example.com^pw^ ", "invalid request..." },
        // The partner network takes some names: once, or always.
        { ordinary("newua", "partnerAnna", "anna@example.com", "pw"),
            "Due to maintenance, please use the partner network..." },
        { ordinary("newua", "partnerAnna", "anna@example.com", "pw"), "ok" },
        { ordinary("newua", "partnerdown1", "down@example.com", "pw"),
            "Due to maintenance, please use the partner network..." },
        { ordinary("newua", "partnerdown1", "down@example.com", "pw"),
            "Due to maintenance, please use the partner network..." },
        { ordinary("newua", "newbie", "newbie@example.com", "s3cret"), "ok" },
        { ordinary("newua", "newbie", "other@example.com", "s3cret"),
            "This username is already present in the database..." },
        { education("nerd", "teacher1", "teacher1@example.com", ""), "Password is incorrect..." },
        { education("nerd", "teacher1", "teacher1@example.com", "t"), "ok" },
    });
    // A new account signs in at once; the service's welcome is in the outbox.
    // (The balance, and the channels it does not cover after a ",".)
    EXPECT_EQ(server.ask("crdsnewbie|s3cret").substr(0, 3), "10,");
    // Only the first three characters are compared, so whatever follows the comma is not checked.
    EXPECT_EQ(server.ask("crdsteacher1|t").substr(0, 3), "10,");
    const std::string outbox = get(server.port(), "/__admin/outbox").body;
    // The welcome mail is found through the tab-separated recipient and subject; the password
    // itself must not appear anywhere in the outbox.
    EXPECT_NE(outbox.find("\tnewbie@example.com\tYour Kestrel TV account\t"), std::string::npos) << outbox;
    EXPECT_EQ(outbox.find("s3cret"), std::string::npos) << outbox;
}

TEST_F(Accounts, ProfilesAnswerInTheirOwnOrderAndEditsNeedThePassword)
{
    // The profile is read, then refused with a wrong password or an unknown name, then edited
    // through "newue" with demo's password, so the later "upprdemo" answer shows the new town and
    // fields. The same holds for "ner2" and "upp2pupil".
    expectAll({
        // The ordinary profile answers gender before studies and income.
        { "upprdemo|demo",
            "demo@example.com^0740123456^Romania^Cluj^Cluj-Napoca^14_3_1985^Male^graduated college^"
            "1000 - 1999 EUR^a friend" },
        { "upp2pupil|pupil",
            "pupil@example.com^Popescu^Ana^Romania^Cluj^2_9_2008^Feminin^Cluj-Napoca^Student^"
            "Colegiul National George Cosbuc^10 B^0^0^NA" },
        { "upprdemo|wrong", "Incorrect password..." },
        { "upprnobody|x", "This username is not present in the database..." },
        { "upp2demo|demo", "profile not available..." },
        { ordinary("newue", "demo", "demo@example.com", "wrong"), "incorrect password..." },
        { ordinary("newue", "demo", "taken@example.com", "demo"),
            "This e-mail address is already present in the database..." },
        { ordinary("newue", "demo", "demo@example.com", "demo", "Turda"), "ok" },
        { "upprdemo|demo",
            "demo@example.com^optional^Romania^Cluj^Turda^14_3_1985^Female^graduated college^500 - 999 EUR^"
            "kestrel.example" },
        { education("ner2", "pupil", "pupil@example.com", "wrong"), "Password is incorrect..." },
        { education("ner2", "pupil", "pupil@example.com", "pupil"), "ok" },
        { "upp2pupil|pupil",
            "pupil@example.com^Ionescu^Mihai^Romania^Iasi^5_11_1979^Masculin^Iasi^Teacher^Colegiul National "
            "Iasi^"
            "NA NA^0^-1^NA" },
    });
}

TEST_F(Accounts, PasswordChangeAndAccountDataByEmail)
{
    expectAll({
        { "chpanobody_a_b", "The username is not in the database..." },
        { "chpademo_wrong_new", "The previous password is incorrect..." },
        { "chpademo_demo_", "The new password is not valid..." },
        { "chpademo_demo_a^b", "The new password is not valid..." },
        { "chpademo_demo_fresh1", "The password was successfully changed!" },
        { "crdsdemo|demo", "denied..." },
        { "crdsdemo|fresh1", "100" },
        { "recvdemo@example.com",
            "A message containing the account data was sent to your e-mail address..." },
        { "recvDEMO@example.com",
            "A message containing the account data was sent to your e-mail address..." },
        { "recvnobody@example.com", "The e-mail address is not in the database..." },
        { "recvnot-an-address", "An error occured while sending the message to your e-mail account..." },
    });
    const std::string outbox = get(server.port(), "/__admin/outbox").body;
    // The data mail goes to the address as typed, in upper case, and names the user.
    EXPECT_NE(
        outbox.find("\tDEMO@example.com\tYour Kestrel TV account data\tUser name: demo"), std::string::npos)
        << outbox;
    // The account-data mail must not carry the new password.
    EXPECT_EQ(outbox.find("fresh1"), std::string::npos) << outbox;
}

TEST_F(Accounts, SchoolsOfACountyOneALine)
{
    // Each school ends with CRLF, the last one too; a county with no schools answers "none\r\n".
    expectAll({
        { "schoCluj",
            "Colegiul National George Cosbuc\r\nLiceul Teoretic Avram Iancu\r\nScoala Gimnaziala Ion "
            "Creanga\r\n" },
        { "schoBucuresti - S1", "Colegiul National Aurel Vlaicu\r\nLiceul Teoretic Ion Neculce\r\n" },
        { "schoAlba", "none\r\n" },
    });
}

TEST_F(Accounts, TheRequestLogKeepsNoPersonalData)
{
    // Four commands that carry personal data; the log must show only each command code and its
    // field count, e.g. "chpademo_demo_fresh1" as "chpa (3 fields)".
    server.ask(ordinary("newua", "newbie", "newbie@example.com", "s3cret"));
    server.ask("upprdemo|demo");
    server.ask("chpademo_demo_fresh1");
    server.ask("recvdemo@example.com");
    const std::string log = get(server.port(), "/__admin/requests").body;
    for (const char *line : { "newua (12 fields)", "uppr (2 fields)", "chpa (3 fields)", "recv (1 field)" })
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    // Each of these strings was part of a command above or of an answer to one, so none of them
    // may reach the log.
    for (const char *secret : { "s3cret", "newbie@", "fresh1", "demo@example.com", "Cluj" })
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << "\n" << log;
}
