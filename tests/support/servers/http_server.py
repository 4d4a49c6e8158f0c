#!/usr/bin/env python3
"""A small HTTP server for tests, bound to 127.0.0.1.

Serves the files of one directory over HTTP/1.1 (connections kept open)
with strong ETags (a hash of the content, or the text of <file>.etag; weak ones with --weak-etag) and
Last-Modified, answers If-None-Match and If-Modified-Since with 304, a
"Range: bytes=N-" (with a matching If-Range, when one is sent) with 206, and
logs every request as "METHOD PATH STATUS BODY_BYTES CLIENT_PORT RANGE_START
USER_AGENT" to a log file (RANGE_START "-" without a range). A file
NAME.location makes GET /NAME answer 302 with its first line as Location (a
second line "endless" sends a body that never ends); a file NAME.status makes
it answer the status on its first line with no body, and the rest of that
line as Retry-After. With --stall it accepts connections and never answers;
with --stall-after N it sends the headers and N bytes of a file's body and
then holds the connection; with --rate N it sends bodies at N bytes a second;
with --tls-cert it speaks HTTPS. The chosen port is printed as the first
line on stdout.
"""

import argparse
import email.utils
import hashlib
import http.server
import os
import re
import socket
import ssl
import sys
import threading
import time


def make_handler(root, log_path, use_etag, use_last_modified, weak_etag, stall_after, rate):
    log_lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        server_version = "TestServer/1.0"
        protocol_version = "HTTP/1.1"
        # Headers and body go out as separate writes: without this a kept
        # connection waits for the client's delayed acknowledgement.
        disable_nagle_algorithm = True

        def log_message(self, fmt, *args):  # requests go to our own log
            pass

        def log_request_line(self, status, body_bytes, range_start="-"):
            agent = "".join(c for c in (self.headers.get("User-Agent") or "-") if " " <= c <= "~")
            port = self.client_address[1]
            with log_lock, open(log_path, "a", encoding="ascii") as log:
                log.write(f"GET {self.path} {status} {body_bytes} {port} {range_start} {agent}\n")

        def send_body(self, data):
            if rate is None:
                self.wfile.write(data)
                return
            step = max(1, rate // 10)
            for i in range(0, len(data), step):
                self.wfile.write(data[i:i + step])
                self.wfile.flush()
                time.sleep(0.1)

        def do_GET(self):
            name = self.path.split("?", 1)[0].lstrip("/")
            full = os.path.realpath(os.path.join(root, name))
            inside = full.startswith(os.path.realpath(root) + os.sep)
            if inside and os.path.isfile(full + ".location"):
                with open(full + ".location", encoding="ascii") as f:
                    lines = f.read().split("\n")
                endless = len(lines) > 1 and lines[1].strip() == "endless"
                self.send_response(302)
                self.send_header("Location", lines[0].strip())
                if endless:
                    self.send_header("Connection", "close")
                    self.log_request_line(302, 0)
                    self.end_headers()
                    try:
                        while True:
                            self.wfile.write(b"x" * 65536)
                    except OSError:
                        return
                self.send_header("Content-Length", "7")
                self.log_request_line(302, 7)
                self.end_headers()
                self.wfile.write(b"elsewhe")
                return
            if inside and os.path.isfile(full + ".status"):
                with open(full + ".status", encoding="ascii") as f:
                    fields = f.read().strip().split(" ", 1)
                status = int(fields[0])
                self.send_response(status)
                if len(fields) > 1:
                    self.send_header("Retry-After", fields[1])
                self.send_header("Content-Length", "0")
                self.log_request_line(status, 0)
                self.end_headers()
                return
            if not full.startswith(os.path.realpath(root) + os.sep) or not os.path.isfile(full):
                self.send_response(404)
                self.send_header("Content-Length", "0")
                self.log_request_line(404, 0)
                self.end_headers()
                return
            with open(full, "rb") as f:
                body = f.read()
            mtime = int(os.stat(full).st_mtime)
            etag = '"' + hashlib.sha256(body).hexdigest()[:32] + '"'
            if os.path.isfile(full + ".etag"):  # a tag that does not follow the bytes
                with open(full + ".etag", encoding="ascii") as f:
                    etag = f.read().strip()
            if weak_etag:
                etag = "W/" + etag
            if self.not_modified(etag, mtime):
                self.send_response(304)
                if use_etag:
                    self.send_header("ETag", etag)
                self.log_request_line(304, 0)
                self.end_headers()
                return
            start = self.range_start(etag, len(body))
            self.send_response(200 if start is None else 206)
            self.send_header("Content-Type", "application/octet-stream")
            if start is not None:
                self.send_header("Content-Range", f"bytes {start}-{len(body) - 1}/{len(body)}")
                body = body[start:]
            self.send_header("Content-Length", str(len(body)))
            if use_etag:
                self.send_header("ETag", etag)
            if use_last_modified:
                self.send_header("Last-Modified", email.utils.formatdate(mtime, usegmt=True))
            # Each request is logged before its answer goes out, so a client that
            # has the answer always finds the request in the log.
            self.log_request_line(200 if start is None else 206, len(body),
                                  "-" if start is None else start)
            self.end_headers()
            try:
                if stall_after is not None:
                    self.wfile.write(body[:stall_after])
                    self.wfile.flush()
                    while True:
                        time.sleep(3600)
                self.send_body(body)
            except OSError:
                self.close_connection = True

        def range_start(self, etag, size):
            """The first byte of a "bytes=N-" range to answer with 206, else None."""
            wanted = self.headers.get("Range")
            match = re.fullmatch(r"bytes=(\d+)-", wanted or "")
            if match is None or int(match.group(1)) >= size:
                return None
            if_range = self.headers.get("If-Range")
            if if_range is not None and (not use_etag or if_range.strip() != etag):
                return None
            return int(match.group(1))

        def not_modified(self, etag, mtime):
            inm = self.headers.get("If-None-Match")
            if inm is not None:
                return use_etag and etag in [t.strip() for t in inm.split(",")]
            ims = self.headers.get("If-Modified-Since")
            if ims is not None and use_last_modified:
                try:
                    since = email.utils.parsedate_to_datetime(ims).timestamp()
                except (TypeError, ValueError):
                    return False
                return mtime <= since
            return False

    return Handler


def stall(sock):
    held = []
    while True:
        conn, _ = sock.accept()
        held.append(conn)  # never read, never answered


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=".")
    parser.add_argument("--log", default=os.devnull)
    parser.add_argument("--no-etag", action="store_true")
    parser.add_argument("--no-last-modified", action="store_true")
    parser.add_argument("--stall", action="store_true")
    parser.add_argument("--stall-after", type=int)
    parser.add_argument("--weak-etag", action="store_true")
    parser.add_argument("--rate", type=int)
    parser.add_argument("--tls-cert")
    parser.add_argument("--tls-key")
    args = parser.parse_args()

    if args.stall:
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.bind(("127.0.0.1", 0))
        sock.listen(16)
        print(sock.getsockname()[1], flush=True)
        stall(sock)
        return

    handler = make_handler(args.root, args.log, not args.no_etag, not args.no_last_modified,
                           args.weak_etag, args.stall_after, args.rate)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    if args.tls_cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls_cert, args.tls_key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
