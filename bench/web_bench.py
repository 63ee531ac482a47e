#!/usr/bin/python3
"""The page's speed and size, measured in headless Chromium.

  bench/web_bench.py --page build-web/orrinwick.html [--rounds N]

- Start: the time from navigation until the figures show (the browser's
  own report of when each figure was first painted, Element Timing), against
  the same page's markup and style without the program (the page with its
  scripts and the core's bytes taken out) until it shows (its first
  contentful paint). Both load into the same browser, in turn, N rounds each;
  the paired ratios' median is the figure. Goal: 1.5x. Measured twice:
  opened from disk, as the tests open it (the browser keeps one process for
  the files it opens, so each load finds it running; paint times come to
  4 ms), and served by a static host on 127.0.0.1 (cross-origin isolated, so
  paint times come finer; each load starts a new process, as a first visit
  to a site does).
  Beside each, in the same rounds, the markup with the core's bytes in it
  but no script, until it shows: what reading a document that carries its
  core costs the browser before any of the program runs; and the moment the
  page marks itself ready (the core started, the figures written, not yet
  drawn).
- A typed change: the time from a field's input event to the figures
  updated (the whole handler: the entry check in the core, the view, the
  DOM), median of many changes. Goal: under 1 ms.
- A plan recomputed: the time from a typed change of the plan view's
  spending order to its 99 rows, its step line and its chart redrawn (the
  core's plan and the DOM), median of many changes. Goal: under 5 ms.
- Size: the file gzipped at level 9. Goal: under 300 KB.
"""
import argparse
import functools
import gzip
import http.server
import pathlib
import re
import shutil
import statistics
import sys
import tempfile
import threading

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "web"))
import page_test  # noqa: E402  (the same browser set-up as the tests)


# Installed before any of the page's own script runs: it collects the
# browser's paint reports for the figures.
OBSERVE = """
window.benchFigures = [];
new PerformanceObserver((list) => {
  for (const e of list.getEntries()) window.benchFigures.push(e.renderTime || e.loadTime);
}).observe({type: 'element', buffered: true});
"""

# Waits for the document to have shown what it has to show, and answers
# [shown, ready]: for the page, when the last figure with a text was first
# painted and
# when it marked itself ready; for the markup, its first contentful paint.
SHOWN = """
const page = arguments[0];
const done = arguments[1];
const check = () => {
  const nav = performance.getEntriesByType('navigation')[0];
  const paint = performance.getEntriesByName('first-contentful-paint')[0];
  // A figure with no text (no bonus to show, say) is never painted.
  const figures = [...document.querySelectorAll('[elementtiming="figure"]')]
      .filter((e) => e.textContent !== '').length;
  if (page && document.documentElement.dataset.ready === 'true' &&
      window.benchFigures.length >= figures) {
    done([Math.max(...window.benchFigures), window.orrinwickReadyAt]);
  } else if (!page && nav && nav.loadEventEnd > 0 && paint) {
    done([paint.startTime, null]);
  } else {
    setTimeout(check, 1);
  }
};
check();
"""


class IsolatedHandler(http.server.SimpleHTTPRequestHandler):
    """Serves the pages as a static host would, cross-origin isolated: only
    then does the browser report paint times finer than 4 ms."""

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


def serve(folder):
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(IsolatedHandler, directory=str(folder)))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}"


def shown_time(driver, url, page):
    driver.get("about:blank")
    driver.get(url)
    return driver.execute_async_script(SHOWN, page)


def start_rounds(driver, rounds, bare, page, with_core):
    """The three loads in turn, N rounds after two of warm-up (the browser's
    own first loads): their times and the ratios to the markup's."""
    t = {"page": [], "ready": [], "markup": [], "core": [], "ratio": [], "core ratio": []}
    for i in range(rounds + 2):
        t_bare, _ = shown_time(driver, bare, False)
        t_page, t_ready = shown_time(driver, page, True)
        t_core, _ = shown_time(driver, with_core, False)
        if i < 2:
            continue
        for k, v in (("page", t_page), ("ready", t_ready), ("markup", t_bare), ("core", t_core),
                     ("ratio", t_page / t_bare), ("core ratio", t_core / t_bare)):
            t[k].append(v)
    if page.startswith("http"):
        assert driver.execute_script("return crossOriginIsolated"), "the host is not isolated"
    return {k: statistics.median(v) for k, v in t.items()}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", required=True)
    ap.add_argument("--rounds", type=int, default=40)
    ap.add_argument("--changes", type=int, default=400)
    a = ap.parse_args()
    page = pathlib.Path(a.page).resolve()
    tmp = pathlib.Path(tempfile.mkdtemp(prefix="orrinwick-bench-"))
    text = page.read_text(encoding="utf-8")
    # The page as it is, less its scripts and the data only they read: the
    # markup and the style; and beside it, the same with the core's bytes
    # left in their element.
    element = re.compile(r"<script[^>]*>.*?</script>\n", re.S)
    bare = tmp / "markup-only.html"
    bare.write_text(element.sub("", text), encoding="utf-8")
    with_core = tmp / "markup-and-core.html"
    with_core.write_text(element.sub(lambda m: m.group(0) if 'id="core-wasm"' in m.group(0) else "",
                                     text), encoding="utf-8")
    assert "<script" not in bare.read_text(encoding="utf-8")

    (tmp / page.name).write_bytes(page.read_bytes())
    server, base = serve(tmp)
    driver = page_test.make_driver(tmp)
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": OBSERVE})
    try:
        starts = []
        for where, address in (("opened from disk", lambda f: f.as_uri()),
                               ("served", lambda f: f"{base}/{f.name}")):
            starts.append((where, start_rounds(driver, a.rounds, address(bare),
                                               address(tmp / page.name), address(with_core))))

        driver.get(page.as_uri())
        driver.execute_async_script(
            "const done = arguments[0];"
            "const check = () => document.documentElement.dataset.ready === 'true'"
            " ? done() : setTimeout(check, 0); check();")
        # Each change types a new level and waits for nothing: the
        # handler is synchronous, so the figures are updated when it returns.
        times = driver.execute_script(
            "const n = arguments[0]; const f = document.querySelector('[data-key=\"Status.LV\"]');"
            "const out = []; f.focus();"
            "for (let i = 0; i < n; ++i) {"
            "  f.value = String(2 + i % 97);"
            "  const t0 = performance.now();"
            "  f.dispatchEvent(new Event('input', {bubbles: true}));"
            "  out.push(performance.now() - t0);"
            "} return out;", a.changes)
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
            "} return out;", a.changes // 4)
        life = driver.execute_script(
            "return document.querySelector('[data-caption=\"Lbl_LIFE\"]').textContent")
    finally:
        driver.quit()
        server.shutdown()
        shutil.rmtree(tmp, ignore_errors=True)

    size = len(gzip.compress(page.read_bytes(), 9))
    change = statistics.median(times)
    plan_change = statistics.median(plan_times)
    rows = []
    for where, m in starts:
        rows += [
            (f"start, {where}: figures shown / markup shown", f"{m['page']:.1f} ms / "
             f"{m['markup']:.1f} ms = {m['ratio']:.2f}x", "at most 1.5x", m["ratio"] <= 1.5),
            ("beside it: the page marked ready (figures written, not yet drawn)",
             f"{m['ready']:.1f} ms", "-", None),
            ("beside it: the markup with the core's bytes, no script / markup alone",
             f"{m['core']:.1f} ms / {m['markup']:.1f} ms = {m['core ratio']:.2f}x", "-", None),
        ]
    rows += [
        ("a typed change to updated figures (median)", f"{change * 1000:.0f} µs "
         f"(LIFE {life})", "under 1 ms", change < 1.0),
        ("a plan recomputed per typed change of its order (median)",
         f"{plan_change:.2f} ms", "under 5 ms", plan_change < 5.0),
        ("orrinwick.html gzipped", f"{size / 1000:.0f} KB ({page.stat().st_size / 1000:.0f} KB "
         "unpacked)", "under 300 KB", size < 300_000),
    ]
    print("| measured | result | goal | met |")
    print("|---|---|---|---|")
    for name, result, goal, met in rows:
        shown = "-" if met is None else "yes" if met else "NO"
        print(f"| {name} | {result} | {goal} | {shown} |")
    print(f"\n{a.rounds} paired start rounds each way. Opened from disk, the browser reports "
          "paints to 4 ms; served cross-origin isolated, finer; performance.now() to 5 µs or "
          "more.")


if __name__ == "__main__":
    main()
