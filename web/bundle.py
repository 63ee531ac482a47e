#!/usr/bin/env python3
"""Bundles the page into one self-contained file, orrinwick.html.

The sheet is written into the markup from the core's figure table and texts
(markup.py), whose texts and key table the page carries for its script; the
script fills in the figures once the core has started. The core's
WebAssembly goes in deflated and as base64, in an element no browser runs,
at the top of the body; a small script right after it starts inflating and compiling it, and
the compiling goes on in the browser's own threads while the browser reads
the sheet's markup. The core's loader and the page's script follow in a
second <script> at the end of the body, which the browser runs as it
reaches it, before it first draws the page: so the first drawing has the
figures in it. The page's script is wrapped in a function of its own, so
that it is strict and its names stay its own beside the loader's. The style
goes into one <style>. The Content-Security-Policy names each script and the
style by its hash, so nothing else runs and nothing is fetched: no
connection of any kind is allowed.

The WebAssembly is deflated because the browser's parser takes far longer
over a large document than over a small one: base64 of the bare WebAssembly
made a page of 690 KB, which the browser read in twice the time of one of
half that size.
"""
import argparse
import base64
import hashlib
import html as markup
import json
import pathlib
import re
import zlib

import builds_markup
import markup as sheet_markup
import plan_markup


def digest(text: str) -> str:
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"


def main() -> None:
    ap = argparse.ArgumentParser()
    ap.add_argument("--core", required=True, help="the core's script from emscripten")
    ap.add_argument("--wasm", required=True, help="the core's WebAssembly from emscripten")
    ap.add_argument("--meta", required=True,
                    help="the core's figure table and texts (orrinwick_page_meta's output)")
    ap.add_argument("--dir", required=True, help="the folder of page.html, page.css, page.js")
    ap.add_argument("--out", required=True)
    a = ap.parse_args()
    d = pathlib.Path(a.dir)
    meta = json.loads(pathlib.Path(a.meta).read_text(encoding="utf-8"))
    t = meta["texts"]
    style = ("\n" + (d / "page.css").read_text(encoding="utf-8") +
             (d / "plan.css").read_text(encoding="utf-8") +
             (d / "builds.css").read_text(encoding="utf-8") + sheet_markup.placement_style(meta))
    core = pathlib.Path(a.core).read_text(encoding="utf-8")
    # zlib's format, as DecompressionStream('deflate') takes it: the format
    # every browser with DecompressionStream has had from the first.
    wasm = base64.b64encode(zlib.compress(pathlib.Path(a.wasm).read_bytes(), 9)).decode()
    start = "\n" + (d / "start.js").read_text(encoding="utf-8")
    # The plan view's and the build list's scripts (plan.js, builds.js) share
    # the page's function: the page finds them there when it starts.
    script = ("\n" + core + "\n(() => {\n" + (d / "page.js").read_text(encoding="utf-8") +
              (d / "plan.js").read_text(encoding="utf-8") +
              (d / "builds.js").read_text(encoding="utf-8") + "})();\n")
    # No text may end its element early.
    assert all("</script" not in t.lower() for t in (start, script)) and "</style" not in style.lower()
    csp = "; ".join([
        "default-src 'none'",
        f"script-src {digest(start)} {digest(script)} 'wasm-unsafe-eval'",
        f"style-src {digest(style)}",
        "img-src 'none'",
        "connect-src 'none'",
        "form-action 'none'",
        "base-uri 'none'",
    ])
    values = {
        "CSP": csp,
        "TITLE": markup.escape(t["caption"]),
        "STYLE": style,
        "BAR": sheet_markup.render(sheet_markup.bar(t) + [plan_markup.button(meta)]),
        "SHEET": sheet_markup.render(sheet_markup.sheet(meta)),
        "PLAN": plan_markup.section(meta).html(),
        "BUILDS": builds_markup.section(meta).html(),
        "NO_CORE": markup.escape(t["noCore"]),
        "NO_SCRIPT": markup.escape(t["noScript"]),
        "LABEL": sheet_markup.label_fields(meta).html(),
        "OTHER_SETTINGS": markup.escape(t["otherSettings"]),
        "DROP": markup.escape(t["drop"]),
        "OK": markup.escape(t["ok"]),
        # What the script reads of the same answer (the texts, the key table,
        # the most of a file it hands over), in an element no browser runs;
        # no text in it can end the element.
        "META": json.dumps({k: meta[k] for k in ("texts", "inputs", "largestFile", "levels",
                                                 "plan", "figures", "list")},
                           ensure_ascii=False, separators=(",", ":")).replace("<", "\\u003c"),
        "WASM": wasm,
        "START": start,
        "SCRIPT": script,
    }
    # One pass, so that nothing put in is read as a place to fill.
    html = re.sub(r"@([A-Z_]+)@", lambda m: values[m.group(1)],
                  (d / "page.html").read_text(encoding="utf-8"))
    pathlib.Path(a.out).write_text(html, encoding="utf-8")


if __name__ == "__main__":
    main()
