#!/usr/bin/python3
"""A real FTP server for the client's tests: pyftpdlib on loopback, one account.
Run by the system Python, where Debian's python3-pyftpdlib lives.

Prints "port N" once it listens, then serves until killed.
"""
import argparse
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

parser = argparse.ArgumentParser()
parser.add_argument("--root", required=True)
parser.add_argument("--user", required=True)
parser.add_argument("--password", required=True)
parser.add_argument("--port", type=int, default=0)
parser.add_argument("--throttle", type=int, default=0, help="bytes per second in each direction")
args = parser.parse_args()

authorizer = DummyAuthorizer()
authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
handler = FTPHandler
handler.authorizer = authorizer
handler.permit_foreign_addresses = False
if args.throttle:
    dtp = ThrottledDTPHandler
    dtp.read_limit = args.throttle
    dtp.write_limit = args.throttle
    handler.dtp_handler = dtp

server = FTPServer(("127.0.0.1", args.port), handler)
print("port", server.socket.getsockname()[1], flush=True)
server.serve_forever(handle_exit=True)
