#!/usr/bin/env python3
"""Bundles the page into one self-contained file, orrinwick.html.

The core's loader, its WebAssembly (as base64, handed to the loader by the
page's script) and the page's script go into one <script>, the style into one <style>; the Content-Security-Policy
names each by its hash, so nothing else runs and nothing is fetched: no
connection of any kind is allowed.
"""
import argparse
import base64
import hashlib
import pathlib


def digest(text: str) -> str:
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"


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
    style = "\n" + (d / "page.css").read_text(encoding="utf-8")
    script = ""
    if not a.no_program:
        core = pathlib.Path(a.core).read_text(encoding="utf-8")
        wasm = base64.b64encode(pathlib.Path(a.wasm).read_bytes()).decode()
        script = "\n" + core + "\n" + (d / "page.js").read_text(encoding="utf-8")
    # Neither text may end the element early.
    assert "</script" not in script.lower() and "</style" not in style.lower()
    csp = "; ".join([
        "default-src 'none'",
        f"script-src {digest(script)} 'wasm-unsafe-eval'",
        f"style-src {digest(style)}",
        "img-src 'none'",
        "connect-src 'none'",
        "form-action 'none'",
        "base-uri 'none'",
    ])
    html = html.replace("@CSP@", csp).replace("@STYLE@", style, 1)
    if a.no_program:
        html = html.replace("<script>@SCRIPT@</script>\n", "")
        html = html.replace("@WASM@", "")
    else:
        html = html.replace("@SCRIPT@", script, 1).replace("@WASM@", wasm, 1)
    pathlib.Path(a.out).write_text(html, encoding="utf-8")


if __name__ == "__main__":
    main()
