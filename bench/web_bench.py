#!/usr/bin/python3
"""The page's speed and size, measured in headless Chromium as players meet it.

  bench/web_bench.py --page build-web/orrinwick.html [--rounds N] [--history FILE]

- First visits: every load is a new browser process with a new profile (no
  compiled code, no cache, no kept settings), as a player first opens the
  file or the site. Each condition runs N paired rounds (10 unless told): in
  each round the page and its bare markup (the page less its scripts and the
  data only they read, so its markup and style alone) load in turn, the
  order alternating from round to round. The conditions:
    opened from disk and served (a static host on 127.0.0.1, cross-origin
    isolated so that the browser reports paint times finer than 4 ms), at
    desktop CPU and with the CPU slowed 4x and 6x (DevTools'
    Emulation.setCPUThrottlingRate); and served gzip over a mobile link
    (150 ms round trip, 1.6 Mbit/s down, 750 kbit/s up, through
    Network.emulateNetworkConditions) with the CPU slowed 4x.
  For each load it takes:
    first paint: the browser's first contentful paint;
    figures shown: for the page, when the last of the figures the start
      shows was first painted (the browser's own report, Element Timing); for
      the bare markup, its first paint;
    first input answered: from the first paint on, the level's step button
      is clicked every 16 ms (a frame) until the figures change from those of
      the start (and from the markup's own): the moment they do (the DOM
      updated by the page's handler); beside it, how many of the clicks given
      until then the level took (every click applied once takes them all).
  The figure is the median of the paired ratios (page / bare), with their
  middle half (first to third quartile); the times beside it are medians.
  At desktop CPU, a third load in each round is the markup with the core's
  bytes but no script: what reading a document that carries its core costs
  the browser before any of the program runs.
- A typed change: the time from a field's input event to the figures
  updated (the whole handler: the entry check in the core, the view, the
  DOM), median of many changes. Goal: under 1 ms.
- A plan recomputed: the time from a typed change of the plan view's
  spending order to its 99 rows, its step line and its chart redrawn (the
  core's plan and the DOM), median of many changes. Goal: under 5 ms.
- Size: the file gzipped at level 9.

The machine's load average is read before and after each condition. The run
is appended, dated, to bench/history.md (or --history FILE; --history ''
appends nowhere).
"""
import argparse
import datetime
import functools
import gzip
import http.server
import json
import os
import pathlib
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "web"))
import page_test  # noqa: E402  (the same browser set-up as the tests)

# A phone on a mobile link, as browsers' tools emulate one: 150 ms round
# trip, 1.6 Mbit/s down, 750 kbit/s up (bytes a second below).
MOBILE = {"offline": False, "latency": 150, "downloadThroughput": 1_600_000 // 8,
          "uploadThroughput": 750_000 // 8}

# (name, how it is opened: disk / served / gzip, CPU slowdown, network)
CONDITIONS = [
    ("desktop CPU, served", "served", 1, None),
    ("desktop CPU, opened from disk", "disk", 1, None),
    ("CPU 4x, served", "served", 4, None),
    ("CPU 4x, opened from disk", "disk", 4, None),
    ("CPU 6x, served", "served", 6, None),
    ("CPU 6x, opened from disk", "disk", 6, None),
    ("mobile link, CPU 4x, served gzip", "gzip", 4, MOBILE),
]

# Where the step of the level is clicked: a step is always allowed below the
# highest level, and it changes the points left to spend.
TAP = 'button[data-action="step-up"][data-key="Status.LV"]'
TAP_FIELD = 'input[data-key="Status.LV"]'
TAP_EVERY_MS = 16
# The first input answered on the mobile link by the page of 2027-01-04, whose
# script dropped a click given before it had started: a page that keeps them
# answers no later.
FIRST_INPUT_BEFORE_MS = 929

# Installed before any of the page's own script runs: it collects the
# browser's paint reports for the figures (the first of each element), and,
# given the figures the start shows, clicks from the first paint on until the
# figures answer.
OBSERVE = """
(() => {
const cfg = %s;
window.benchFigures = new Map();
new PerformanceObserver((list) => {
  for (const e of list.getEntries()) {
    if (e.element && !window.benchFigures.has(e.element)) {
      window.benchFigures.set(e.element, e.renderTime || e.loadTime);
    }
  }
}).observe({type: 'element', buffered: true});
if (!cfg.tap) return;
const tap = window.benchTap = {given: 0, startedAt: null, answeredAt: null};
const texts = () => [...document.querySelectorAll('[elementtiming="figure"]')]
    .map((e) => e.textContent).join('\\u0001');
const start = cfg.start.join('\\u0001');
const markup = cfg.markup.join('\\u0001');
const watch = new MutationObserver(() => {
  if (tap.answeredAt !== null || tap.given === 0) return;
  const now = texts();
  if (now !== start && now !== markup) {
    tap.answeredAt = performance.now();
    watch.disconnect();
  }
});
const click = () => {
  if (tap.answeredAt !== null) return;
  const b = document.querySelector(cfg.tap);
  if (b) {
    b.click();
    ++tap.given;
  }
  setTimeout(click, cfg.every);
};
new PerformanceObserver((list, observer) => {
  if (tap.startedAt !== null || !list.getEntriesByName('first-contentful-paint').length) return;
  observer.disconnect();
  tap.startedAt = performance.now();
  watch.observe(document, {subtree: true, childList: true, characterData: true});
  click();
}).observe({type: 'paint', buffered: true});
})();
"""

# Waits for the document to have shown what it has to show and answers its
# times. The page: marked ready, every figure the start shows painted, its
# first input answered, then a moment for clicks still queued to land. The
# markup: loaded and painted.
SHOWN = """
const page = arguments[0];
const cfg = arguments[1];
const done = arguments[arguments.length - 1];
const fcp = () => performance.getEntriesByName('first-contentful-paint')[0];
const finish = () => {
  const r = {paint: fcp().startTime};
  if (page) {
    const figures = [...document.querySelectorAll('[elementtiming="figure"]')];
    r.shown = Math.max(...figures.filter((e, i) => cfg.start[i] !== '')
                                  .map((e) => window.benchFigures.get(e)));
    r.ready = window.orrinwickReadyAt === undefined ? null : window.orrinwickReadyAt;
    if (cfg.tap) {
      r.answered = window.benchTap.answeredAt;
      r.given = window.benchTap.given;
      r.level = document.querySelector(cfg.field).value;
    }
  }
  done(r);
};
const check = () => {
  const nav = performance.getEntriesByType('navigation')[0];
  if (!nav || nav.loadEventEnd === 0 || !fcp()) return setTimeout(check, 5);
  if (!page) return finish();
  if (document.documentElement.dataset.ready !== 'true') return setTimeout(check, 5);
  const figures = [...document.querySelectorAll('[elementtiming="figure"]')];
  if (!figures.every((e, i) => cfg.start[i] === '' || window.benchFigures.has(e))) {
    return setTimeout(check, 5);
  }
  // A page that never answers is reported so after 10 s of clicks.
  const tap = window.benchTap;
  if (cfg.tap && tap.answeredAt === null && performance.now() - tap.startedAt < 10000) {
    return setTimeout(check, 5);
  }
  // Two frames and a little more: clicks the page kept are applied by then.
  requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(finish, 100)));
};
check();
"""

# The figures' texts in document order and the level, once the page is
# ready (for the start) or as the markup has them.
TEXTS = """
const done = arguments[arguments.length - 1];
const field = arguments[0];
const check = () => {
  if (document.readyState !== 'complete' ||
      (document.querySelector('script') && document.documentElement.dataset.ready !== 'true')) {
    return setTimeout(check, 5);
  }
  const f = document.querySelector(field);
  done({texts: [...document.querySelectorAll('[elementtiming="figure"]')].map((e) => e.textContent),
        level: f ? f.value : null});
};
check();
"""


class Host(http.server.SimpleHTTPRequestHandler):
    """Serves the pages as a static host would, cross-origin isolated: only
    then does the browser report paint times finer than 4 ms. With gzip set,
    a file is sent gzipped (level 9) to a browser that accepts it."""

    gzip = False

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def do_GET(self):
        path = pathlib.Path(self.translate_path(self.path))
        if not (self.gzip and path.is_file() and "gzip" in self.headers.get("Accept-Encoding", "")):
            return super().do_GET()
        body = gzip.compress(path.read_bytes(), 9)
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(str(path)))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class GzipHost(Host):
    gzip = True


def serve(folder, handler):
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(handler, directory=str(folder)))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}"


def load_average():
    return float(pathlib.Path("/proc/loadavg").read_text().split()[0])


def first_visit(downloads, url, script, args, cpu=1, network=None):
    """One load in a new browser process: the script's answer."""
    driver = page_test.make_driver(downloads)
    try:
        driver.set_script_timeout(120)
        if cpu > 1:
            driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": cpu})
        if network:
            driver.execute_cdp_cmd("Network.enable", {})
            driver.execute_cdp_cmd("Network.emulateNetworkConditions", network)
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                               {"source": OBSERVE % json.dumps(args.get("observe", {}))})
        driver.get(url)
        if url.startswith("http"):
            assert driver.execute_script("return crossOriginIsolated"), "the host is not isolated"
        return driver.execute_async_script(script, *args.get("script", []))
    finally:
        driver.quit()


def quartiles(v):
    if len(v) < 2:
        return v[0], v[0]
    q = statistics.quantiles(v, n=4, method="inclusive")
    return q[0], q[2]


def condition_rounds(downloads, urls, cpu, network, rounds, with_core, cfg, start_level):
    """N paired rounds of one condition: medians and counts."""
    observe = {"tap": TAP, "every": TAP_EVERY_MS, "start": cfg["start"], "markup": cfg["markup"]}
    page_args = {"observe": observe, "script": [True, {**observe, "field": TAP_FIELD}]}
    bare_args = {"script": [False, {}]}
    t = {k: [] for k in ("page paint", "shown", "ready", "answered", "bare paint", "core paint",
                         "ratio", "core ratio")}
    lacking = given = applied = unanswered = 0
    load = [load_average()]
    for i in range(rounds):
        loads = [("bare", urls["bare"], bare_args), ("page", urls["page"], page_args)]
        if with_core:
            loads.append(("core", urls["core"], bare_args))
        # Each load first, last and between equally often over the rounds.
        shift = i % len(loads)
        loads = loads[shift:] + loads[:shift]
        if (i // len(loads)) % 2:
            loads.reverse()
        got = {}
        for name, url, a in loads:
            got[name] = first_visit(downloads, url, SHOWN, a, cpu, network)
        p, b = got["page"], got["bare"]
        t["page paint"].append(p["paint"])
        t["shown"].append(p["shown"])
        if p["ready"] is not None:
            t["ready"].append(p["ready"])
        t["bare paint"].append(b["paint"])
        t["ratio"].append(p["shown"] / b["paint"])
        if with_core:
            t["core paint"].append(got["core"]["paint"])
            t["core ratio"].append(got["core"]["paint"] / b["paint"])
        # A first paint without the figures: they were painted in a later frame.
        if p["shown"] > p["paint"]:
            lacking += 1
        if p["answered"] is None:
            unanswered += 1
        else:
            t["answered"].append(p["answered"])
        given += p["given"]
        applied += int(p["level"]) - start_level if p["level"] else 0
    load.append(load_average())
    m = {k: (statistics.median(v) if v else None) for k, v in t.items()}
    m["ratio spread"] = quartiles(t["ratio"])
    m.update(lacking=lacking, given=given, applied=applied, unanswered=unanswered, load=load,
             rounds=rounds)
    return m


def typed_changes(downloads, page, changes):
    """Each change types a new level and waits for nothing: the handler is
    synchronous, so the figures are updated when it returns."""
    driver = page_test.make_driver(downloads)
    try:
        driver.get(page.as_uri())
        driver.execute_async_script(
            "const done = arguments[0];"
            "const check = () => document.documentElement.dataset.ready === 'true'"
            " ? done() : setTimeout(check, 0); check();")
        times = driver.execute_script(
            "const n = arguments[0]; const f = document.querySelector('[data-key=\"Status.LV\"]');"
            "const out = []; f.focus();"
            "for (let i = 0; i < n; ++i) {"
            "  f.value = String(2 + i % 97);"
            "  const t0 = performance.now();"
            "  f.dispatchEvent(new Event('input', {bubbles: true}));"
            "  out.push(performance.now() - t0);"
            "} return out;", changes)
        # The plan view open, each change a new order typed (a total that
        # moves every row).
        driver.execute_script("document.querySelector('[data-action=\"plan\"]').click()")
        plan_times = driver.execute_script(
            "const n = arguments[0]; const f = document.querySelector('[data-plan-order]');"
            "const out = [];"
            "for (let i = 0; i < n; ++i) {"
            "  f.value = `STR=${40 + i % 50}, DEX=45, VIT=*`;"
            "  const t0 = performance.now();"
            "  f.dispatchEvent(new Event('input', {bubbles: true}));"
            "  out.push(performance.now() - t0);"
            "} return out;", max(1, changes // 4))
        life = driver.execute_script(
            "return document.querySelector('[data-caption=\"Lbl_LIFE\"]').textContent")
    finally:
        driver.quit()
    return statistics.median(times), life, statistics.median(plan_times)


def ms(v):
    return "-" if v is None else f"{v:.0f}" if v >= 100 else f"{v:.1f}"


def commit():
    try:
        head = subprocess.run(["git", "-C", str(ROOT), "rev-parse", "--short", "HEAD"],
                              capture_output=True, text=True, check=True).stdout.strip()
        # What the page is built from.
        dirty = subprocess.run(["git", "-C", str(ROOT), "status", "--porcelain", "--", "web",
                                "rules", "charfile", "profile", "texts", "data"],
                               capture_output=True, text=True).stdout.strip()
        return head + (" with uncommitted changes" if dirty else "")
    except (OSError, subprocess.CalledProcessError):
        return "unknown"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", required=True)
    ap.add_argument("--rounds", type=int, default=10, help="paired rounds a condition (10)")
    ap.add_argument("--changes", type=int, default=400)
    ap.add_argument("--history", default=str(ROOT / "bench" / "history.md"),
                    help="the file the dated run is appended to ('' for none)")
    ap.add_argument("--only", help="only the conditions whose name holds this text")
    a = ap.parse_args()
    page = pathlib.Path(a.page).resolve()
    began = datetime.datetime.now(datetime.timezone.utc)
    tmp = pathlib.Path(tempfile.mkdtemp(prefix="orrinwick-bench-"))
    text = page.read_text(encoding="utf-8")
    # The page as it is, less its scripts and the data only they read: the
    # markup and the style; and beside it, the same with the core's bytes
    # left in their element.
    element = re.compile(r"<script[^>]*>.*?</script>\n?", re.S)
    bare = tmp / "markup-only.html"
    bare.write_text(element.sub("", text), encoding="utf-8")
    with_core = tmp / "markup-and-core.html"
    with_core.write_text(element.sub(lambda m: m.group(0) if 'id="core-wasm"' in m.group(0) else "",
                                     text), encoding="utf-8")
    assert "<script" not in bare.read_text(encoding="utf-8")
    (tmp / page.name).write_bytes(page.read_bytes())
    downloads = tmp / "downloads"
    downloads.mkdir()

    servers = []
    try:
        plain, plain_base = serve(tmp, Host)
        zipped, gzip_base = serve(tmp, GzipHost)
        servers = [plain, zipped]

        def urls(how):
            base = {"served": plain_base, "gzip": gzip_base}.get(how)
            at = (lambda f: f.as_uri()) if base is None else (lambda f: f"{base}/{f.name}")
            return {"page": at(tmp / page.name), "bare": at(bare), "core": at(with_core)}

        # What the markup shows and what the start shows, and the start's
        # level: what a click is told apart from. This first load also warms
        # the machine's caches for the browser's own files.
        u = urls("served")
        markup = first_visit(downloads, u["bare"], TEXTS, {"script": [TAP_FIELD]})
        start = first_visit(downloads, u["page"], TEXTS, {"script": [TAP_FIELD]})
        cfg = {"markup": markup["texts"], "start": start["texts"]}
        start_level = int(start["level"])

        results = []
        for name, how, cpu, network in CONDITIONS:
            if a.only and a.only not in name:
                continue
            print(f"== {name}", file=sys.stderr, flush=True)
            m = condition_rounds(downloads, urls(how), cpu, network, a.rounds,
                                 cpu == 1 and network is None, cfg, start_level)
            results.append((name, how, cpu, network, m))
        change, life, plan_change = typed_changes(downloads, page, a.changes)
    finally:
        for s in servers:
            s.shutdown()
        shutil.rmtree(tmp, ignore_errors=True)
    ended = datetime.datetime.now(datetime.timezone.utc)

    size = len(gzip.compress(page.read_bytes(), 9))
    out = []
    out.append(f"{a.rounds} paired rounds a condition, each load a new browser process; "
               f"{os.cpu_count()} cores; the start's level {start_level}.\n")
    out.append("| condition | first paint: bare / page | figures shown / bare, middle half "
               "| first paint lacking the figures | page ready | first input answered "
               "(clicks taken / given) | markup with the core, no script / bare | load |")
    out.append("|---|---|---|---|---|---|---|---|")
    for name, how, cpu, network, m in results:
        lo, hi = m["ratio spread"]
        answered = ms(m["answered"]) + " ms"
        if m["unanswered"]:
            answered += f" ({m['unanswered']} unanswered)"
        core = "-" if m["core ratio"] is None else (
            f"{ms(m['core paint'])} ms, {m['core ratio']:.2f}x")
        out.append(
            f"| {name} | {ms(m['bare paint'])} / {ms(m['page paint'])} ms "
            f"| {ms(m['shown'])} ms, {m['ratio']:.2f}x, {lo:.2f}-{hi:.2f} "
            f"| {m['lacking']} of {m['rounds']} | {ms(m['ready'])} ms "
            f"| {answered} ({m['applied']} / {m['given']}) | {core} "
            f"| {m['load'][0]:.1f}-{m['load'][1]:.1f} |")
    out.append("")

    by = {name: m for name, _, _, _, m in results}

    def ratio(name):
        m = by.get(name)
        if m is None:
            return None, "not run"
        lo, hi = m["ratio spread"]
        return m["ratio"], (f"{ms(m['shown'])} / {ms(m['bare paint'])} ms = {m['ratio']:.2f}x "
                            f"(middle half {lo:.2f}-{hi:.2f})")

    rows = []

    def goal(measure, names, limit):
        for n in names:
            r, shown = ratio(n)
            rows.append((f"{measure}, {n}", shown, f"<= {limit:.2f}x",
                         None if r is None else r <= limit))

    goal("figures shown / bare markup", ["desktop CPU, served", "desktop CPU, opened from disk"],
         1.10)
    goal("figures shown / bare markup", ["CPU 4x, served", "CPU 4x, opened from disk",
                                         "CPU 6x, served", "CPU 6x, opened from disk"], 1.15)
    goal("figures shown / bare markup", ["mobile link, CPU 4x, served gzip"], 1.20)
    mobile = by.get("mobile link, CPU 4x, served gzip")
    if mobile:
        met = (not mobile["unanswered"] and mobile["answered"] <= FIRST_INPUT_BEFORE_MS
               and mobile["applied"] == mobile["given"])
        rows.append(("first input answered, mobile link, CPU 4x, served gzip (level clicks "
                     "taken / given)", f"{ms(mobile['answered'])} ms ({mobile['applied']} / "
                     f"{mobile['given']})", f"<= {FIRST_INPUT_BEFORE_MS} ms; every click taken "
                     "once", met))
    lacking = sum(m["lacking"] for m in by.values())
    loads = sum(m["rounds"] for m in by.values())
    disk = [m for n, m in by.items() if "from disk" in n]
    rows.append(("loads whose first paint lacks the figures (no address, no kept settings)",
                 f"{lacking} of {loads} ({sum(m['lacking'] for m in disk)} of "
                 f"{sum(m['rounds'] for m in disk)} from disk)", "0", lacking == 0))
    rows.append(("a typed change to updated figures (median)",
                 f"{change * 1000:.0f} µs (LIFE {life})", "under 1 ms", change < 1.0))
    rows.append(("a plan recomputed per typed change of its order (median)",
                 f"{plan_change:.2f} ms", "under 5 ms", plan_change < 5.0))
    rows.append(("the page gzipped (level 9)", f"{size / 1000:.0f} KB "
                 f"({page.stat().st_size / 1000:.0f} KB unpacked)", "<= 100 KB",
                 size <= 100_000))
    out.append("| measure | result | goal | met |")
    out.append("|---|---|---|---|")
    for measure, result, g, met in rows:
        out.append(f"| {measure} | {result} | {g} | "
                   f"{'-' if met is None else 'yes' if met else 'no'} |")
    report = "\n".join(out)
    print(report)

    if a.history:
        head = (f"\n## {began:%Y-%m-%d %H:%M}-{ended:%H:%M} UTC: the page "
                f"(bench/web_bench.py), commit {commit()}\n\n")
        with open(a.history, "a", encoding="utf-8") as f:
            f.write(head + report + "\n")
        print(f"\n(appended to {a.history})", file=sys.stderr)


if __name__ == "__main__":
    main()
