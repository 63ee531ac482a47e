#!/usr/bin/env python3
"""Bundles the page into one self-contained file, orrinwick.html.

The sheet is written into the markup from the core's figure table and texts
(markup.py), whose texts and key table the page carries for its script, with
the figures of the start-up build (the binding's own answer to the page's
start-up request, from orrinwick_page_meta --start): the first drawing is the
whole sheet, and the script, once the core has started, only checks that
the core agrees. A first script in the head (early.js) hides those figures
when the address or a kept settings file will replace them, and keeps what
the player gives before the page answers. The sheet comes first in the body,
so that a browser on a slow link draws it before the core's bytes have
arrived; the core's WebAssembly follows, deflated and as base64 in an
element no browser runs, then a small script that starts inflating and
compiling it (start.js), then the core's loader and the page's script in
one <script>. The page's script is wrapped in a function of its own, so that
it is strict and its names stay its own beside the loader's. The style goes
into one <style>. The Content-Security-Policy names each script and the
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
import subprocess
import zlib

import builds_markup
import markup as sheet_markup
import plan_markup


def digest(text: str) -> str:
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode()).digest()).decode() + "'"


def compact(script: str) -> str:
    """The page's own script as the browser needs it: without its lines of
    comment and its indentation (a third of its bytes). Only whole lines go,
    so nothing within a string can be cut: the script has no string that
    runs over a line."""
    lines = script.split("\n")
    assert all(line.count("`") % 2 == 0 for line in lines), "a template spans lines"
    return "\n".join(line.strip() for line in lines
                     if line.strip() and not line.strip().startswith("//"))


def with_start_view(items, view, texts):
    """The markup's controls showing the start-up build: every caption's
    text, every input's value, the class list, the level's slider and the
    tool row's state, as the page's script shows a view (page.js, ShowView)."""
    def walk(el):
        if isinstance(el, str):
            return
        a = el.attrs
        if "data-caption" in a:
            text = view["captions"][a["data-caption"]]
            el.children = [text]
            # Named with its value, and a keyboard stop while it shows one,
            # as the script names it (page.js, NameFigure).
            if "data-name" in a:
                a["aria-label"] = f"{a['data-name']} {text}" if text else a["data-name"]
                if "data-explain" in a and text:
                    a["tabindex"] = 0
        elif el.tag == "select" and "data-key" in a:
            index = view["inputs"][a["data-key"]]
            el.children = [sheet_markup.El("option", {"selected": True} if i == index else {}, n)
                           for i, n in enumerate(view["classes"])]
        elif el.tag == "input" and a.get("type") == "checkbox" and "data-key" in a:
            if view["inputs"][a["data-key"]]:
                a["checked"] = True
        elif el.tag == "input" and a.get("type") == "text" and "data-key" in a:
            a["value"] = view["inputs"][a["data-key"]]
        elif el.tag == "input" and "data-level" in a:
            a["value"] = str(view["values"]["HScr_LV"])
        action = a.get("data-action")
        if action == "pin":
            el.children = [texts["unpin" if view["pinned"] else "pin"]]
            a["aria-pressed"] = "true" if view["pinned"] else "false"
        elif action in ("undo", "redo") and view[action] == 0:
            a["disabled"] = True
        elif action == "sample-settings":
            a["disabled"] = True  # the sample is in use
        elif a.get("class") == "settings-state":
            el.children = [texts["settingsSample"]]
        for c in el.children:
            walk(c)

    for i in items:
        walk(i)
    return items


def main() -> None:
    ap = argparse.ArgumentParser()
    ap.add_argument("--core", required=True, help="the core's script from emscripten")
    ap.add_argument("--wasm", required=True, help="the core's WebAssembly from emscripten")
    ap.add_argument("--meta", required=True,
                    help="the core's figure table and texts (orrinwick_page_meta's output)")
    ap.add_argument("--start", required=True,
                    help="the binding's answer to the start-up request "
                         "(orrinwick_page_meta --start's output)")
    ap.add_argument("--zopfli", default="zopfli", help="the zopfli program (Debian's zopfli)")
    ap.add_argument("--dir", required=True, help="the folder of page.html, page.css, page.js")
    ap.add_argument("--out", required=True)
    a = ap.parse_args()
    d = pathlib.Path(a.dir)
    meta = json.loads(pathlib.Path(a.meta).read_text(encoding="utf-8"))
    t = meta["texts"]
    started = json.loads(pathlib.Path(a.start).read_text(encoding="utf-8"))
    assert started["ok"] and not started["messages"], "the start-up request was refused"
    view = started["view"]
    style = ("\n" + (d / "page.css").read_text(encoding="utf-8") +
             (d / "plan.css").read_text(encoding="utf-8") +
             (d / "builds.css").read_text(encoding="utf-8") + sheet_markup.placement_style(meta))
    core = pathlib.Path(a.core).read_text(encoding="utf-8")
    # zlib's format, as DecompressionStream('deflate') takes it: the format
    # every browser with DecompressionStream has had from the first. Zopfli
    # writes it a sixteenth smaller than zlib's best, and any inflater reads it.
    raw = pathlib.Path(a.wasm).read_bytes()
    packed = subprocess.run([a.zopfli, "--zlib", "-c", a.wasm], check=True,
                            capture_output=True).stdout
    assert zlib.decompress(packed) == raw, "zopfli's output does not inflate to the core"
    wasm = base64.b64encode(packed).decode()
    early = "\n" + compact((d / "early.js").read_text(encoding="utf-8"))
    start = "\n" + compact((d / "start.js").read_text(encoding="utf-8"))
    # The plan view's and the build list's scripts (plan.js, builds.js) share
    # the page's function: the page finds them there when it starts.
    script = ("\n" + core + "\n(() => {\n" +
              "\n".join(compact((d / name).read_text(encoding="utf-8"))
                        for name in ("page.js", "plan.js", "builds.js")) + "\n})();\n")
    # No text may end its element early.
    assert all("</script" not in t.lower() for t in (early, start, script)) and "</style" not in style.lower()
    csp = "; ".join([
        "default-src 'none'",
        f"script-src {digest(early)} {digest(start)} {digest(script)} 'wasm-unsafe-eval'",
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
        "BAR": sheet_markup.render(with_start_view(sheet_markup.bar(t) + [plan_markup.button(meta)],
                                                   view, t)),
        "SHEET": sheet_markup.render(with_start_view(sheet_markup.sheet(meta), view, t)),
        "PLAN": plan_markup.section(meta).html(),
        "BUILDS": builds_markup.section(meta).html(),
        "START_CODE": markup.escape(view["code"]),
        "NO_CORE": markup.escape(t["noCore"]),
        "NO_SCRIPT": markup.escape(t["noScript"]),
        "LABEL": sheet_markup.render(with_start_view([sheet_markup.label_fields(meta)], view, t)),
        "OTHER_SETTINGS": markup.escape(t["otherSettings"]),
        "DROP": markup.escape(t["drop"]),
        "OK": markup.escape(t["ok"]),
        # What the script reads of the same answer (the texts, the key table,
        # the most of a file it hands over) and the start-up build's view the
        # markup shows, in an element no browser runs; no text in it can end
        # the element.
        "META": json.dumps({**{k: meta[k] for k in ("texts", "inputs", "largestFile", "levels",
                                                    "plan", "figures", "list")},
                            "start": view},
                           ensure_ascii=False, separators=(",", ":")).replace("<", "\\u003c"),
        "WASM": wasm,
        "EARLY": early,
        "START": start,
        "SCRIPT": script,
    }
    # One pass, so that nothing put in is read as a place to fill.
    html = re.sub(r"@([A-Z_]+)@", lambda m: values[m.group(1)],
                  (d / "page.html").read_text(encoding="utf-8"))
    pathlib.Path(a.out).write_text(html, encoding="utf-8")


if __name__ == "__main__":
    main()
