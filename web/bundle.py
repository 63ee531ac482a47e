#!/usr/bin/env python3
"""Bundles the page into one self-contained file, orrinwick.html.

The core's WebAssembly goes in deflated and as base64, in an element no
browser runs; a small script ahead of the rest starts compiling it while the
browser still reads the core's loader and the page's script, which follow in a
second <script>. The style goes into one <style>. The Content-Security-Policy
names each by its hash, so nothing else runs and nothing is fetched: no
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
import pathlib
import re
import zlib


def digest(text: str) -> str:
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"


def text_of(header: pathlib.Path, name: str) -> str:
    """A text of texts/web_texts.h that the page needs before the core runs."""
    m = re.search(name + r'\s*=\s*"([^"\\]*)";', header.read_text(encoding="utf-8"))
    if not m:
        raise SystemExit(f"bundle.py: {name} is not a plain string literal in {header}")
    return m.group(1)


def main() -> None:
    ap = argparse.ArgumentParser()
    ap.add_argument("--core", required=True, help="the core's script from emscripten")
    ap.add_argument("--wasm", help="the core's WebAssembly from emscripten")
    ap.add_argument("--dir", required=True, help="the folder of page.html, page.css, page.js")
    ap.add_argument("--out", required=True)
    ap.add_argument("--no-program", action="store_true",
                    help="the same markup and style without any script (a benchmark's baseline)")
    a = ap.parse_args()
    d = pathlib.Path(a.dir)
    html = (d / "page.html").read_text(encoding="utf-8")
    texts = d.parent / "texts" / "web_texts.h"
    html = html.replace("@NO_CORE@", markup.escape(text_of(texts, "kWebNoCore")), 1)
    style = "\n" + (d / "page.css").read_text(encoding="utf-8")
    start = script = ""
    if not a.no_program:
        core = pathlib.Path(a.core).read_text(encoding="utf-8")
        # zlib's format, as DecompressionStream('deflate') takes it: the
        # format every browser with DecompressionStream has had from the first.
        wasm = base64.b64encode(zlib.compress(pathlib.Path(a.wasm).read_bytes(), 9)).decode()
        start = "\n" + (d / "start.js").read_text(encoding="utf-8")
        script = "\n" + core + "\n" + (d / "page.js").read_text(encoding="utf-8")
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
    html = html.replace("@CSP@", csp).replace("@STYLE@", style, 1)
    if a.no_program:
        html = html.replace("<script>@START@</script>\n", "")
        html = html.replace("<script>@SCRIPT@</script>\n", "")
        html = html.replace("@WASM@", "")
    else:
        html = html.replace("@START@", start, 1).replace("@SCRIPT@", script, 1).replace("@WASM@", wasm, 1)
    pathlib.Path(a.out).write_text(html, encoding="utf-8")


if __name__ == "__main__":
    main()
