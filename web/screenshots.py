#!/usr/bin/python3
"""The README's pictures of the page: a wide window (1280x800) and a phone
(390x844), each showing one build.

  web/screenshots.py PAGE OUT-FOLDER CODE
"""
import pathlib
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "web"))
import page_test  # noqa: E402  (the tests' browser set-up)
from selenium.webdriver.support.ui import WebDriverWait  # noqa: E402


def main():
    page, out, code = pathlib.Path(sys.argv[1]).resolve(), pathlib.Path(sys.argv[2]), sys.argv[3]
    for name, width, height, mobile in (("web.png", 1280, 800, False),
                                        ("web-phone.png", 390, 844, True)):
        d = page_test.make_driver(pathlib.Path(tempfile.mkdtemp()), width, height)
        try:
            d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                              {"width": width, "height": height, "deviceScaleFactor": 1,
                               "mobile": mobile})
            if mobile:
                d.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                  {"enabled": True, "maxTouchPoints": 5})
            d.get(f"{page.as_uri()}#{code}")
            WebDriverWait(d, 20).until(lambda d: d.execute_script(
                "return document.documentElement.dataset.ready === 'true'"))
            # A breakdown open on LIFE, as hovering or tapping it shows.
            d.execute_script("document.querySelector('[data-caption=\"Lbl_LIFE\"]').focus()")
            if mobile:
                d.execute_script("document.querySelector('[data-caption=\"Lbl_LIFE\"]')"
                                 ".scrollIntoView({block: 'center'})")
            d.save_screenshot(str(out / name))
        finally:
            d.quit()


if __name__ == "__main__":
    main()
