// The page around the game: what the browser offers that a window does not -- the save folder in
// the browser's storage, the phone's orientation, the first tap (fullscreen, sound), a hidden
// tab, the back gesture -- handed to the game through its web functions (src/desktop/WebPage.cpp).
"use strict";
(function () {
  const $ = (id) => document.getElementById(id);
  const touchDevice = navigator.maxTouchPoints > 0 || "ontouchstart" in window;
  let running = false;   // main has started
  let upright = false;   // the phone is held in portrait
  let closed = false;
  let startedAt = null;  // ms from the navigation to the game's first frame

  function show(id, on) { $(id).classList.toggle("shown", on); }
  function fail(reason) {
    $("reason").textContent = reason;
    show("loading", false);
    show("failed", true);
  }
  // A line over the top of the page: for good, or for `seconds` beside the lasting one.
  let lasting = "";
  function notice(text, seconds) {
    const n = $("notice");
    if (!seconds) lasting = text;
    n.textContent = seconds && lasting ? lasting + " " + text : text;
    n.style.display = "block";
    if (seconds) setTimeout(() => {
      n.textContent = lasting;
      n.style.display = lasting ? "block" : "none";
    }, seconds * 1000);
  }

  // The game's options a link may carry (tests and the benchmark use them). Only these, each
  // checked: a link never names a file outside the game's own package.
  function gameArguments() {
    const q = new URLSearchParams(location.search);
    const args = ["--content", "/content", "--data-dir", "/save"];
    for (const flag of ["autoplay", "touch"]) if (q.has(flag)) args.push("--" + flag);
    for (const name of ["missions", "levels", "bench-frames", "seed"]) {
      const v = q.get(name);
      if (v !== null && /^[0-9]{1,9}$/.test(v)) args.push("--" + name, v);
    }
    const skill = q.get("skill");
    if (skill && /^[a-z]{1,16}$/.test(skill)) args.push("--skill", skill);
    const scenario = q.get("scenario");
    if (scenario && /^[a-z0-9_]{1,40}\.scn$/.test(scenario)) args.push("--scenario", "/bench/" + scenario);
    if (q.has("transcript")) args.push("--transcript", "-");
    return args;
  }

  if (!window.crossOriginIsolated) {
    // Threads need the isolation headers. The service worker adds them: once it controls the
    // page, one reload is enough.
    if ("serviceWorker" in navigator && window.isSecureContext && !sessionStorage.getItem("ws-reloaded")) {
      navigator.serviceWorker.register("sw.js").then(() => navigator.serviceWorker.ready).then(() => {
        sessionStorage.setItem("ws-reloaded", "1");
        location.reload();
      }).catch((e) => fail("The page could not set itself up (" + e + ")."));
      return;
    }
    fail(window.isSecureContext ? "This browser does not give the page the isolation it needs for its threads."
                                : "Open the game over https (or on localhost): browsers run its threads only there.");
    return;
  }
  if (!document.createElement("canvas").getContext("webgl2")) {
    fail("This browser has no WebGL 2.");
    return;
  }
  if ("serviceWorker" in navigator) navigator.serviceWorker.register("sw.js").catch(() => {});

  // ---- the save folder: IndexedDB behind the game's files, written back at least every second
  let syncing = false, storageBroken = false, saves = 0;
  function storageProblem(why) {
    if (storageBroken) return;
    storageBroken = true;
    const line = "Progress will not be kept: the browser refused its storage (" + why + ").";
    notice(line);
    Module.storageProblem = line;
    if (running) Module.ccall("ws_web_storage_problem", null, ["string"], [line]);
  }
  let again = false;  // asked while a write was under way: one more when it ends
  let loaded = false;  // the save was read from the browser's storage
  let asked = [], writing = [];  // who waits for the next write back, and for the one under way
  function syncSave() {
    if (storageBroken) for (const done of asked.splice(0)) done(false);
    if (storageBroken || !running) return;
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    writing = asked;
    asked = [];
    const started = Date.now();
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) storageProblem(String(err.message || err));
      else {
        ++saves;
        changedMeanwhile(started);
      }
      for (const done of writing) done(!err);
      writing = [];
      if (again || asked.length) {
        again = false;
        syncSave();
      }
    });
  }
  // The browser's copy of a file is known by the file's time, in milliseconds: a file changed
  // again in the millisecond the write back read it would look unchanged to the next one, which
  // would keep the older copy. A file changed since the write back began goes again next time.
  function changedMeanwhile(since) {
    const now = Date.now() + 1;
    const walk = (dir) => {
      for (const name of FS.readdir(dir)) {
        if (name === "." || name === "..") continue;
        const path = dir + "/" + name, st = FS.stat(path);
        if (FS.isDir(st.mode)) walk(path);
        else if (st.mtime.getTime() >= since) FS.utime(path, now, now);
      }
    };
    walk("/save");
  }
  // `done(true)` once the save as it is now is in the browser's storage (a write back that starts
  // after this call has ended well); `done(false)` when it cannot be. A save never read from the
  // browser's storage (refused at the start) is this visit's own: nothing older can come back.
  function saveNow(done) {
    if (!loaded) return done(true);
    if (storageBroken) return done(false);
    asked.push(done);
    if (running) syncSave();
  }
  function mountSave() {
    FS.mkdir("/save");
    try {
      FS.mount(IDBFS, {}, "/save");
    } catch (e) {
      storageProblem(String(e.message || e));
      return;
    }
    addRunDependency("save");
    FS.syncfs(true, (err) => {
      if (err) storageProblem(String(err.message || err));
      else loaded = true;
      removeRunDependency("save");
    });
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
  }

  // ---- the page's events
  function hidden() {
    if (!running) return;
    console.log("page: hidden; the game pauses and saves");
    Module._ws_web_visible(0);  // focus loss: the mission pauses, sound stops, the stores flush
    syncSave();
  }
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden") hidden();
    else if (running) Module._ws_web_visible(1);
  });
  window.addEventListener("pagehide", hidden);

  function checkOrientation() {
    const now = touchDevice && window.innerHeight > window.innerWidth;
    show("rotate", now && !closed);
    if (now === upright) return;
    upright = now;
    if (running) Module._ws_web_upright(upright ? 1 : 0);
  }
  window.addEventListener("resize", checkOrientation);
  window.addEventListener("orientationchange", checkOrientation);

  // The first tap: fullscreen (on phones, where the browser allows it) and sound, which browsers
  // keep silent until the player touches the page.
  function unlockAudio() {
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    if (ctx && ctx.state === "suspended") ctx.resume();
  }
  let firstTap = true;
  function tapped() {
    unlockAudio();
    if (!firstTap) return;
    firstTap = false;
    const root = document.documentElement;
    if (touchDevice && root.requestFullscreen && !document.fullscreenElement) {
      root.requestFullscreen({navigationUI: "hide"})
        .then(() => screen.orientation && screen.orientation.lock ? screen.orientation.lock("landscape") : null)
        .catch(() => {});
    }
  }
  document.addEventListener("pointerdown", tapped, true);
  document.addEventListener("touchstart", tapped, {capture: true, passive: true});
  document.addEventListener("keydown", unlockAudio, true);

  // No page gestures under the fingers.
  for (const type of ["touchmove", "gesturestart", "dblclick", "contextmenu"])
    document.addEventListener(type, (e) => e.preventDefault(), {passive: false});

  // The back gesture is the phone's back key: one history entry of our own takes it each time.
  history.pushState({wavestrike: true}, "");
  window.addEventListener("popstate", () => {
    history.pushState({wavestrike: true}, "");
    if (running && !closed) Module._ws_web_back();
  });

  $("again").addEventListener("click", () => location.reload());

  // The site's own settings: settings.json beside the page (none by default), the web's form of
  // the desktop's settings file: {"analytics": {"endpoint": "https://collector.example/v1/logs"}}.
  // The game checks it as it checks the desktop's. A link cannot set these: a crafted link would
  // send the player's usage statistics wherever it names.
  let settings = null, settingsProblem = "";
  function writeSettings() {
    if (settings !== null) FS.writeFile("/settings.json", settings);
  }

  window.Module = {
    canvas: $("canvas"),
    arguments: gameArguments(),
    preRun: [mountSave, writeSettings],
    print: (text) => console.log(text),
    printErr: (text) => {
      console.warn(text);
      // The game refused to start (its settings, its content): say why rather than load forever.
      if (!running && /^wavestrike: /.test(text)) fail("The game stopped: " + text.slice(12));
    },
    setStatus: (text) => {
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
      if (m) $("bar").firstElementChild.style.width = (100 * m[1] / m[2]).toFixed(1) + "%";
    },
    // The game's first frame is on its way.
    onGameStarted: () => {
      startedAt = performance.now();
      running = true;
      show("loading", false);
      upright = false;
      checkOrientation();
      setInterval(syncSave, 1000);
      if (asked.length) syncSave();
    },
    onGameClosed: () => {
      closed = true;
      show("rotate", false);
      show("closed", true);
      syncSave();
    },
    onAbort: (what) => fail("The game stopped: " + what),
    // The site's settings.json is bad: the game plays on its defaults, sending nothing. Whoever
    // serves the page learns why (the console, the game's log); the player, for a while, that
    // the game is fine.
    onSettingsProblem: (why) => {
      settingsProblem = why;
      console.warn("page: settings.json not used: " + why);
      notice("Usage statistics are not sent: this site's settings.json is not valid (" +
             why.replace(/^settings file \/settings\.json: /, "") + "). The game plays as usual.", 15);
    },
    // Events the collector took are out of the store: the save goes back at once, so a tab closed
    // now does not send them again at its next visit.
    saveSoon: () => syncSave(),
    // The analytics delivery sends a batch only once the save holding it is kept: a tab closed
    // before that would come back to the save as it was and number its next events as those sent.
    saveNow,
  };
  // What a test (or a curious player's console) can ask the running game.
  window.wavestrike = {
    running: () => running,
    waitingForOtherTab: () => waitingForLock,
    startedAt: () => startedAt,
    closed: () => closed,
    upright: () => upright,
    storageProblem: () => Module.storageProblem || "",
    settingsProblem: () => settingsProblem,
    // Where the game shows the object at `path`, in CSS pixels of the page; null when it does not.
    locate: (path) => {
      const at = running ? Module.ccall("ws_web_locate", "string", ["string"], [path]) : "";
      if (!at) return null;
      const canvas = $("canvas"), k = canvas.clientWidth / canvas.width;
      const [x, y, w, h] = at.split(" ").map(Number);
      return {x: x * k, y: y * k, w: w * k, h: h * k};
    },
    saving: () => syncing || again,
    saves: () => saves,
    probe: () => running ? JSON.parse(Module.ccall("ws_web_probe", "string", [], [])) : null,
    prefInt: (key) => running ? Module.ccall("ws_web_pref_int", "number", ["string"], [key]) : null,
  };

  function loadGame() {
    const script = document.createElement("script");
    script.src = "wavestrike.js";
    script.onerror = () => fail("The game's files could not be loaded.");
    document.body.appendChild(script);
  }
  function start() {
    // Offline or with no file, the game starts without: its events wait in the save.
    fetch("settings.json", {cache: "no-cache"})
      .then((r) => {
        if (!r.ok) console.log("page: no settings.json (HTTP " + r.status + "): no usage statistics are sent");
        return r.ok ? r.text() : null;
      })
      .catch((e) => {
        console.log("page: settings.json could not be read (" + e + "): the events wait in the save");
        return null;
      })
      .then((text) => {
        settings = text;
        if (settings !== null) Module.arguments.push("--settings", "/settings.json");
        loadGame();
      });
  }

  // One game per browser, as one per data folder on the desktop: every tab of the page has its
  // own copy of the save in memory and writes it all back, so two tabs would overwrite each
  // other's progress (and send the same analytics events twice). The save's lock is held for the
  // tab's life and let go by the browser however the tab ends; a second tab says the game is
  // open elsewhere and starts by itself once that tab is closed, before it reads the save.
  let waitingForLock = false;
  if (navigator.locks && navigator.locks.request) {
    const held = () => new Promise(() => {});  // never settles: the lock goes with the tab
    navigator.locks.request("wavestrike-save", {ifAvailable: true}, (lock) => {
      if (lock) {
        start();
        return held();
      }
      waitingForLock = true;
      show("loading", false);
      show("elsewhere", true);
      console.log("page: the game is open in another tab; this one waits for it to close");
      navigator.locks.request("wavestrike-save", () => {
        waitingForLock = false;
        show("elsewhere", false);
        show("loading", true);
        start();
        return held();
      });
      return null;
    }).catch((e) => fail("The page could not take its save (" + e + ")."));
  } else {
    start();  // a browser without Web Locks: as before, one tab is up to the player
  }
})();
