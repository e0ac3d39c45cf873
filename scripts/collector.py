#!/usr/bin/env python3
"""A local OTLP/HTTP logs collector for the game's analytics delivery (tests, trying it out).

    scripts/collector.py --store FILE.jsonl [--port N] [--port-file FILE] [--allow-origin ORIGIN]...

Takes OTLP/HTTP JSON logs (POST to any path but /control and /stats, e.g. /v1/logs) and keeps
each log record once by its `event.id` attribute: one JSON line per event in the store file
(id, name, time in seconds, session, version), in the order first received. A record seen again
(a batch sent again after a kill or a lost answer) is counted as a duplicate and not stored twice.
An `event.id` seen again with another name or time is no copy but another event under a used id
(a device that gave the same id twice): it is counted as a conflict, and it is not stored either,
as a collector keeping each id once would not. The store is read back at start, so a restarted
collector still knows what it has.

It can be told to misbehave, for the next COUNT requests (default: until told otherwise):

    POST /control  {"mode": "ok" | "503" | "400" | ... | "drop" | "stall",
                    "count": N, "seconds": S, "retry_after": S}

  a status code (503, 400)  that answer, nothing stored (Retry-After with retry_after)
  drop                      the connection is closed without an answer, nothing stored
  stall                     the batch is stored, then the answer waits S seconds (default 30):
                            the sender gives up and sends it again

A list of such modes is a plan: each holds for its count, then the next; then "ok".

Web pages: a browser sends the page's origin with each request. Only the origins given with
--allow-origin (the game's page, e.g. http://127.0.0.1:8080) may send batches: their preflight
(OPTIONS) is answered and every answer to them carries Access-Control-Allow-Origin (and exposes
Retry-After). A request from any other page is refused (403) before anything is stored: without
that, any site the tester visits could post records into the store, since a browser sends a
simple cross-origin POST without asking first. /control and /stats take no browser requests at
all. Tools (curl, the game on the desktop) send no origin and are not concerned.

GET /stats answers {"requests", "records", "stored", "duplicates", "conflicts", "in_flight",
"answers", "largest_batch", "preflights", "duplicates_by_session"} (the duplicates counted by the
session.id they carry). Standard library only. --port 0 (the default) takes a free port; --port-file
gets its number once the collector listens.
"""
import argparse
import http.server
import json
import os
import re
import socketserver
import subprocess
import sys
import threading
import time
import urllib.request


class State:
    def __init__(self, store):
        self.lock = threading.Lock()
        self.store = store
        self.ids = {}  # event.id -> (name, time) of the event stored under it
        self.requests = 0
        self.records = 0
        self.duplicates = 0
        self.conflicts = 0
        self.by_session = {}  # session.id -> duplicates of it
        self.in_flight = 0
        self.largest = 0
        self.preflights = 0
        self.answers = {}
        self.mode = {"mode": "ok", "count": -1}
        self.plan = []  # the modes that follow this one, each for its count
        if os.path.exists(store):
            with open(store) as f:
                for line in f:
                    line = line.strip()
                    if line:
                        r = json.loads(line)
                        self.ids[r["id"]] = (r["name"], r["time"])

    def next_mode(self):
        with self.lock:
            m = dict(self.mode)
            if self.mode["count"] > 0:
                self.mode["count"] -= 1
                if self.mode["count"] == 0:
                    self.mode = self.plan.pop(0) if self.plan else {"mode": "ok", "count": -1}
            return m

    def answered(self, code):
        with self.lock:
            self.answers[str(code)] = self.answers.get(str(code), 0) + 1


def records_of(doc):
    """The events of an OTLP logs request, or raises ValueError when it is not one."""
    out = []
    for rl in doc["resourceLogs"]:
        for sl in rl.get("scopeLogs", []):
            for rec in sl.get("logRecords", []):
                attrs = {a["key"]: a["value"].get("stringValue") for a in rec.get("attributes", [])}
                if not attrs.get("event.id"):
                    raise ValueError("a log record without event.id")
                out.append({"id": attrs["event.id"], "name": rec["body"]["stringValue"],
                            "time": int(rec.get("timeUnixNano", "0")) / 1e9,
                            "session": attrs.get("session.id", ""), "version": attrs.get("app.version", "")})
    return out


def handler_for(state, origins=()):
    origins = frozenset(origins)

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, fmt, *args):  # quiet: the stats say what happened
            pass

        def cors(self):
            """The CORS headers of an answer to an allowed page."""
            origin = self.headers.get("Origin")
            if origin is None or origin not in origins:
                return []
            return [("Access-Control-Allow-Origin", origin), ("Vary", "Origin"),
                    ("Access-Control-Expose-Headers", "Retry-After")]

        def refused_page(self):
            """True (and answered 403) for a browser's request that may not reach this path."""
            origin = self.headers.get("Origin")
            if origin is None:
                return False
            if origin in origins and self.path not in ("/control", "/stats"):
                return False
            self.answer(403, b'{"error": "this origin may not send here"}')
            return True

        def answer(self, code, body=b"{}", headers=()):
            self.send_response(code)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            for k, v in list(headers) + self.cors():
                self.send_header(k, v)
            self.end_headers()
            self.wfile.write(body)
            state.answered(code)

        def do_OPTIONS(self):
            if self.refused_page():
                return
            if self.headers.get("Origin") is None:
                return self.answer(204, b"", [("Allow", "POST, OPTIONS")])
            self.send_response(204)
            for k, v in self.cors() + [("Access-Control-Allow-Methods", "POST"),
                                       ("Access-Control-Allow-Headers", "Content-Type"),
                                       ("Access-Control-Max-Age", "600"), ("Content-Length", "0")]:
                self.send_header(k, v)
            self.end_headers()
            with state.lock:
                state.preflights += 1

        def do_GET(self):
            if self.refused_page():
                return
            if self.path != "/stats":
                return self.answer(404)
            with state.lock:
                stats = {"requests": state.requests, "records": state.records, "stored": len(state.ids),
                         "duplicates": state.duplicates, "conflicts": state.conflicts,
                         "in_flight": state.in_flight, "answers": state.answers, "largest_batch": state.largest,
                         "preflights": state.preflights, "duplicates_by_session": state.by_session}
            self.answer(200, json.dumps(stats).encode())

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            body = self.rfile.read(length)
            if self.refused_page():
                return
            if self.path == "/control":
                try:
                    plan = json.loads(body)
                    plan = [dict(m) for m in (plan if isinstance(plan, list) else [plan])]
                    for m in plan:
                        m.setdefault("count", -1)
                        str(m["mode"])
                    with state.lock:
                        state.mode, state.plan = plan[0], plan[1:]
                except (ValueError, TypeError, KeyError, IndexError):
                    return self.answer(400)
                return self.answer(200)
            with state.lock:
                state.requests += 1
            mode = state.next_mode()
            kind = str(mode["mode"])
            if kind == "drop":
                self.close_connection = True
                self.connection.shutdown(2)
                return
            if kind.isdigit():
                headers = [("Retry-After", str(mode["retry_after"]))] if "retry_after" in mode else []
                return self.answer(int(kind), b'{"error": "told to"}', headers)
            try:
                recs = records_of(json.loads(body))
            except (ValueError, KeyError, TypeError) as e:
                return self.answer(400, json.dumps({"error": str(e)}).encode())
            with state.lock:
                state.records += len(recs)
                state.largest = max(state.largest, len(recs))
                with open(state.store, "a") as f:
                    for r in recs:
                        seen = state.ids.get(r["id"])
                        if seen is None:
                            state.ids[r["id"]] = (r["name"], r["time"])
                            f.write(json.dumps(r) + "\n")
                        elif seen == (r["name"], r["time"]):
                            state.duplicates += 1
                            state.by_session[r["session"]] = state.by_session.get(r["session"], 0) + 1
                        else:
                            state.conflicts += 1
                    f.flush()
                    os.fsync(f.fileno())
            if kind == "stall":
                with state.lock:
                    state.in_flight += 1
                time.sleep(float(mode.get("seconds", 30)))
                with state.lock:
                    state.in_flight -= 1
            try:
                self.answer(200)
            except OSError:
                pass  # the sender gave up waiting

    return Handler


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


class Running:
    """This collector as a process of a script's or a test's own, on `port` (0: one the system
    picks), taking browser batches from `origins` only. It is known to be up, and to be this one,
    once it has written its port file: another program on the port would take the game's
    batches."""

    def __init__(self, folder, port=0, origins=()):
        self.store = os.path.join(folder, "collector.jsonl")
        port_file = os.path.join(folder, "collector.port")
        if os.path.exists(port_file):
            os.remove(port_file)
        cmd = [sys.executable, os.path.abspath(__file__), "--store", self.store, "--port", str(port),
               "--port-file", port_file]
        for o in origins:
            cmd += ["--allow-origin", o]
        self.proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL)
        end = time.time() + 10
        while not os.path.exists(port_file):
            if self.proc.poll() is not None or time.time() > end:
                self.proc.kill()
                raise SystemExit("collector: could not listen on port %d" % port)
            time.sleep(0.025)
        with open(port_file) as f:
            self.port = int(f.read())
        self.base = "http://127.0.0.1:%d" % self.port

    def http(self, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        with urllib.request.urlopen(urllib.request.Request(self.base + path, data), timeout=10) as r:
            return json.loads(r.read() or b"{}")

    def stats(self):
        return self.http("/stats")

    def records(self):
        if not os.path.exists(self.store):
            return []
        with open(self.store) as f:
            return [json.loads(line) for line in f if line.strip()]

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--store", required=True)
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--port-file")
    p.add_argument("--allow-origin", action="append", default=[], metavar="ORIGIN",
                   help="a web page's origin (scheme://host:port) that may send batches; repeatable")
    a = p.parse_args()
    for o in a.allow_origin:
        if not re.fullmatch(r"https?://[^/\s]+", o):
            p.error("--allow-origin takes scheme://host[:port], no path: %r" % o)
    state = State(a.store)
    server = Server(("127.0.0.1", a.port), handler_for(state, a.allow_origin))
    if a.port_file:
        tmp = a.port_file + ".tmp"
        with open(tmp, "w") as f:
            f.write(str(server.server_address[1]))
        os.replace(tmp, a.port_file)
    print("collector: listening on http://127.0.0.1:%d/v1/logs, storing in %s" % (server.server_address[1], a.store),
          flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
