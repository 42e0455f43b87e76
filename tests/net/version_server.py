#!/usr/bin/env python3
"""A stand-in for the maker's site in the update-check tests (Python standard library only).

Listens on 127.0.0.1 on a port the system picks, prints that port on the first line of stdout,
and answers every request on any path the way --mode says. Each request's line and headers are
appended to the --log file as one JSON object per line, before the answer is sent (in the mode
"stall", each accepted connection, as {"event": "connect"}, and the first bytes the client sent
on it, as {"event": "hello"}). It ends by
itself after --lifetime seconds, so a test that dies leaves no server behind for long.
"""
import argparse
import json
import os
import socket
import socketserver
import ssl
import sys
import threading
import time

LIMIT = 16384


def padded_reply(prefix, size):
    """A valid reply of exactly `size` bytes."""
    head = '{"latest":"1.2.0","url":"%s/download","pad":"' % prefix
    tail = '"}'
    return (head + "x" * (size - len(head) - len(tail)) + tail).encode()


def reply_for(mode, prefix):
    """(status line, extra headers, body, announce the length) for a mode."""
    def ok(obj, extra=()):
        return "200 OK", list(extra), json.dumps(obj).encode(), True

    good = {"latest": "1.2.0", "url": prefix + "/download/nolv-bass",
            "notes": "  Faster\tfilter,\n new presets.  "}
    if mode == "ok":
        return ok(good)
    if mode == "uptodate":
        return ok(dict(good, latest="1.1.2"))
    if mode == "older":
        return ok(dict(good, latest="1.0.9"))
    if mode == "prerelease":
        return ok(dict(good, latest="1.1.3-beta"))
    if mode == "foreign":
        return ok(dict(good, url="https://elsewhere.example/download"))
    if mode == "nonotes":
        return ok({"latest": "1.2.0", "url": prefix + "/download"})
    if mode == "wrongtypes":
        return ok({"latest": 1.2, "url": prefix + "/download"})
    if mode == "arrays":
        return ok({"latest": ["1.2.0"], "url": [prefix + "/download"]})
    if mode == "toplevelarray":
        return ok([good])
    if mode == "deep8":   # the outer object and seven arrays: eight levels
        body = '{"latest":"1.2.0","url":"%s/download","x":[[[[[[[1]]]]]]]}' % prefix
        return "200 OK", [], body.encode(), True
    if mode == "deep9":
        body = '{"latest":"1.2.0","url":"%s/download","x":[[[[[[[[1]]]]]]]]}' % prefix
        return "200 OK", [], body.encode(), True
    if mode == "trailing":
        return "200 OK", [], json.dumps(good).encode() + b" x", True
    if mode == "notutf8":
        body = b'{"latest":"1.2.0","url":"' + prefix.encode() + b'/download","notes":"caf\xe9"}'
        return "200 OK", [], body, True
    if mode == "zerobyte":
        return "200 OK", [], json.dumps(good).encode() + b"\x00 trailing", True
    if mode == "redirect":
        return "302 Found", ["Location: %s/moved.json" % prefix], json.dumps(good).encode(), True
    if mode == "notfound":
        return "404 Not Found", [], json.dumps(good).encode(), True
    if mode == "setcookie":
        return ok(good, ["Set-Cookie: nolvsession=abc123; Path=/", "Set-Cookie: second=1; Path=/version.json"])
    if mode.startswith("announced"):
        return "200 OK", [], padded_reply(prefix, int(mode[len("announced"):])), True
    if mode.startswith("actual"):
        return "200 OK", [], padded_reply(prefix, int(mode[len("actual"):])), False
    raise SystemExit("unknown mode " + mode)


class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        if self.server.mode == "stall":
            # Accepts the connection and never says a word: a client's TLS handshake waits for
            # the server's hello until it gives up. The connection is logged, and then the first
            # bytes the client sent (its hello); there is no request.
            self.server.log({"event": "connect"})
            try:
                first = self.request.recv(4096)
            except OSError:
                first = b""
            if first:
                self.server.log({"event": "hello", "bytes": len(first)})
            time.sleep(self.server.lifetime)
            return
        request = self.rfile.readline(8192).decode("latin-1").rstrip("\r\n")
        if not request:   # a connection closed before any request (a client refusing the TLS peer)
            return
        headers = []
        while True:
            line = self.rfile.readline(8192).decode("latin-1")
            if line in ("\r\n", "\n", ""):
                break
            name, _, value = line.partition(":")
            headers.append([name.strip(), value.strip()])
        method, _, rest = request.partition(" ")
        target, _, version = rest.partition(" ")
        self.server.log({"method": method, "target": target, "version": version, "headers": headers})

        mode = self.server.mode
        if mode == "hang":   # takes the request and never answers
            time.sleep(self.server.lifetime)
            return
        if mode == "drip":   # a status line and headers, then a byte now and then, forever
            self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n")
            self.wfile.flush()
            try:
                for ch in ('{"latest":"1.2.0","pad":"' + "x" * 100000):
                    self.wfile.write(ch.encode())
                    self.wfile.flush()
                    time.sleep(0.05)
            except OSError:
                pass
            return

        # Links point at the site as the client named it: by number, or by the name "localhost".
        prefix = self.server.prefix
        host = next((value for name, value in headers if name.lower() == "host"), "")
        if host.startswith("localhost:"):
            prefix = prefix.split("://")[0] + "://" + host
        status, extra, body, announce = reply_for(mode, prefix)
        head = ["HTTP/1.1 " + status, "Content-Type: application/json", "Connection: close"] + extra
        if announce:
            head.append("Content-Length: %d" % len(body))
        self.wfile.write(("\r\n".join(head) + "\r\n\r\n").encode() + body)
        self.wfile.flush()


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def log(self, entry):
        with self.log_lock:
            with open(self.log_path, "a") as log:
                log.write(json.dumps(entry) + "\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--lifetime", type=float, default=120.0)
    parser.add_argument("--tls", action="store_true",
                        help="https with the committed self-signed certificate, which no client trusts")
    args = parser.parse_args()

    server = Server(("127.0.0.1", 0), Handler)
    port = server.server_address[1]
    if args.tls:
        here = os.path.dirname(os.path.abspath(__file__))
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(here, "untrusted-cert.pem"), os.path.join(here, "untrusted-key.pem"))
        server.socket = context.wrap_socket(server.socket, server_side=True)
    server.mode = args.mode
    server.prefix = ("https" if args.tls else "http") + "://127.0.0.1:%d" % port
    server.log_path = args.log
    server.log_lock = threading.Lock()
    server.lifetime = args.lifetime
    reply_for(args.mode, server.prefix) if args.mode not in ("hang", "drip", "stall") else None   # refuse unknown modes now

    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(port, flush=True)
    time.sleep(args.lifetime)
    os._exit(0)


if __name__ == "__main__":
    main()
