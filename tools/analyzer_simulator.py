#!/usr/bin/python3
"""Simulated RT4410 analyzers on loopback addresses, for trying and testing device access.

Each analyzer has its own address (127.0.0.2, 127.0.0.3, ... by default) and offers what the
program relies on:
  * UDP port 3527: a discovery datagram (3, 4, 100) is answered with the analyzer's name, from the
    analyzer's own address; a screen request (2, 4, 0) writes a fresh screen picture; a key press
    (1, 4, code) is logged. Discovery sent to a broadcast address (127.255.255.255 by default) is
    heard by every analyzer through a socket bound to that address with SO_REUSEADDR.
  * FTP on port 21 of its address (or --ftp-port): "/mmc/" with the recordings and
    "/tmp/tftp_screen.bmp", read-only, behind the analyzer's login.

Nothing is sent anywhere but to the peer that asked, and only addresses given here are bound.
Needs python3-pyftpdlib (Debian) and runs with /usr/bin/python3.

  /usr/bin/python3 tools/analyzer_simulator.py --files DIR --count 2
  /usr/bin/python3 tools/analyzer_simulator.py --analyzer "Lab A@127.0.0.2" --ftp-port 2121 --lifetime 60

When all services listen it prints one line "READY <json>" with each analyzer's name, address,
FTP port and root folder. SIGINT, SIGTERM or the end of --lifetime stop it cleanly.
"""

import argparse
import ipaddress
import json
import logging
import math
import os
import select
import shutil
import signal
import socket
import struct
import sys
import tempfile
import threading
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.ioloop import IOLoop
from pyftpdlib.servers import FTPServer

DISCOVERY_PORT = 3527
CMD_KEY, CMD_SCREEN, CMD_DISCOVERY = 1, 2, 3
SCREEN_PATH = ("tmp", "tftp_screen.bmp")
SCREEN_WIDTH, SCREEN_HEIGHT = 320, 240
DEFAULT_USER, DEFAULT_PASSWORD = "root", "kTwarex"


def bmp_bytes(width, height, pixel_rows):
    """A 24-bit bottom-up BMP; pixel_rows yields rows top to bottom as bytes of B, G, R."""
    stride = (width * 3 + 3) & ~3
    pad = b"\0" * (stride - width * 3)
    rows = [bytes(r) + pad for r in pixel_rows]
    data = b"".join(reversed(rows))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


def screen_picture(frame, last_key):
    """A screen that changes with every request: a grid, a sine trace shifted by the frame number,
    a bar whose position follows the frame and a block whose shade is the last key code."""
    w, h = SCREEN_WIDTH, SCREEN_HEIGHT
    background = bytearray(b"\x30\x20\x10" * w)
    grid = bytearray(b"\x60\x50\x40" * w)
    rows = []
    for y in range(h):
        row = bytearray(grid if y % 30 == 0 else background)
        for x in range(0, w, 40):
            row[x * 3:x * 3 + 3] = b"\x60\x50\x40"
        rows.append(row)
    for x in range(w):
        y = int(h / 2 + (h / 3) * math.sin((x + frame * 8) * 2 * math.pi / w))
        for dy in (0, 1):
            yy = min(h - 1, max(0, y + dy))
            rows[yy][x * 3:x * 3 + 3] = b"\x40\xe0\xff"
    bar = (frame * 10) % w
    for y in range(h - 12, h):
        for x in range(bar, min(w, bar + 20)):
            rows[y][x * 3:x * 3 + 3] = b"\xff\xff\xff"
    shade = last_key & 0xFF
    for y in range(8, 28):
        rows[y][8 * 3:28 * 3] = bytes((shade, 255 - shade, 128)) * 20
    return bmp_bytes(w, h, rows)


def reuse_socket():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    return s


class Analyzer:
    def __init__(self, name, address, root, files, user, password, key_log):
        self.name = name
        self.address = address
        self.root = root
        self.user = user
        self.password = password
        self.key_log = key_log
        self.frame = 0
        self.last_key = 0
        os.makedirs(os.path.join(root, "mmc"), exist_ok=True)
        os.makedirs(os.path.join(root, SCREEN_PATH[0]), exist_ok=True)
        self.copy_files(files)
        self.write_screen()
        self.udp = reuse_socket()
        self.udp.bind((address, DISCOVERY_PORT))
        self.ftp = None

    def copy_files(self, files):
        mmc = os.path.join(self.root, "mmc")
        if files:
            for entry in sorted(os.listdir(files)):
                source = os.path.join(files, entry)
                if os.path.isfile(source):
                    shutil.copy2(source, os.path.join(mmc, entry))
            return
        with open(os.path.join(mmc, "readme.txt"), "w") as f:
            f.write("Simulated analyzer %s\n" % self.name)
        with open(os.path.join(mmc, "REC 0001.bin"), "wb") as f:
            f.write(bytes(range(256)) * 64)

    def write_screen(self):
        path = os.path.join(self.root, *SCREEN_PATH)
        # Written beside and renamed, so an FTP read never sees half a picture.
        partial = path + ".part"
        with open(partial, "wb") as f:
            f.write(screen_picture(self.frame, self.last_key))
        os.replace(partial, path)
        self.frame += 1

    def reply(self, sock, peer, payload):
        try:
            sock.sendto(payload, peer)
        except OSError as error:
            log("%s: reply to %s failed: %s" % (self.address, peer[0], error))

    def discovery_reply(self):
        name = self.name.encode("latin-1", "replace")[:250]
        # Length byte without the terminating NUL, which follows the name.
        return struct.pack("<IB3x", CMD_DISCOVERY, len(name)) + name + b"\0"

    def handle(self, data, peer, from_broadcast):
        if len(data) < 12:
            return
        command, length, value = struct.unpack_from("<III", data)
        if command == CMD_DISCOVERY:
            log("%s: discovery from %s:%d" % (self.address, peer[0], peer[1]))
            self.reply(self.udp, peer, self.discovery_reply())
        elif from_broadcast:
            return
        elif command == CMD_SCREEN:
            self.write_screen()
            self.reply(self.udp, peer, struct.pack("<III", CMD_SCREEN, 4, 0))
        elif command == CMD_KEY:
            self.last_key = value
            line = "%s %d 0x%02X" % (self.address, value, value & 0xFFFFFFFF)
            log("key " + line)
            if self.key_log:
                with open(self.key_log, "a") as f:
                    f.write(line + "\n")
            self.reply(self.udp, peer, struct.pack("<III", CMD_KEY, 4, 0))

    def start_ftp(self, port, ioloop, active_only=False, throttle=0):
        authorizer = DummyAuthorizer()
        # Read-only: change directory, list, retrieve.
        authorizer.add_user(self.user, self.password, self.root, perm="elr")
        members = {
            "authorizer": authorizer,
            "banner": "%s FTP ready" % self.name,
            # A short pause after a wrong password keeps refused-login tests quick.
            "auth_failed_timeout": 0.5,
        }
        if active_only:
            refuse = lambda handler, line: handler.respond("502 Passive mode not offered.")
            members["ftp_PASV"] = refuse
            members["ftp_EPSV"] = refuse
        if throttle > 0:
            members["dtp_handler"] = type("SlowData", (ThrottledDTPHandler,), {"read_limit": throttle, "write_limit": throttle})
        handler = type("AnalyzerFtp", (FTPHandler,), members)
        self.ftp = FTPServer((self.address, port), handler, ioloop=ioloop)
        return self.ftp.address[1]


def log(text):
    print(text, file=sys.stderr, flush=True)


def next_addresses(first, count):
    start = ipaddress.IPv4Address(first)
    return [str(start + i) for i in range(count)]


def parse_arguments():
    parser = argparse.ArgumentParser(description="Simulated RT4410 analyzers on loopback addresses.")
    parser.add_argument("--analyzer", action="append", default=[], metavar="NAME@ADDRESS",
                        help="one analyzer; repeat for more")
    parser.add_argument("--count", type=int, default=2,
                        help="without --analyzer: this many analyzers (default 2)")
    parser.add_argument("--first-address", default="127.0.0.2",
                        help="without --analyzer: address of the first analyzer (default 127.0.0.2)")
    parser.add_argument("--listen", action="append", default=None, metavar="ADDRESS",
                        help="broadcast address the analyzers hear discovery on (default "
                             "127.255.255.255; 0.0.0.0 for every address); repeatable")
    parser.add_argument("--ftp-port", type=int, default=21,
                        help="FTP port on each analyzer's address (default 21; 0 picks a free one)")
    parser.add_argument("--files", help="folder whose files are served under /mmc/")
    parser.add_argument("--root", help="folder for the analyzers' file systems (default: a temporary one, removed at the end)")
    parser.add_argument("--user", default=DEFAULT_USER)
    parser.add_argument("--password", default=os.environ.get("SIMULATOR_FTP_PASSWORD", DEFAULT_PASSWORD),
                        help="FTP password (default: the analyzer's; or $SIMULATOR_FTP_PASSWORD)")
    parser.add_argument("--active-only", action="store_true", help="refuse passive mode (PASV, EPSV)")
    parser.add_argument("--throttle", type=int, default=0, metavar="BYTES_PER_S",
                        help="send file data no faster than this")
    parser.add_argument("--key-log", help="append every key press received to this file")
    parser.add_argument("--lifetime", type=float, default=0, help="stop after this many seconds (0: run until stopped)")
    args = parser.parse_args()
    analyzers = []
    for item in args.analyzer:
        name, sep, address = item.rpartition("@")
        if not sep or not name:
            parser.error("--analyzer wants NAME@ADDRESS, got %r" % item)
        analyzers.append((name, address))
    if not analyzers:
        analyzers = [("RT4410-SIM-%d" % (i + 1), a)
                     for i, a in enumerate(next_addresses(args.first_address, args.count))]
    for _, address in analyzers:
        ipaddress.IPv4Address(address)
    return args, analyzers


def main():
    args, specs = parse_arguments()
    logging.basicConfig(level=logging.WARNING)
    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())

    own_root = args.root is None
    root = tempfile.mkdtemp(prefix="analyzer-sim-") if own_root else args.root
    ioloop = IOLoop()
    analyzers = []
    listeners = []
    try:
        for index, (name, address) in enumerate(specs):
            analyzer = Analyzer(name, address, os.path.join(root, "analyzer%d" % (index + 1)),
                                args.files, args.user, args.password, args.key_log)
            analyzers.append(analyzer)
        ports = [a.start_ftp(args.ftp_port, ioloop, args.active_only, args.throttle) for a in analyzers]
        for address in args.listen or ["127.255.255.255"]:
            listener = reuse_socket()
            listener.bind(("" if address == "0.0.0.0" else address, DISCOVERY_PORT))
            listeners.append(listener)

        print("READY " + json.dumps({"analyzers": [
            {"name": a.name, "address": a.address, "ftp_port": p, "root": a.root}
            for a, p in zip(analyzers, ports)]}), flush=True)

        deadline = time.monotonic() + args.lifetime if args.lifetime > 0 else None
        by_socket = {a.udp: a for a in analyzers}
        while not stop.is_set():
            if deadline is not None and time.monotonic() >= deadline:
                break
            ioloop.loop(timeout=0.02, blocking=False)
            readable, _, _ = select.select(list(by_socket) + listeners, [], [], 0)
            for sock in readable:
                try:
                    data, peer = sock.recvfrom(2048)
                except OSError:
                    continue
                if sock in by_socket:
                    by_socket[sock].handle(data, peer, False)
                else:
                    for analyzer in analyzers:
                        analyzer.handle(data, peer, True)
    finally:
        for analyzer in analyzers:
            if analyzer.ftp is not None:
                analyzer.ftp.close()
            analyzer.udp.close()
        for listener in listeners:
            listener.close()
        ioloop.close()
        if own_root:
            shutil.rmtree(root, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
