#!/usr/bin/python3
"""The page's speed and size, measured in headless Chromium.

  bench/web_bench.py --page build-web/orrinwick.html [--rounds N]

- Start: the time from navigation until the figures show (the page marks
  itself ready once the core has started and the sheet is drawn), against the
  same page's markup and style without the program (bundle.py --no-program),
  loaded to its load event. Both load from disk into the same browser, in
  turn, N rounds each; the paired ratios' median is the figure. Goal: 1.5x.
  Beside it, in the same rounds, the markup with the core's bytes in it but
  no script, to its load event: what reading a document that carries its
  core costs the browser before any of the program runs.
- A typed change: the time from a field's input event to the figures
  updated (the whole handler: the entry check in the core, the view, the
  DOM), median of many changes. Goal: under 1 ms.
- Size: the file gzipped at level 9. Goal: under 300 KB.
"""
import argparse
import gzip
import os
import pathlib
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "web"))
import page_test  # noqa: E402  (the same browser set-up as the tests)


def load_time(driver, url, ready):
    driver.get("about:blank")
    driver.get(url)
    if ready:
        driver.execute_async_script(
            "const done = arguments[0];"
            "const check = () => document.documentElement.dataset.ready === 'true'"
            " ? done() : setTimeout(check, 0); check();")
        # The moment the page marked itself ready, from navigation start.
        return driver.execute_script("return window.orrinwickReadyAt")
    return driver.execute_script(
        "const n = performance.getEntriesByType('navigation')[0]; return n.loadEventEnd;")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", required=True)
    ap.add_argument("--rounds", type=int, default=15)
    ap.add_argument("--changes", type=int, default=400)
    a = ap.parse_args()
    page = pathlib.Path(a.page).resolve()
    web_dir = pathlib.Path(__file__).resolve().parents[1] / "web"
    tmp = pathlib.Path(tempfile.mkdtemp(prefix="orrinwick-bench-"))
    bare = tmp / "markup-only.html"
    subprocess.run([sys.executable, str(web_dir / "bundle.py"), "--core", os.devnull,
                    "--dir", str(web_dir), "--out", str(bare), "--no-program"], check=True)

    # The page as it is, less its scripts: the markup, the style and the
    # core's bytes in their element.
    with_core = tmp / "markup-and-core.html"
    with_core.write_text(re.sub(r"<script>.*?</script>\n", "", page.read_text(encoding="utf-8"),
                                flags=re.S), encoding="utf-8")

    driver = page_test.make_driver(tmp)
    try:
        program, markup, ratios, carried, carried_ratios = [], [], [], [], []
        for i in range(a.rounds + 2):
            t_bare = load_time(driver, bare.as_uri(), False)
            t_page = load_time(driver, page.as_uri(), True)
            t_core = load_time(driver, with_core.as_uri(), False)
            if i < 2:
                continue  # warm-up: the browser's own first loads
            program.append(t_page)
            markup.append(t_bare)
            ratios.append(t_page / t_bare)
            carried.append(t_core)
            carried_ratios.append(t_core / t_bare)

        driver.get(page.as_uri())
        driver.execute_async_script(
            "const done = arguments[0];"
            "const check = () => document.documentElement.dataset.ready === 'true'"
            " ? done() : setTimeout(check, 0); check();")
        # Each change types a new VIT total and waits for nothing: the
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
        ("start: figures shown / markup alone", f"{statistics.median(program):.1f} ms / "
         f"{statistics.median(markup):.1f} ms = {ratio:.2f}x", "at most 1.5x", ratio <= 1.5),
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
    print(f"\n{a.rounds} paired start rounds; performance.now() is coarsened by the "
          "browser to 5 µs or more, the median of many changes is finer.")


if __name__ == "__main__":
    main()
