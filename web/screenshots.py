#!/usr/bin/python3
"""The README's pictures of the page: a wide window (1280x800) and a phone
(390x844), each showing one build, and the same two with the build's level
plan open (the order and box levels of the plan window's picture, the level
under the pointer or the finger at 40); and, given a set link, its builds in
the build list and three of them side by side, on both.

  web/screenshots.py PAGE OUT-FOLDER CODE [SET-LINK]
"""
import pathlib
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "web"))
import page_test  # noqa: E402  (the tests' browser set-up)
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402

# STR to 60, then DEX to 45, the rest into VIT; Bonus+5 of 悪夢 from level
# 40 and Life+20 of 普通 from level 20.
PLAN = ";plan=STR=60,DEX=45,VIT=*;boxes=0,40,0,20,0,0"


def point_at_level(d, level, mobile):
    """The pointer (or a finger) on the chart at a level."""
    x, y = d.execute_script(
        "const v = window.orrinwickPage.plan; const svg = document.querySelector("
        "'[data-plan-chart] svg'); const r = svg.getBoundingClientRect();"
        "return [r.left + v.scale.x(arguments[0]) * r.width / v.scale.width, r.top + r.height / 2];",
        level)
    if mobile:
        for kind in ("touchStart", "touchEnd"):
            d.execute_cdp_cmd("Input.dispatchTouchEvent",
                              {"type": kind, "touchPoints": [{"x": x, "y": y}] if kind ==
                               "touchStart" else []})
    else:
        d.execute_cdp_cmd("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})


def main():
    page, out, code = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2]), sys.argv[3]
    builds = sys.argv[4] if len(sys.argv) > 4 else None
    for name, width, height, mobile, plan in (("web.png", 1280, 800, False, False),
                                              ("web-phone.png", 390, 844, True, False),
                                              ("web-plan.png", 1280, 800, False, True),
                                              ("web-plan-phone.png", 390, 844, True, True)):
        d = page_test.make_driver(pathlib.Path(tempfile.mkdtemp()), width, height)
        try:
            d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                              {"width": width, "height": height, "deviceScaleFactor": 1,
                               "mobile": mobile})
            if mobile:
                d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                  {"enabled": True, "maxTouchPoints": 5})
            d.get(f"{page.as_uri()}#{code}{PLAN if plan else ''}")
            WebDriverWait(d, 20).until(lambda d: d.execute_script(
                "return document.documentElement.dataset.ready === 'true'"))
            if plan:
                # The view from its heading on a wide screen; on a phone,
                # the end of the table and the chart under it.
                d.execute_script(
                    "document.getElementById(arguments[0]).scrollIntoView(arguments[1])",
                    "plan-readout" if mobile else "plan", {"block": "end" if mobile else "start"})
                point_at_level(d, 40, mobile)
            else:
                # A breakdown open on LIFE, as hovering or tapping it shows.
                d.execute_script("document.querySelector('[data-caption=\"Lbl_LIFE\"]').focus()")
                if mobile:
                    d.execute_script("document.querySelector('[data-caption=\"Lbl_LIFE\"]')"
                                     ".scrollIntoView({block: 'center'})")
            d.save_screenshot(str(out / name))
            if builds and not plan:
                build_list(d, page, builds, out, name.replace("web", "web-builds"))
        finally:
            d.quit()


def build_list(d, page, builds, out, name):
    """The set's builds added to the list, then three of them side by side."""
    d.get(f"{page.as_uri()}#{builds}")
    WebDriverWait(d, 20).until(lambda d: d.execute_script(
        "return document.documentElement.dataset.ready === 'true'"))
    click = "document.querySelector(arguments[0]).click()"
    d.execute_script(click, '[data-builds-action="add-set"]')
    d.execute_script("document.getElementById('builds').scrollIntoView({block: 'start'})")
    d.save_screenshot(str(out / name))
    for i in range(3):
        d.execute_script(click, f'[data-build-row="{i}"] [data-build-action="pick"]')
    d.execute_script(click, '[data-builds-action="side"]')
    d.execute_script("document.getElementById('builds-side').scrollIntoView({block: 'start'})")
    d.save_screenshot(str(out / name.replace("web-builds", "web-side")))


if __name__ == "__main__":
    main()
