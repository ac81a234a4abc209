// Each command's answer for the seeded accounts, as whole texts in the forms
// the client parses. Requests go over HTTP exactly as the client sends them.
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace devtest;

namespace {

// Every channel name, each followed by a comma, as the list answer begins before "@".
const std::string kAllChannels
    = "Kestrel News,Sport Plus,Music Box,Cinema 1,Kids,Docu,RO_Stiri,XXX,Weather,Travel,"
      "Radio Velmar,Retro TV,";
// Catalogue entries as "section_title", each ending in ";".
const std::string kCatalogue = "Movies_The Long Road;Movies_Night Train;Movies_Harbour Lights;"
                               "Documentaries_Deep Blue;Documentaries_Mountain Year;Kids_Paper Boats;"
                               "Adult_After Midnight;Adult_Velvet Room;";

struct Case {
    std::string command;
    std::string answer;
};

class CommandChannel : public ::testing::Test {
protected:
    // The cases run in order on one server, so subscriptions and plays made by earlier cases carry
    // over to later ones.
    void expectAll(const std::vector<Case> &cases)
    {
        for (const Case &c : cases)
            EXPECT_EQ(server.ask(c.command), c.answer) << "command: " << c.command;
    }
    std::string live(const std::string &slug) const
    {
        return "mms://127.0.0.1:" + std::to_string(server.streamPort()) + "/live/" + slug;
    }
    std::string rerun(const std::string &slug, int part) const
    {
        // For example, rerun("kestrel-news", 3) gives ".../rerun/kestrel-news_3.asf" on the stream
        // port.
        return "mms://127.0.0.1:" + std::to_string(server.streamPort()) + "/rerun/" + slug + "_"
            + std::to_string(part) + ".asf";
    }
    // The channel request as the client builds it: spaces become "~".
    static std::string channel(const std::string &user, const std::string &password, const std::string &name,
        const std::string &bandwidth, const std::string &token = todayToken())
    {
        // The "~" replacement runs over the whole text, so the provider name changes too:
        // channel("demo", "demo", "Kestrel News", "1024") gives
        // "demo|demo^none^Kestrel~News^1024^Orbis~Net^" followed by today's token.
        std::string text = user + "|" + password + "^none^" + name + "^" + bandwidth + "^Orbis Net^" + token;
        for (char &c : text)
            if (c == ' ')
                c = '~';
        return text;
    }
    static std::string rerunRequest(const std::string &code, const std::string &user, const std::string &name,
        const std::string &bandwidth, const std::string &weekday = "3", const std::string &hour = "20")
    {
        // The user name is sent as the password too, the channel field is always "Kestrel News"
        // and the requested title is the name; weekday and hour default to 3 and 20.
        std::string text = code + user + "|" + user + "^Kestrel News^" + name + "^" + bandwidth + "^"
            + weekday + "^" + hour + "^@Random^" + todayToken();
        for (char &c : text)
            if (c == ' ')
                c = '~';
        return text;
    }

    // dir is declared first, so it outlives the server that keeps its files there.
    TempDir dir;
    RunningServer server { dir.path() };
};

} // namespace

TEST_F(CommandChannel, LoginAnswersListRightsAndCatalogueOrRefuses)
{
    // The answer is the channel list, "@", a rights code (U00 for ordinary accounts, A00 for
    // admin), then the catalogue, with pupil also getting the Lessons titles; refusals are an "@"
    // followed by the message, with no channel list. A fourth field of 150, or no fourth field at
    // all, gets the update prompt, as does the oldclient account.
    expectAll({
        { "list@demo^demo^1024^190", kAllChannels + "@U00" + kCatalogue },
        { "list@admin^admin^512^190", kAllChannels + "@A00" + kCatalogue },
        { "list@pupil^pupil^128^190",
            kAllChannels + "@U00" + kCatalogue + "Lessons_Algebra Basics;Lessons_Romanian Grammar;" },
        { "list@demo^wrong^1024^190", "@Incorrect password..." },
        { "list@nobody^demo^1024^190", "@This username is not present in the database..." },
        { "list@oldclient^oldclient^1024^190", "@Please update the Kestrel TV client..." },
        { "list@demo^demo^1024^150", "@Please update the Kestrel TV client..." },
        { "list@demo^demo", "@Please update the Kestrel TV client..." },
    });
}

TEST_F(CommandChannel, BootstrapCommandsAnswerPerAccount)
{
    // crds gives the balance followed by the channels still locked for the account, each followed
    // by a comma; a missing password or a wrong one is refused with "denied...".
    expectAll({
        { "ispq",
            "127.0.0.1_04"
            "01Orbis Net|86.120.,86.121.,79.112.|Orbis Net ADSL and fibre|"
            "02Calderon Cable|89.36.,89.37.|Calderon Cable TV and internet|"
            "03Mobilis|5.12.,5.13.|Mobilis mobile data|"
            "04Localnet|127.0.0.,::1|This computer (the demo network)|" },
        { "nocmdemo|demo", "no" },
        { "nocmadmin|admin", "ok" },
        { "adrqdemo|demo|none", server.server().centralBase() + "/ktvads/sponsor.htm" },
        { "adrqdemo|demo|Radio~Velmar", server.server().centralBase() + "/ktvads/sponsor.htm" },
        { "crdsdemo|demo", "100" }, // nothing locked: the balance alone
        { "crdsnocredit|nocredit", "0,Sport Plus,Cinema 1,Docu,XXX,Travel," },
        { "crdsnorec|norec",
            "50,Cinema 1,Docu,XXX," },
        { "crdsdemo|wrong", "denied..." },
        { "crdsdemo", "denied..." },
        { "recademo|demo", "ok" },
        { "recanorec|norec", "no" },
        { "nmsgdemo|demo|en", "none" },
        { "nmsgadmin|admin|en", "Three new accounts are waiting for validation." },
        { "nmsgadmin|admin|ro", "Trei conturi noi asteapta validarea." },
        { "nmsgdemo|wrong|en", "denied..." },
        { "gspddemo|demo",
            "Kestrel News,Music Box,Kids,Docu,Radio Velmar|"
            "Kestrel News,Sport Plus,Music Box,Cinema 1,Kids,Docu,Stiri,XXX,Weather,Travel,Retro TV|"
            "Kestrel News,Sport Plus,Cinema 1,Kids,Travel" },
        { "chvlpupil|pupil", "active" },
        { "chvldemo|demo", "inactive" },
        { "top", "not available" },
        { "cmtcdemo|demo|Kestrel News", "3" },
        { "cmtcdemo|demo|Weather", "0" },
        { "logfdemo|demo", "ok" },
    });
}

TEST_F(CommandChannel, ChannelRequestAnswersAnAddressOrARefusal)
{
    // A missing quality falls back to the nearest lower one, named as "SD" or "LD" before the
    // address; a channel needing a one-day purchase answers its price before "_"; a token of "3"
    // or "soon" is treated as a wrong device clock.
    expectAll({
        { channel("demo", "demo", "Kestrel News", "1024"), live("kestrel-news") },
        { channel("demo", "demo", "Kestrel News", "128"), live("kestrel-news") },
        // Quality the channel lacks: the nearest lower one, named before the address.
        { channel("demo", "demo", "Sport Plus", "128"), "SD" + live("sport-plus") },
        { channel("demo", "demo", "Music Box", "1024"), "SD" + live("music-box") },
        { channel("demo", "demo", "Radio Velmar", "512"), "LD" + live("radio-velmar") },
        { channel("demo", "demo", "RO_Stiri", "512"), live("ro-stiri") },
        { channel("demo", "demo", "XXX", "512"), live("xxx") },
        { channel("dayuser", "dayuser", "Sport Plus", "1024"), "5_one day subscription?" },
        { channel("nocredit", "nocredit", "XXX", "512"), "10_one day subscription?" },
        { channel("dayuser", "dayuser", "Travel", "1024"), "subscription required..." },
        { channel("norec", "norec", "Cinema 1", "1024"), "subscription expired..." },
        { channel("demo", "demo", "Retro TV", "512"), "channel not available for the moment..." },
        { channel("demo", "demo", "No Such Channel", "512"), "channel not available for the moment..." },
        { channel("oldclient", "oldclient", "Kestrel News", "512"),
            "Please update the Kestrel TV client..." },
        { channel("demo", "demo", "Kestrel News", "512", "3"),
            "Your device's date and time are incorrect..." },
        { channel("demo", "demo", "Kestrel News", "512", "soon"),
            "Your device's date and time are incorrect..." },
        { channel("demo", "wrong", "Kestrel News", "512"), "Incorrect password..." },
        { channel("nobody", "x", "Kestrel News", "512"), "This username is not present in the database..." },
    });
}

TEST_F(CommandChannel, RerunRequestsAnswerPartsAndAddresses)
{
    // For Kestrel News, "2" plus part 3 means three parts, so rru4 is past the end; rrun gives
    // part 1; weekday 8 or hour 24 is out of range and answers "none".
    expectAll({
        // "/rrup": the number of parts less one, then the last part.
        { rerunRequest("rrup", "demo", "Kestrel News", "1024"), "2" + rerun("kestrel-news", 3) },
        { rerunRequest("rru1", "demo", "Kestrel News", "1024"), rerun("kestrel-news", 1) },
        { rerunRequest("rru2", "demo", "Kestrel News", "512"), rerun("kestrel-news", 2) },
        { rerunRequest("rrun", "demo", "Kestrel News", "128"), rerun("kestrel-news", 1) },
        { rerunRequest("rrup", "demo", "Music Box", "1024"), "1SD" + rerun("music-box", 2) },
        { rerunRequest("rrun", "demo", "Sport Plus", "128"), "SD" + rerun("sport-plus", 1) },
        { rerunRequest("rru4", "demo", "Kestrel News", "1024"), "recording not available..." },
        { rerunRequest("rrup", "demo", "Cinema 1", "1024"), "none" },
        { rerunRequest("rrun", "demo", "Cinema 1", "1024"), "recording not available..." },
        { rerunRequest("rrup", "demo", "Kestrel News", "1024", "8"), "none" },
        { rerunRequest("rrup", "demo", "Kestrel News", "1024", "1", "24"), "none" },
        { rerunRequest("rrup", "dayuser", "Sport Plus", "1024"), "subscription required..." },
        { rerunRequest("rru1", "oldclient", "Kestrel News", "1024"),
            "Please update the Kestrel TV client..." },
    });
}

TEST_F(CommandChannel, OneDaySubscriptionChargesOnceAndOpensTheChannel)
{
    // dayuser starts with 20 credits: Sport Plus for 1 day costs 5, leaving 15, then Docu for 2
    // days costs 6, leaving 9; each purchased channel drops out of the locked list, and Sport Plus
    // then answers a live address.
    expectAll({
        { channel("dayuser", "dayuser", "Sport Plus", "1024"), "5_one day subscription?" },
        // The caption as the list shows it, "*" mark and space included.
        { "sbacdayuser^dayuser^4^1^Sport Plus*^",
            "You are now subscribed to Sport Plus for 1 day. Credits spent: 5" },
        { "crdsdayuser|dayuser",
            "15,Cinema 1,Docu,XXX,Travel," },
        { channel("dayuser", "dayuser", "Sport Plus", "1024"), live("sport-plus") },
        // The subscriptions window's form: days between "*", "~" for spaces.
        { "sbacdayuser^dayuser^4^1^*2*Docu^", "You are now subscribed to Docu for 2 days. Credits spent: 6" },
        { "crdsdayuser|dayuser",
            "9,Cinema 1,XXX,Travel," },
        { "sbacnocredit^nocredit^4^1^Sport Plus^", "not enough credits..." },
        { "crdsnocredit|nocredit", "0,Sport Plus,Cinema 1,Docu,XXX,Travel," },
        { "sbacdayuser^dayuser^4^1^Travel^", "One day subscriptions are not offered for Travel..." },
        { "sbacdayuser^dayuser^4^1^Nowhere^", "unknown package: Nowhere..." },
        { "sbacdayuser^wrong^4^1^Sport Plus^", "Incorrect password..." },
    });
}

TEST_F(CommandChannel, MostViewedFollowsRecentPlays)
{
    // The plays below are counted from the channel requests alone; their answers are not needed.
    EXPECT_EQ(server.ask("top"), "not available");
    for (int i = 0; i < 2; ++i)
        server.ask(channel("demo", "demo", "Kids", "512"));
    server.ask(channel("admin", "admin", "Weather", "512"));
    for (int i = 0; i < 3; ++i) // adult channels never reach the most-viewed line
        server.ask(channel("admin", "admin", "XXX", "512"));
    // Kids, with two plays, beats Weather, with one, while XXX's three plays are left out.
    EXPECT_EQ(server.ask("top"), "Kids");
}

TEST_F(CommandChannel, TimeServiceAndUnknownCommands)
{
    const std::string now = server.ask("tmr");
    int y, mo, d, h, mi, s;
    char last = 0;
    // The answer must be six comma-separated integers followed by one more character; a count of 7
    // means all of them were read.
    ASSERT_EQ(std::sscanf(now.c_str(), "%d,%d,%d,%d,%d,%d%c", &y, &mo, &d, &h, &mi, &s, &last), 7) << now;
    // The extra character must be the very last one, and it must not be a digit, so the answer
    // ends with a single non-digit terminator.
    EXPECT_EQ(last, now.back());
    EXPECT_FALSE(last >= '0' && last <= '9');

    // An unknown command code is expected to come back as a 404 status, which ask shows as
    // "<status 404>".
    EXPECT_EQ(server.ask("zzzzdemo|demo"), "<status 404>");
}
