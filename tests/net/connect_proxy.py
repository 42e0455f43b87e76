#!/usr/bin/env python3
"""A stand-in web proxy for the update-check tests (Python standard library only).

Listens on 127.0.0.1 on a port the system picks, prints that port on the first line of stdout,
and takes CONNECT requests. Each request's line and headers are appended to the --log file as one
JSON object per line before anything is answered. Then, as --mode says:
  tunnel  answers 200 and carries bytes both ways between the client and the target, which must be
          on this machine (127.0.0.1 or localhost); any other target gets 403
  deny    answers 403 Forbidden
  hang    never answers
A request other than CONNECT gets 405. It ends by itself after --lifetime seconds.
"""
import argparse
import json
import os
import select
import socket
import socketserver
import threading
import time

LOCAL_HOSTS = {"127.0.0.1": "127.0.0.1", "localhost": "127.0.0.1"}


def read_head(sock):
    """The request's head (up to the blank line) and any bytes that came after it."""
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = sock.recv(4096)
        if not chunk or len(data) > 65536:
            return None, b""
        data += chunk
    head, _, rest = data.partition(b"\r\n\r\n")
    return head.decode("latin-1"), rest


def carry(a, b):
    """Bytes both ways until either side closes."""
    sockets = [a, b]
    while True:
        readable, _, _ = select.select(sockets, [], [], 60)
        if not readable:
            return
        for s in readable:
            data = s.recv(65536)
            if not data:
                return
            (b if s is a else a).sendall(data)


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        client = self.request
        head, rest = read_head(client)
        if head is None:
            return
        lines = head.split("\r\n")
        method, _, remainder = lines[0].partition(" ")
        target, _, version = remainder.partition(" ")
        headers = []
        for line in lines[1:]:
            name, _, value = line.partition(":")
            headers.append([name.strip(), value.strip()])
        self.server.log({"method": method, "target": target, "version": version, "headers": headers})

        mode = self.server.mode
        if method != "CONNECT":
            client.sendall(b"HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\n\r\n")
            return
        if mode == "hang":
            time.sleep(self.server.lifetime)
            return
        host, _, port = target.rpartition(":")
        if mode == "deny" or host not in LOCAL_HOSTS or not port.isdigit():
            client.sendall(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n")
            return
        try:
            upstream = socket.create_connection((LOCAL_HOSTS[host], int(port)), timeout=10)
        except OSError:
            client.sendall(b"HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")
            return
        with upstream:
            upstream.settimeout(None)
            client.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
            if rest:
                upstream.sendall(rest)
            try:
                carry(client, upstream)
            except OSError:
                pass


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def log(self, entry):
        with self.log_lock:
            with open(self.log_path, "a") as log:
                log.write(json.dumps(entry) + "\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", required=True, choices=["tunnel", "deny", "hang"])
    parser.add_argument("--log", required=True)
    parser.add_argument("--lifetime", type=float, default=120.0)
    args = parser.parse_args()

    server = Server(("127.0.0.1", 0), Handler)
    server.mode = args.mode
    server.log_path = args.log
    server.log_lock = threading.Lock()
    server.lifetime = args.lifetime

    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    time.sleep(args.lifetime)
    os._exit(0)


if __name__ == "__main__":
    main()
