#!/usr/bin/env python3
"""Serves the web page (build-web/) the way it needs: cross-origin isolated (its threads use
SharedArrayBuffer), the right types (application/wasm lets the browser compile while it
downloads), gzip for every file that shrinks, and revalidation by ETag so the service worker's
copy of a file already downloaded costs no second download. Answers carry CORS headers so the
page's own web requests (and a test's) may read them.

  serve.py DIR [--host 127.0.0.1] [--port 8080] [--https] [--settings FILE]

--settings FILE serves FILE as the page's settings.json (read at each request; none while FILE
does not exist): trying the page against a collector without putting a file into the build.

--https serves over TLS with a self-signed certificate made with openssl (kept in DIR/.cert):
a phone on the same network needs https to run the game (browsers give threads only to secure
pages); the phone asks once to accept the certificate.
"""
import argparse
import gzip
import hashlib
import http.server
import os
import posixpath
import ssl
import subprocess
import sys
import threading
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".txt": "text/plain; charset=utf-8",
}


class Files:
    """Each file's bytes, gzip form and ETag, read again when the file changes."""

    def __init__(self, root):
        self.root = os.path.realpath(root)
        self.lock = threading.Lock()
        self.cache = {}

    def path_of(self, url_path):
        path = posixpath.normpath(urllib.parse.unquote(url_path.split("?", 1)[0]))
        parts = [p for p in path.split("/") if p and p not in (".", "..")]
        if any(p.startswith(".") for p in parts):
            return None  # the build's own folders (.build, .cert) are not served
        full = os.path.realpath(os.path.join(self.root, *parts))
        if full != self.root and not full.startswith(self.root + os.sep):
            return None
        if os.path.isdir(full):
            full = os.path.join(full, "index.html")
        return full if os.path.isfile(full) else None

    def get(self, full):
        st = os.stat(full)
        key = (st.st_mtime_ns, st.st_size)
        with self.lock:
            hit = self.cache.get(full)
            if hit and hit[0] == key:
                return hit[1]
        with open(full, "rb") as f:
            data = f.read()
        packed = gzip.compress(data, 6)
        entry = {
            "data": data,
            "gzip": packed if len(packed) < len(data) * 0.9 else None,
            "etag": '"%s"' % hashlib.sha256(data).hexdigest()[:20],
        }
        with self.lock:
            self.cache[full] = (key, entry)
        return entry


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"  # every answer has its length: connections are kept
    files = None
    settings = None  # the file served as /settings.json, when given
    sent = 0  # bytes of bodies sent, for the benchmark's first-visit figure

    def log_message(self, fmt, *args):
        if os.environ.get("WS_SERVE_QUIET") != "1":
            sys.stderr.write("serve: " + (fmt % args) + "\n")

    def common_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cross-Origin-Resource-Policy", "cross-origin")
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Cache-Control", "no-cache")

    def do_OPTIONS(self):
        self.send_response(204)
        self.common_headers()
        self.send_header("Access-Control-Allow-Methods", "GET, HEAD, OPTIONS")
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_HEAD(self):
        self.answer(body=False)

    def do_GET(self):
        self.answer(body=True)

    def answer(self, body):
        full = self.files.path_of(self.path)
        if self.settings and self.path.split("?", 1)[0] == "/settings.json":
            full = self.settings if os.path.isfile(self.settings) else None
        if not full:
            self.send_response(404)
            self.common_headers()
            self.send_header("Content-Type", "text/plain; charset=utf-8")
            self.send_header("Content-Length", "10")
            self.end_headers()
            if body:
                self.wfile.write(b"not found\n")
            return
        entry = self.files.get(full)
        if self.headers.get("If-None-Match") == entry["etag"]:
            self.send_response(304)
            self.common_headers()
            self.send_header("ETag", entry["etag"])
            self.end_headers()
            return
        data = entry["data"]
        gz = entry["gzip"] and "gzip" in (self.headers.get("Accept-Encoding") or "")
        if gz:
            data = entry["gzip"]
        self.send_response(200)
        self.common_headers()
        self.send_header("Content-Type", TYPES.get(os.path.splitext(full)[1], "application/octet-stream"))
        self.send_header("ETag", entry["etag"])
        self.send_header("Vary", "Accept-Encoding")
        if gz:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if body:
            self.wfile.write(data)
            Handler.sent += len(data)


def certificate(folder):
    os.makedirs(folder, exist_ok=True)
    cert, key = os.path.join(folder, "cert.pem"), os.path.join(folder, "key.pem")
    if not (os.path.exists(cert) and os.path.exists(key)):
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "365",
                        "-subj", "/CN=wavestrike-local", "-keyout", key, "-out", cert],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return cert, key


def main():
    ap = argparse.ArgumentParser(description="Serve the Wavestrike web page")
    ap.add_argument("dir")
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--port", type=int, default=8080)
    ap.add_argument("--https", action="store_true")
    ap.add_argument("--settings", help="a file served as the page's settings.json")
    args = ap.parse_args()
    if not os.path.isfile(os.path.join(args.dir, "index.html")):
        print("serve: %s has no index.html (make web builds it)" % args.dir, file=sys.stderr)
        return 2
    Handler.files = Files(args.dir)
    Handler.settings = os.path.abspath(args.settings) if args.settings else None
    server = http.server.ThreadingHTTPServer((args.host, args.port), Handler)
    scheme = "http"
    if args.https:
        cert, key = certificate(os.path.join(args.dir, ".cert"))
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(cert, key)
        server.socket = ctx.wrap_socket(server.socket, server_side=True)
        scheme = "https"
    host = "localhost" if args.host in ("127.0.0.1", "::1") else args.host
    print("serving %s on %s://%s:%d/" % (args.dir, scheme, host, server.server_address[1]), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
