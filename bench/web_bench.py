#!/usr/bin/python3
"""The page's speed and size, measured in headless Chromium.

  bench/web_bench.py --page build-web/orrinwick.html [--rounds N]

- Start: the time from navigation until the figures show (the browser's
  own report of when each figure was first painted, Element Timing), against
  the same page's markup and style without the program (the page with its
  scripts and the core's bytes taken out) until it shows (its first
  contentful paint). Both load from disk into the same browser, in turn, N
  rounds each; the paired ratios' median is the figure. Goal: 1.5x.
  Beside it, in the same rounds, the markup with the core's bytes in it but
  no script, until it shows: what reading a document that carries its core
  costs the browser before any of the program runs; and the moment the page
  marks itself ready (the core started, the figures written, not yet drawn).
- A typed change: the time from a field's input event to the figures
  updated (the whole handler: the entry check in the core, the view, the
  DOM), median of many changes. Goal: under 1 ms.
- Size: the file gzipped at level 9. Goal: under 300 KB.
"""
import argparse
import gzip
import pathlib
import re
import shutil
import statistics
import sys
import tempfile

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


def shown_time(driver, url, page):
    driver.get("about:blank")
    driver.get(url)
    return driver.execute_async_script(SHOWN, page)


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

    driver = page_test.make_driver(tmp)
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": OBSERVE})
    try:
        program, markup, ratios, carried, carried_ratios, ready = [], [], [], [], [], []
        for i in range(a.rounds + 2):
            t_bare, _ = shown_time(driver, bare.as_uri(), False)
            t_page, t_ready = shown_time(driver, page.as_uri(), True)
            t_core, _ = shown_time(driver, with_core.as_uri(), False)
            if i < 2:
                continue  # warm-up: the browser's own first loads
            program.append(t_page)
            ready.append(t_ready)
            markup.append(t_bare)
            ratios.append(t_page / t_bare)
            carried.append(t_core)
            carried_ratios.append(t_core / t_bare)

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
        life = driver.execute_script(
            "return document.querySelector('[data-caption=\"Lbl_LIFE\"]').textContent")
    finally:
        driver.quit()
        shutil.rmtree(tmp, ignore_errors=True)

    size = len(gzip.compress(page.read_bytes(), 9))
    ratio = statistics.median(ratios)
    carried_ratio = statistics.median(carried_ratios)
    change = statistics.median(times)
    rows = [
        ("start: figures shown / markup shown", f"{statistics.median(program):.1f} ms / "
         f"{statistics.median(markup):.1f} ms = {ratio:.2f}x", "at most 1.5x", ratio <= 1.5),
        ("beside it: the page marked ready (figures written, not yet drawn)",
         f"{statistics.median(ready):.1f} ms", "-", None),
        ("beside it: the markup with the core's bytes, no script / markup alone",
         f"{statistics.median(carried):.1f} ms / {statistics.median(markup):.1f} ms = "
         f"{carried_ratio:.2f}x", "-", None),
        ("a typed change to updated figures (median)", f"{change * 1000:.0f} µs "
         f"(LIFE {life})", "under 1 ms", change < 1.0),
        ("orrinwick.html gzipped", f"{size / 1000:.0f} KB ({page.stat().st_size / 1000:.0f} KB "
         "unpacked)", "under 300 KB", size < 300_000),
    ]
    print("| measured | result | goal | met |")
    print("|---|---|---|---|")
    for name, result, goal, met in rows:
        shown = "-" if met is None else "yes" if met else "NO"
        print(f"| {name} | {result} | {goal} | {shown} |")
    print(f"\n{a.rounds} paired start rounds; the browser reports paints to 4 ms or so, "
          "performance.now() to 5 µs or more: the medians are finer.")


if __name__ == "__main__":
    main()
