"""A small client of the Chrome DevTools protocol over --remote-debugging-pipe (no websocket, no
packages): starts Debian's chromium headless with SwiftShader for WebGL 2, opens pages, sends
commands and collects events (console lines above all)."""
import base64
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time


def chromium_path():
    for name in ("chromium", "chromium-browser"):
        p = shutil.which(name)
        if p:
            return p
    return None


class Browser:
    def __init__(self, extra_args=()):
        exe = chromium_path()
        if not exe:
            raise RuntimeError("chromium is not installed (scripts/install-deps.sh installs it)")
        self.profile = tempfile.mkdtemp(prefix="ws-web-test-")
        args = [exe, "--headless=new", "--remote-debugging-pipe", "--use-angle=swiftshader",
                "--enable-unsafe-swiftshader", "--user-data-dir=" + self.profile, "--no-first-run",
                "--no-default-browser-check", "--disable-extensions", "--mute-audio",
                "--autoplay-policy=no-user-gesture-required", "--disable-background-timer-throttling",
                "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows",
                "--window-size=1280,720"]
        # Chromium refuses its sandbox to root; as anyone else it keeps it.
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        args += list(extra_args)
        to_child_r, self._w = os.pipe()
        self._r, from_child_w = os.pipe()

        def wire():
            # The protocol's pipe is the child's fds 3 (commands in) and 4 (answers out).
            a, b = os.dup(to_child_r), os.dup(from_child_w)
            os.dup2(a, 3)
            os.dup2(b, 4)

        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, preexec_fn=wire, pass_fds=(3, 4))
        os.close(to_child_r)
        os.close(from_child_w)
        self._next = 1
        self._lock = threading.Condition()
        self._answers = {}
        self.events = []  # (sessionId, method, params)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        buf = b""
        while True:
            try:
                chunk = os.read(self._r, 1 << 16)
            except OSError:
                chunk = b""
            if not chunk:
                with self._lock:
                    self._lock.notify_all()
                return
            buf += chunk
            while b"\0" in buf:
                raw, buf = buf.split(b"\0", 1)
                msg = json.loads(raw)
                with self._lock:
                    if "id" in msg:
                        self._answers[msg["id"]] = msg
                    else:
                        self.events.append((msg.get("sessionId"), msg.get("method"), msg.get("params", {})))
                    self._lock.notify_all()

    def send(self, method, params=None, session=None, timeout=60):
        with self._lock:
            mid = self._next
            self._next += 1
        msg = {"id": mid, "method": method, "params": params or {}}
        if session:
            msg["sessionId"] = session
        os.write(self._w, json.dumps(msg).encode() + b"\0")
        end = time.time() + timeout
        with self._lock:
            while mid not in self._answers:
                left = end - time.time()
                if left <= 0 or self.proc.poll() is not None:
                    raise RuntimeError("no answer to %s" % method)
                self._lock.wait(left)
            answer = self._answers.pop(mid)
        if "error" in answer:
            raise RuntimeError("%s: %s" % (method, answer["error"].get("message")))
        return answer.get("result", {})

    def new_page(self):
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        return Page(self, session, target)

    def close(self):
        try:
            self.send("Browser.close", timeout=5)
        except Exception:
            pass
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


class Page:
    def __init__(self, browser, session, target):
        self.b, self.session, self.target = browser, session, target
        self.console = []  # every console line of the page, in order
        self.downloaded = {}  # request id -> bytes received (compressed, headers included)
        self._seen = 0
        for domain in ("Page", "Runtime", "Network"):
            self.send(domain + ".enable")

    def close(self):
        self.b.send("Target.closeTarget", {"targetId": self.target})

    def send(self, method, params=None, timeout=60):
        return self.b.send(method, params, self.session, timeout)

    def pump(self):
        """Moves the page's console lines from the browser's events into self.console."""
        with self.b._lock:
            events = self.b.events[self._seen:]
            self._seen = len(self.b.events)
        for session, method, params in events:
            if session != self.session:
                continue
            if method == "Runtime.consoleAPICalled":
                text = " ".join(str(a.get("value", a.get("description", ""))) for a in params.get("args", []))
                self.console.append(text)
            elif method == "Network.loadingFinished":
                self.downloaded[params["requestId"]] = params.get("encodedDataLength", 0)
            elif method == "Runtime.exceptionThrown":
                d = params.get("exceptionDetails", {})
                self.console.append("exception: " + str(d.get("exception", {}).get("description", d.get("text"))))
        return events

    def eval(self, expression, timeout=60):
        r = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                           "awaitPromise": True}, timeout)
        if "exceptionDetails" in r:
            raise RuntimeError("page: %s: %s" % (expression, r["exceptionDetails"].get("text")))
        return r.get("result", {}).get("value")

    def wait(self, what, timeout=60, step=0.1):
        """Waits until `what()` is true (it may read the console); returns its value."""
        end = time.time() + timeout
        while True:
            self.pump()
            v = what()
            if v:
                return v
            if time.time() > end:
                return v
            time.sleep(step)

    def wait_line(self, needle, timeout=60, start=0):
        def found():
            for i in range(start, len(self.console)):
                if needle in self.console[i]:
                    return self.console[i]
            return None
        return self.wait(found, timeout)

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))
        return path
