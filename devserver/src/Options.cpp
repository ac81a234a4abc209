/*
 * Turns the devserver's command line into ParsedOptions. It walks the arguments in order: each
 * flag either sets a switch or takes the next argument as its value, and numbers are checked
 * against a range. The first problem stops the walk with its text in `error`, and the options read
 * so far are returned. "--help" only sets a flag and parsing goes on. After the walk, the database
 * and media paths default into the state folder.
 */
#include "Options.h"

#include "CommandText.h"

#include <cstdlib>

namespace devsrv {

std::string usage()
{
    // The port rule maps service port N to P + (N - 80): with the default 18080, the service's 21
    // is 18021, that is P - 59.
    return "usage: kestrel-devserver [--bind ADDRESS] [--port P] [--db FILE] [--media DIR]\n"
           "                         [--stream-port S] [--no-streams] [--delay MS] [--verbose]\n"
           "                         [--update-file F] [--update-key F] [--update-version V]\n"
           "                         [--outside-stream PATH=ADDRESS]... [--sip] [--sip-port N]\n"
           "                         [--bench-seed] [--bench-servers] [--no-ftp] [--ftp-dir DIR]\n"
           "                         [--ads-ftp-password PASSWORD] [--golive-demo-seconds N]\n"
           "                         [--golive-dir DIR]\n"
           "  --bind ADDRESS     loopback address to listen on (default 127.0.0.1)\n"
           "  --port P           the central server's port 80 (default 18080); every other\n"
           "                     port N of the service is served at P + (N - 80)\n"
           "  --db FILE          state database (default STATE/devserver.db)\n"
           "  --media DIR        generated test clips and pictures (default STATE/media)\n"
           "  --stream-port S    the stream server's port (default P + 1000)\n"
           "  --no-streams       do not start the stream server (addresses are still handed out)\n"
           "  --delay MS         delay every command answer by MS milliseconds\n"
           "  --verbose          print one line per command (passwords masked)\n"
           "  --update-file F    the new client offered to old clients (default: kestreltv beside\n"
           "                     the devserver)\n"
           "  --update-key F     its Ed25519 signing key, made when missing (default: DB.update-key.pem)\n"
           "  --update-version V the version signed with it (default 2.00)\n"
           "  --outside-stream PATH=ADDRESS\n"
           "                     answer ADDRESS for the stream PATH (live/SLUG or\n"
           "                     rerun/SLUG_PART.asf), e.g. a Windows Media server's mms://\n"
           "                     address; may be given several times\n"
           "  --sip              start the phone's SIP side too: kamailio (registrar/proxy)\n"
           "                     and a baresip callee on loopback; off when they are missing\n"
           "  --sip-port N       the registrar's port (default P + 4980, the service's 5060)\n"
           "  --no-ftp           do not start the FTP server (ports P - 59 and P - 58, the\n"
           "                     service's 21 and 22); it is off when pyftpdlib is missing\n"
           "  --ftp-dir DIR      the uploaded ad pictures and clips (default: ftp beside the database)\n"
           "  --ads-ftp-password PASSWORD\n"
           "                     the ad upload account's password (user kestrelads; default 4821)\n"
           "  --bench-seed       give the account bench (password bench) 2,000 packages and\n"
           "                     add 50 options to each payment list, for the client's benchmark\n"
           "  --bench-servers    the servers monitor lists 500 machines in 10 groups, for the\n"
           "                     client's benchmark, instead of the demo's table\n"
           "  --golive-demo-seconds N\n"
           "                     how long a free Go Live demo push runs (default 300)\n"
           "  --golive-dir DIR   the Go Live recordings (default: golive beside the database)\n"
           "STATE is $XDG_STATE_HOME/kestrel-devserver (~/.local/state/kestrel-devserver).\n";
}

std::string defaultStateDir()
{
    // XDG_STATE_HOME counts only when it is an absolute path. Otherwise HOME is used, and with
    // neither, a folder relative to the working directory.
    if (const char *state = std::getenv("XDG_STATE_HOME"); state && *state == '/')
        return std::string(state) + "/kestrel-devserver";
    if (const char *home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/state/kestrel-devserver";
    return "kestrel-devserver-state";
}

namespace {
bool number(const std::string &text, int low, int high, int &out)
{
    // At most nine digits keeps stoi within int, since 999,999,999 fits. Leading zeros are
    // accepted, so "0080" reads as 80.
    if (!isDigits(text) || text.size() > 9)
        return false;
    out = std::stoi(text);
    return out >= low && out <= high;
}
} // namespace

ParsedOptions parseOptions(const std::vector<std::string> &args)
{
    ParsedOptions p;
    // FTP is on unless "--no-ftp" appears.
    p.server.ftp = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        // Advancing i here makes the loop skip the value it consumed. A flag given last gets, for
        // example, "--port needs a value".
        auto value = [&](std::string &out) {
            if (i + 1 >= args.size()) {
                p.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        // Help does not stop the walk, so a later bad option still sets the error.
        if (a == "--help" || a == "-h") {
            p.help = true;
        } else if (a == "--bind") {
            if (!value(p.server.bindAddress))
                return p;
        } else if (a == "--port") {
            if (!value(v))
                return p;
            if (!number(v, 1, 65535, p.server.port)) {
                p.error = "invalid port: " + v;
                return p;
            }
        } else if (a == "--stream-port") {
            if (!value(v))
                return p;
            if (!number(v, 1, 65535, p.server.streamPort)) {
                p.error = "invalid stream port: " + v;
                return p;
            }
        } else if (a == "--db") {
            if (!value(p.server.dbPath))
                return p;
        } else if (a == "--media") {
            if (!value(p.server.mediaDir))
                return p;
        } else if (a == "--delay") {
            if (!value(v))
                return p;
            // 600000 ms is ten minutes.
            if (!number(v, 0, 600000, p.server.delayMs)) {
                p.error = "invalid delay: " + v;
                return p;
            }
        } else if (a == "--no-streams") {
            p.server.serveStreams = false;
        } else if (a == "--update-file") {
            if (!value(p.server.updateFile))
                return p;
        } else if (a == "--update-key") {
            if (!value(p.server.updateKeyFile))
                return p;
        } else if (a == "--update-version") {
            if (!value(p.server.updateVersion))
                return p;
        } else if (a == "--outside-stream") {
            if (!value(v))
                return p;
            // The split is at the first "=", so the address may contain "=" but the path may not.
            // Both sides must be non-empty, and a repeated PATH keeps the last address.
            const std::size_t equals = v.find('=');
            if (equals == 0 || equals == std::string::npos || equals + 1 == v.size()) {
                p.error = "--outside-stream needs PATH=ADDRESS: " + v;
                return p;
            }
            p.server.outsideStreams[v.substr(0, equals)] = v.substr(equals + 1);
        } else if (a == "--golive-demo-seconds") {
            if (!value(v))
                return p;
            // 86400 seconds is one day.
            if (!number(v, 1, 86400, p.server.goLiveDemoSeconds)) {
                p.error = "invalid demo length: " + v;
                return p;
            }
        } else if (a == "--golive-dir") {
            if (!value(p.server.goLiveDir))
                return p;
        } else if (a == "--sip") {
            p.server.sip = true;
        } else if (a == "--sip-port") {
            if (!value(v))
                return p;
            if (!number(v, 1, 65535, p.server.sipPort)) {
                p.error = "invalid SIP port: " + v;
                return p;
            }
            // Giving a SIP port also turns the SIP side on.
            p.server.sip = true;
        } else if (a == "--no-ftp") {
            p.server.ftp = false;
        } else if (a == "--ftp-dir") {
            if (!value(p.server.ftpDir))
                return p;
        } else if (a == "--ads-ftp-password") {
            if (!value(p.server.adsFtpPassword))
                return p;
            // value() accepts an empty argument, so an empty password is refused here.
            if (p.server.adsFtpPassword.empty()) {
                p.error = "--ads-ftp-password needs a password";
                return p;
            }
        } else if (a == "--bench-servers") {
            p.server.benchServers = true;
        } else if (a == "--bench-seed") {
            p.server.benchSeed = true;
        } else if (a == "--verbose") {
            p.server.verbose = true;
        } else {
            // Any argument not listed, including one without dashes, is an error.
            p.error = "unknown option: " + a;
            return p;
        }
    }
    // The defaults are applied only after the whole walk, so "--db" or "--media" anywhere on the
    // line wins. An error return skips them and leaves those paths empty.
    const std::string state = defaultStateDir();
    if (p.server.dbPath.empty())
        p.server.dbPath = state + "/devserver.db";
    if (p.server.mediaDir.empty())
        p.server.mediaDir = state + "/media";
    return p;
}

} // namespace devsrv
