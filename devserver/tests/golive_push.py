#!/usr/bin/env python3
"""Pushes an ASF file to a Go Live publishing point the way a Windows Media
encoder does (HTTP push distribution): a PushSetup POST, then on the same
connection a PushStart POST whose body is the ASF header as $H and every
data packet, without its padding, as $D, paced by the packets' send times.

  golive_push.py --port P --point USER FILE.asf [--sign-in PASSWORD]
                 [--speed X] [--drop-after K] [--no-end]

--sign-in sends the login command first (the point only takes pushes from
the address its account signed in from). --drop-after K closes the
connection after K data packets without the end chunk, as a crashed encoder
would. Prints the PushSetup and PushStart status lines; exits 0 when both
were 204, 2 when the setup was refused, 3 when the push was cut short."""
import argparse
import socket
import struct
import sys
import time
import urllib.parse
import urllib.request

HEADER_OBJECT = bytes.fromhex("3026b2758e66cf11a6d900aa0062ce6c")
FILE_PROPERTIES = bytes.fromhex("a1dcab8c47a9cf118ee400c00c205365")
SERVER_NAME_PREFIX = "Cougar/"


def read_asf(path):
    data = open(path, "rb").read()
    if data[:16] != HEADER_OBJECT:
        raise SystemExit(f"{path}: not an ASF file")
    header_size = struct.unpack_from("<Q", data, 16)[0]
    header = data[: header_size + 50]
    pos, packet_size = 30, 0
    while pos + 24 <= header_size:
        size = struct.unpack_from("<Q", data, pos + 16)[0]
        if data[pos : pos + 16] == FILE_PROPERTIES:
            packet_size = struct.unpack_from("<I", data, pos + 96)[0]
        pos += size
    if not packet_size:
        raise SystemExit(f"{path}: no fixed packet size")
    packets = []
    at = header_size + 50
    while at + packet_size <= len(data):
        packets.append(data[at : at + packet_size])
        at += packet_size
    return header, packets


def field(packet, pos, kind):
    size = (0, 1, 2, 4)[kind & 3]
    value = int.from_bytes(packet[pos : pos + size], "little") if size else 0
    return value, pos + size


def strip_padding(packet):
    """The packet without its trailing padding, and its send time (ms)."""
    pos = 1 + (packet[0] & 0x0F) if packet[0] & 0x80 else 0
    length_flags = packet[pos]
    pos += 2
    _, pos = field(packet, pos, length_flags >> 5)
    _, pos = field(packet, pos, length_flags >> 1)
    padding, pos = field(packet, pos, length_flags >> 3)
    send_time = struct.unpack_from("<I", packet, pos)[0]
    return packet[: len(packet) - padding] if padding else packet, send_time


def chunk(kind, payload):
    return b"$" + kind + struct.pack("<H", len(payload)) + payload


def read_response(sock):
    data = b""
    while b"\r\n\r\n" not in data:
        part = sock.recv(4096)
        if not part:
            break
        data += part
    head = data.split(b"\r\n\r\n", 1)[0].decode("latin-1")
    lines = head.split("\r\n")
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers.setdefault(name.strip().lower(), value.strip())
    status = int(lines[0].split()[1]) if lines and len(lines[0].split()) > 1 else 0
    return status, headers, lines[0] if lines else ""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--point", required=True)
    parser.add_argument("--sign-in", dest="password")
    parser.add_argument("--speed", type=float, default=1.0)
    parser.add_argument("--drop-after", type=int, default=-1)
    parser.add_argument("--no-end", action="store_true")
    args = parser.parse_args()

    header, packets = read_asf(args.file)
    base = f"http://{args.host}:{args.port}/"
    if args.password is not None:
        login = "list@" + args.point + "^" + args.password + "^512^190"
        urllib.request.urlopen(base + urllib.parse.quote(login, safe="@^|"), timeout=10).read()

    path = "/" + urllib.parse.quote(args.point)
    sock = socket.create_connection((args.host, args.port), timeout=30)
    body = b"AutoDestroy: 1\r\n"
    sock.sendall(
        (f"POST {path} HTTP/1.1\r\nHost: {args.host}\r\nUser-Agent: WMEncoder/9.0\r\n"
         f"Content-Type: application/x-wms-pushsetup\r\nCookie: push-id=0\r\n"
         f"Content-Length: {len(body)}\r\nConnection: Keep-Alive\r\n\r\n").encode() + body)
    status, headers, line = read_response(sock)
    print("setup:", line, "server=" + headers.get("server", ""), flush=True)
    if status != 204 or not headers.get("server", "").startswith(SERVER_NAME_PREFIX):
        return 2
    cookie = headers.get("set-cookie", "push-id=0").split(";")[0]

    sock.sendall(
        (f"POST {path} HTTP/1.1\r\nHost: {args.host}\r\nUser-Agent: WMEncoder/9.0\r\n"
         f"Content-Type: application/x-wms-pushstart\r\nCookie: {cookie}\r\n"
         f"Content-Length: 2147483647\r\nConnection: Keep-Alive\r\n\r\n").encode())
    sent = 0
    try:
        sock.sendall(chunk(b"H", header))
        start = time.monotonic()
        first_send = None
        for packet in packets:
            data, send_time = strip_padding(packet)
            if first_send is None:
                first_send = send_time
            due = start + (send_time - first_send) / 1000.0 / args.speed
            delay = due - time.monotonic()
            if delay > 0:
                time.sleep(delay)
            sock.sendall(chunk(b"D", data))
            sent += 1
            if sent == args.drop_after:
                sock.close()
                print("dropped after", sent, "packets", flush=True)
                return 0
        if not args.no_end:
            sock.sendall(chunk(b"E", struct.pack("<I", 0)))
    except OSError as error:
        print("push cut after", sent, "packets:", error, flush=True)
        return 3
    status, _, line = read_response(sock)
    print("start:", line or "(closed)", "after", sent, "packets", flush=True)
    sock.close()
    return 0 if status == 204 else 3


if __name__ == "__main__":
    sys.exit(main())
