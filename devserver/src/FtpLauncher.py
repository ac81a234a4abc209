# The demo network's FTP server, started and stopped by kestrel-devserver
# (FtpSide.cpp), built on pyftpdlib. Two kinds of login share the folder tree
# under --root:
#   - the ad upload account (--ads-user, its password in the environment
#     variable KTV_FTP_ADS_PASSWORD, never on the command line): home
#     ROOT/ads, where the New Ad window makes a folder named after the
#     advertiser and stores the description file and the two pictures;
#   - anonymous (any password; the client sends its user name): home
#     ROOT/clips, read-only except for ROOT/clips/uploads, where clips go;
#     on the --entries-port (the service's port 21) home ROOT/edu instead,
#     the education entries' folders: fetch anywhere, store into an entry's
#     folder (one level down), make such a folder, nothing at the top.
# Neither may delete or rename. pyftpdlib keeps every path inside the login's
# home (symbolic links pointing out of it included). A stored file first
# lands under a hidden ".NAME.part" name and gets its own name only once the
# transfer has completed, so the devserver never takes a half-sent file for
# an arrived one.
import argparse
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.ioloop import IOLoop
from pyftpdlib.servers import FTPServer


class WholeFileHandler(FTPHandler):
    banner = "Kestrel TV demo network FTP server ready."

    def ftp_STOR(self, file, mode="w"):
        # Appends and restarts write in place: they continue a file the
        # devserver has already seen whole.
        if "a" in mode or self._restart_position:
            return super().ftp_STOR(file, mode)
        folder, name = os.path.split(file)
        part = os.path.join(folder, "." + name + ".part")
        if not hasattr(self, "_partFiles"):
            self._partFiles = {}
        self._partFiles[part] = file
        return super().ftp_STOR(part, mode)

    def on_file_received(self, file):
        final = getattr(self, "_partFiles", {}).pop(file, None)
        if final is not None:
            os.replace(file, final)

    def on_incomplete_file_received(self, file):
        if getattr(self, "_partFiles", {}).pop(file, None) is not None:
            try:
                os.remove(file)
            except OSError:
                pass


class EntriesAuthorizer(DummyAuthorizer):
    """Anonymous logins of the entries port may store only inside a folder of ROOT/edu."""

    def __init__(self, entries):
        super().__init__()
        self.entries = os.path.realpath(entries)

    def has_perm(self, username, perm, path=None):
        if username == "anonymous" and path is not None and perm in "wm":
            real = os.path.realpath(path)
            parent = os.path.dirname(real)
            if perm == "m":
                return parent == self.entries
            return os.path.dirname(parent) == self.entries
        return super().has_perm(username, perm, path)


class EntriesHandler(WholeFileHandler):
    pass


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--root", required=True)
    parser.add_argument("--port", type=int, action="append", required=True)
    parser.add_argument("--passive-ports", required=True, help="LOW-HIGH")
    parser.add_argument("--ads-user", required=True)
    parser.add_argument("--entries-port", type=int, default=0)
    args = parser.parse_args()

    password = os.environ.get("KTV_FTP_ADS_PASSWORD", "")
    if not password:
        sys.exit("KTV_FTP_ADS_PASSWORD is not set")
    low, high = (int(p) for p in args.passive_ports.split("-"))

    root = os.path.realpath(args.root)
    ads = os.path.join(root, "ads")
    clips = os.path.join(root, "clips")
    uploads = os.path.join(clips, "uploads")
    entries = os.path.join(root, "edu")
    for folder in (ads, uploads, entries):
        os.makedirs(folder, exist_ok=True)

    authorizer = DummyAuthorizer()
    # e: change folder, l: list, m: make a folder, w: store.
    authorizer.add_user(args.ads_user, password, ads, perm="elmw")
    authorizer.add_anonymous(clips, perm="el")
    authorizer.override_perm("anonymous", uploads, perm="elw", recursive=True)

    WholeFileHandler.authorizer = authorizer
    WholeFileHandler.passive_ports = range(low, high + 1)
    WholeFileHandler.permit_foreign_addresses = False

    entries_authorizer = EntriesAuthorizer(entries)
    entries_authorizer.add_user(args.ads_user, password, ads, perm="elmw")
    # r: fetch; w and m are narrowed by EntriesAuthorizer.has_perm.
    entries_authorizer.add_anonymous(entries, perm="elrmw")
    EntriesHandler.authorizer = entries_authorizer

    logging.basicConfig(level=logging.INFO, format="%(asctime)s %(message)s", stream=sys.stderr)
    ioloop = IOLoop.instance()
    servers = [
        FTPServer(("127.0.0.1", port), EntriesHandler if port == args.entries_port else WholeFileHandler,
                  ioloop=ioloop)
        for port in args.port
    ]
    for server in servers:
        server.max_cons = 64
    # The devserver waits for this line before it answers "ready".
    print("listening on " + " ".join(str(p) for p in args.port), flush=True)
    try:
        ioloop.loop()
    finally:
        for server in servers:
            server.close_all()


if __name__ == "__main__":
    main()
