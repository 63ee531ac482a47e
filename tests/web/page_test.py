#!/usr/bin/python3
"""The page's tests, in a real headless Chromium driven by Selenium.

  page_test.py --page build-web/orrinwick.html --native build/bin [unittest args]

The page's figures are held to the companion tool's (`orrinwick-sheet
--json --from-code`) for the same build, and its saved file to the bytes the
window's Save writes (web_save_reference), both from the native build.
"""
import argparse
import contextlib
import functools
import html
import http.server
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unicodedata
import unittest

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.select import Select
from selenium.webdriver.support.ui import WebDriverWait

ARGS = None
ROOT = pathlib.Path(__file__).resolve().parents[2]


def chromium_path():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        p = shutil.which(name)
        if p:
            return p
    raise RuntimeError("no chromium on PATH")


def make_driver(downloads, width=1280, height=800):
    opts = webdriver.ChromeOptions()
    opts.binary_location = os.environ.get("ORRINWICK_CHROMIUM", chromium_path())
    for a in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
              "--disable-background-networking", "--disable-component-update",
              "--disable-sync", "--disable-default-apps", "--lang=ja",
              f"--window-size={width},{height}"):
        opts.add_argument(a)
    # Chromium refuses to start as root with its sandbox; users are not root.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        opts.add_argument("--no-sandbox")
    profile = tempfile.mkdtemp(prefix="orrinwick-chromium-")
    opts.add_argument(f"--user-data-dir={profile}")
    opts.add_experimental_option("prefs", {
        "download.default_directory": str(downloads),
        "download.prompt_for_download": False,
    })
    opts.set_capability("goog:loggingPrefs", {"performance": "ALL", "browser": "ALL"})
    driver_path = shutil.which("chromedriver") or "/usr/bin/chromedriver"
    d = webdriver.Chrome(service=Service(driver_path), options=opts)
    # The browser's profile goes with it.
    quit_browser = d.quit

    def quit_and_clean():
        quit_browser()
        shutil.rmtree(profile, ignore_errors=True)

    d.quit = quit_and_clean
    d.execute_cdp_cmd("Browser.setDownloadBehavior",
                      {"behavior": "allow", "downloadPath": str(downloads)})
    return d


def tool(*args, settings=None):
    cmd = [str(pathlib.Path(ARGS.native) / "orrinwick-sheet")]
    if settings:
        cmd += ["--settings", str(settings)]
    r = subprocess.run(cmd + list(args), capture_output=True, text=True)
    return r


def tool_json(code, settings=None):
    r = tool("--json", "--from-code", code, settings=settings)
    out = json.loads(r.stdout)
    return out[0]


def expected_captions(obj):
    """The page's data-caption texts for the tool's JSON of one build."""
    want = {}
    for k, v in obj.items():
        if not k.startswith("Lbl_"):
            continue
        if isinstance(v, list):
            for i, e in enumerate(v):
                want[f"{k}.{i}"] = e
        else:
            want[k] = v
    return want


def write_file(folder, name, text, encoding="utf-8"):
    p = pathlib.Path(folder) / name
    p.write_bytes(text.replace("\n", "\r\n").encode(encoding))
    return p


def char_file(folder, name, cls=0, lv=1, add=(0, 0, 0, 0), equip=("0", "0", "0", "0"),
              bonus=(0, 0, 0), life=(0, 0, 0)):
    text = (f"[Quillmarsh]\nVersion=1\n[Class]\nClass={cls}\n[Status]\nLV={lv}\n"
            f"STR={add[0]}\nDEX={add[1]}\nVIT={add[2]}\nENE={add[3]}\n"
            f"[Equip]\nAddLife={equip[0]}\nAddMana={equip[1]}\nAddMana_P={equip[2]}\n"
            f"ManaHeal={equip[3]}\n[Bonus5]\nNormal={bonus[0]}\nNightMare={bonus[1]}\n"
            f"Hell={bonus[2]}\n[Life20]\nNormal={life[0]}\nNightMare={life[1]}\nHell={life[2]}\n")
    return write_file(folder, name, text)


# Builds across the rules: classes, levels, every box, bonuses with fractions
# and signs, a negative regeneration, mana rounded to a tie.
BUILDS = [
    ("start", dict()),
    ("level_99_all_boxes", dict(cls=1, lv=99, add=(100, 100, 150, 155), bonus=(1, 1, 1),
                                life=(1, 1, 1))),
    ("equipment_signs", dict(cls=2, lv=10, add=(0, 0, 7, 3), equip=("+10", "+5", "+20", "+40"),
                             life=(1, 0, 0))),
    ("fractions", dict(cls=3, lv=12, add=(5, 0, 2, 4), equip=("+2.5", "+2.5", "-150", "+2.3"))),
    ("negative_mana", dict(cls=4, lv=30, add=(20, 20, 50, 55), equip=("-200", "+5", "-100", "0"),
                           bonus=(0, 1, 0), life=(0, 1, 1))),
    ("last_class", dict(cls=6, lv=45, add=(60, 40, 80, 40), bonus=(1, 0, 1))),
]

# A code page 932 settings file with Japanese class names, one of them
# markup, which must show as text.
CP932_SETTINGS = """[Class]
Class-00=剣士～改
Class-01=<img src=x onerror="document.title='pwned'">
[剣士～改]
StartSTR=30
StartDEX=20
StartVIT=25
StartENE=10
StartSTAM=90
StartLIFE=70
StartMANA=15
UpSTAM=1.5
UpLIFE=2.75
UpMANA=1.25
VIT2STAM=1
VIT2LIFE=3.25
ENE2MANA=2.75
[<img src=x onerror="document.title='pwned'">]
StartSTR=10
StartDEX=10
StartVIT=10
StartENE=40
StartSTAM=60
StartLIFE=40
StartMANA=50
UpSTAM=1
UpLIFE=1.5
UpMANA=2.5
VIT2STAM=1
VIT2LIFE=2
ENE2MANA=3.5
"""


def emulate_phone(driver):
    """A phone's screen (390 x 844 CSS px) and touch, through the DevTools
    protocol's device and touch emulation."""
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True})
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                           {"enabled": True, "maxTouchPoints": 5})


class PageCase(unittest.TestCase):
    width, height = 1280, 800

    @classmethod
    def setUpClass(cls):
        cls.tmp = pathlib.Path(tempfile.mkdtemp(prefix="orrinwick-page-"))
        cls.downloads = cls.tmp / "downloads"
        cls.downloads.mkdir()
        cls.page = pathlib.Path(ARGS.page).resolve()
        cls.url = cls.page.as_uri()
        cls.driver = make_driver(cls.downloads, cls.width, cls.height)
        cls.sample = pathlib.Path(ARGS.native) / "orrinwick.ini"
        cls.cp932 = write_file(cls.tmp, "orrinwick-cp932.ini", CP932_SETTINGS, "cp932")

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def setUp(self):
        # Each test starts as a first visit: no settings file kept.
        self.open()
        self.driver.execute_script("localStorage.clear()")

    def open(self, fragment="", url=None):
        d = self.driver
        d.get("about:blank")
        d.get((url or self.url) + (f"#{fragment}" if fragment else ""))
        WebDriverWait(d, 20).until(
            lambda d: d.execute_script("return document.documentElement.dataset.ready === 'true'"))

    def captions(self):
        return self.driver.execute_script(
            "const o = {}; for (const e of document.querySelectorAll('[data-caption]'))"
            " o[e.dataset.caption] = e.textContent; return o;")

    def code(self):
        """The build's code, once the address has followed the build (its link:
        the code, and under a chosen settings file the settings' tag)."""
        WebDriverWait(self.driver, 5).until(lambda d: d.execute_script(
            "return location.hash.slice(1) === window.orrinwickPage.view.link"))
        return self.driver.execute_script("return location.hash.slice(1).split(';')[0]")

    def el(self, selector):
        return self.driver.find_element(By.CSS_SELECTOR, selector)

    def message(self):
        """The open message box's caption and text, closed with OK; None when none is open."""
        d = self.driver
        shown = d.execute_script(
            "const m = document.getElementById('message'); return m.open ?"
            " [m.getAttribute('role'), m.querySelector('h2').textContent,"
            "  m.querySelector('p').textContent] : null;")
        if shown is None:
            return None
        self.assertEqual(shown[0], "alertdialog")
        self.el("#message button").click()
        return shown[1], shown[2]

    def use_settings(self, path):
        self.el('[data-key="settings"]').send_keys(str(path))
        WebDriverWait(self.driver, 10).until(
            lambda d: d.execute_script(
                "return !document.querySelector('[data-action=\"sample-settings\"]').disabled"))

    def back_to_sample(self):
        self.el('[data-action="sample-settings"]').click()

    def assert_figures_match_tool(self, settings=None):
        code = self.code()
        want = expected_captions(tool_json(code, settings))
        got = self.captions()
        self.assertEqual(got, want, code)


class FiguresTest(PageCase):
    def test_builds_by_address_match_the_tool(self):
        for settings in (None, "cp932"):
            for name, values in BUILDS:
                with self.subTest(settings=settings, build=name):
                    s = self.cp932 if settings else self.sample
                    if settings:
                        values = dict(values, cls=values.get("cls", 0) % 2,
                                      lv=min(values.get("lv", 1), 40),
                                      add=tuple(min(a, 30) for a in values.get("add", (0,) * 4)))
                    f = char_file(self.tmp, f"{name}.st", **values)
                    r = tool("--code", str(f), settings=s)
                    self.assertEqual(r.returncode, 0, r.stderr)
                    code = r.stdout.strip()
                    self.open()
                    if settings:
                        self.use_settings(self.cp932)
                    self.open(code)
                    self.assertIsNone(self.message())
                    self.assertEqual(self.code(), code)
                    self.assert_figures_match_tool(s)
                    if settings:
                        self.back_to_sample()

    def test_typed_builds_match_the_tool(self):
        # Field by field as a player types them, full-width digits included.
        rows = [
            ("plain", 2, {"Status.LV": "20", "Status.VIT": "40", "Equip.AddLife": "+30"}),
            ("bonuses", 0, {"Status.LV": "8", "Equip.AddMana": "-3", "Equip.AddMana_P": "25",
                            "Equip.ManaHeal": "12"}),
            ("totals", 5, {"Status.LV": "31", "Status.STR": "60", "Status.ENE": "50"}),
            # As a Japanese input method types them in full-width mode.
            ("full_width", 1, {"Status.LV": "１５", "Status.VIT": "３０", "Equip.AddLife": "＋１２"}),
        ]
        for name, cls, fields in rows:
            with self.subTest(build=name):
                self.open()
                Select(self.el('[data-key="Class.Class"]')).select_by_index(cls)
                for key, text in fields.items():
                    f = self.el(f'[data-key="{key}"]')
                    f.send_keys(Keys.CONTROL, "a")
                    f.send_keys(text)
                self.el('[data-key="Equip.ManaHeal"]').send_keys(Keys.TAB)
                self.assertIsNone(self.message())
                for key, text in fields.items():
                    self.assertEqual(
                        self.el(f'[data-key="{key}"]').get_attribute("value").lstrip("+"),
                        unicodedata.normalize("NFKC", text).lstrip("+"), key)
                self.assert_figures_match_tool()

    def test_steps_follow_the_window_and_refusals_are_silent(self):
        self.open()
        before = self.captions()
        # Nothing to spend at level 1: a point up is refused without a word.
        self.el('[data-action="step-up"][data-key="Status.VIT"]').click()
        self.assertIsNone(self.message())
        self.assertEqual(self.captions(), before)
        self.el('[data-action="step-up"][data-key="Status.LV"]').click()
        self.assertEqual(self.captions()["Lbl_LV"], "2")
        self.assertEqual(self.captions()["Lbl_Bonus"], "5")
        for _ in range(3):
            self.el('[data-action="step-up"][data-key="Status.VIT"]').click()
        self.el('[data-action="step-up"][data-key="Equip.AddLife"]').click()
        self.el('[data-action="step-up"][data-key="Class.Class"]').click()
        self.el('[data-action="step-down"][data-key="Class.Class"]').click()
        self.el('[data-action="step-up"][data-key="Status.LV"]').click()
        for _ in range(2):
            self.el('[data-action="step-up"][data-key="Status.ENE"]').click()
        self.el('[data-key="Bonus5.Hell"]').click()
        self.assertIsNone(self.message())
        got = self.captions()
        self.assertEqual((got["Lbl_LV"], got["Lbl_Bonus"], got["Lbl_Enchant.0"]), ("2", "8", "+1"))
        self.assert_figures_match_tool()
        # Undo walks back whole changes, outside a text field.
        self.el("main").click()
        body = self.el("body")
        body.send_keys(Keys.CONTROL, "z")
        self.assertEqual(self.captions()["Lbl_Bonus"], "3")
        body.send_keys(Keys.CONTROL, "y")
        self.assertEqual(self.captions()["Lbl_Bonus"], "8")

    def test_a_typed_refusal_shows_by_its_field_and_keeps_the_figures(self):
        self.open()
        before = self.captions()
        f = self.el('[data-key="Status.STR"]')
        f.send_keys(Keys.CONTROL, "a")
        f.send_keys("3")
        refusal = self.el('#refusal-Status\\.STR')
        self.assertTrue(refusal.is_displayed())
        self.assertIn("STR", refusal.text)
        self.assertEqual(f.get_attribute("aria-invalid"), "true")
        self.assertEqual(self.captions(), before)
        self.assertIsNone(self.message())

    def test_tab_follows_what_is_drawn(self):
        # Finding (keyboard): Tab visited the sheet's inputs before the tool
        # row drawn above them, and stopped on empty figures.
        self.open()
        self.assertEqual(self.driver.execute_script(
            "return [...document.querySelectorAll('[tabindex]')].filter(e => e.tabIndex > 0).length"), 0)
        # undo, redo, sample: disabled
        tool_row = ["load", "save", "share", "pin", "settings", "plan"]
        order = tool_row + [
            "Class.Class", "Status.LV", "Lbl_Bonus",
            "Bonus5.Normal", "Life20.Normal", "Bonus5.NightMare", "Life20.NightMare",
            "Bonus5.Hell", "Life20.Hell",
            "Status.STR", "Status.DEX", "Status.VIT", "Status.ENE",
            "Lbl_STAMINA", "Lbl_LIFE", "Lbl_MANA",
            "Equip.AddLife", "Equip.AddMana", "Equip.AddMana_P", "Equip.ManaHeal", "Lbl_Heal"]
        self.driver.execute_script("document.activeElement.blur(); window.focus();")
        seen = []
        for _ in order:
            ActionChains(self.driver).send_keys(Keys.TAB).perform()
            a = self.driver.switch_to.active_element
            seen.append(a.get_attribute("data-key") or a.get_attribute("data-action")
                        or a.get_attribute("data-caption"))
        self.assertEqual(seen, order)

    def test_breakdown_on_focus_ends_in_the_figure(self):
        self.open(tool("--code", str(char_file(self.tmp, "b.st", **BUILDS[2][1])),
                       settings=self.sample).stdout.strip())
        life = self.el('[data-caption="Lbl_LIFE"]')
        self.driver.execute_script("arguments[0].focus()", life)
        tip = self.el("#tip")
        self.assertTrue(tip.is_displayed())
        rows = tip.find_elements(By.CSS_SELECTOR, "tr")
        self.assertEqual(rows[-1].find_elements(By.TAG_NAME, "td")[-1].text, life.text)
        self.assertEqual(len(tip.find_elements(By.CSS_SELECTOR, "tr.result")), 1)

    def test_pinned_build_shows_each_change(self):
        self.open()
        self.el('[data-action="pin"]').click()
        self.el('[data-action="step-up"][data-key="Status.LV"]').click()
        self.el('[data-action="step-up"][data-key="Status.VIT"]').click()
        a = self.code()
        self.el('[data-action="pin"]').click()
        self.el('[data-action="pin"]').click()  # pinned afresh: no change
        self.el('[data-action="step-down"][data-key="Status.VIT"]').click()
        deltas = self.driver.execute_script(
            "const o = {}; for (const e of document.querySelectorAll('[data-delta]'))"
            " if (!e.hidden) o[e.dataset.delta] = e.textContent; return o;")
        self.assertEqual(deltas["Lbl_Bonus"], "▲+1")
        self.assertEqual(deltas["Lbl_Status.2"], "▼-1")
        # Against a build with equipment, every change is the tool's for the
        # same two builds.
        self.el('[data-action="pin"]').click()
        self.assertFalse(self.driver.execute_script(
            "return [...document.querySelectorAll('[data-delta]')].some(e => !e.hidden)"))
        self.open(a)
        self.el('[data-action="pin"]').click()
        for _ in range(3):
            self.el('[data-action="step-up"][data-key="Equip.AddLife"]').click()
        self.el('[data-action="step-down"][data-key="Equip.AddMana_P"]').click()
        self.el('[data-key="Life20.Normal"]').click()
        self.el('[data-action="step-up"][data-key="Status.LV"]').click()
        b = self.code()
        deltas = self.driver.execute_script(
            "const o = {}; for (const e of document.querySelectorAll('[data-delta]'))"
            " if (!e.hidden) o[e.dataset.delta] = e.textContent; return o;")
        # The tool's numbers as it writes them, each marked as a comparison
        # shows it: ▲ up, ▼ down, an unchanged figure a bare "0".
        diff = json.loads(tool("--json", "--diff", "--from-code", a, b).stdout,
                          parse_float=str, parse_int=str)[1]["diff"]

        def marked(number):
            if float(number) > 0:
                return "▲+" + number
            return "▼" + number if float(number) < 0 else number

        want = {}
        for k, v in diff.items():
            if not k.startswith(("Lbl_", "Chk_")) or k == "Lbl_Class":
                continue
            for i, e in enumerate(v if isinstance(v, list) else [v]):
                if e is not None:
                    want[f"{k}.{i}" if isinstance(v, list) else k] = marked(e)
        # Compared as shown, marks and all. Finding: unchanged rows showed
        # stray "0"s; they show nothing, and their figures are dimmed.
        self.assertIn("0", want.values())  # an unchanged figure is among them
        self.assertEqual(deltas, {k: v for k, v in want.items() if v != "0"})
        dimmed = self.driver.execute_script(
            "return [...document.querySelectorAll('.unchanged')].map(e => e.dataset.caption ||"
            " e.dataset.key)")
        self.assertIn("Status.STR", dimmed)
        self.assertNotIn("Lbl_LIFE", dimmed)
        colour = ("const g = document.createElement('span'); g.style.color = 'GrayText';"
                  " document.body.append(g); const want = getComputedStyle(g).color; g.remove();"
                  " return [want, getComputedStyle(document.querySelector(arguments[0])).color];")
        gray, shown = self.driver.execute_script(colour, '[data-key="Status.STR"]')
        self.assertEqual(shown, gray)
        gray, shown = self.driver.execute_script(colour, '[data-caption="Lbl_LIFE"]')
        self.assertNotEqual(shown, gray)


class WideTest(PageCase):
    def test_every_control_is_a_target_of_24_px(self):
        # Finding: the tool row's buttons and the file choosers were 21 CSS
        # px high. At desktop widths every control is 24 px at least.
        for width in (800, 1280):
            with self.subTest(width=width):
                self.driver.set_window_size(width, 800)
                self.open()
                small = self.driver.execute_script(
                    "const out = [];"
                    "for (const e of document.querySelectorAll("
                    "    'button, select, input[type=text], label.box, label.file')) {"
                    "  const r = e.getBoundingClientRect();"
                    "  if (!r.width || e.closest('[hidden]')) continue;"
                    "  if (r.width < 24 || r.height < 24)"
                    "    out.push((e.dataset.key || e.dataset.action || e.textContent).slice(0, 20)"
                    "             + ' ' + r.width + 'x' + r.height); }"
                    "return out;")
                self.assertEqual(small, [])
        self.driver.set_window_size(self.width, self.height)

    def test_each_control_stands_where_the_window_has_it(self):
        # Unseen before: only the narrow layout was checked for overlap. On
        # the wide layout every control is where the window's layout table
        # puts it, in twips scaled alike, so no two stand on each other.
        self.open()
        placed = self.driver.execute_script(
            "const s = document.getElementById('sheet').getBoundingClientRect();"
            "const f = document.querySelector('.frame').getBoundingClientRect();"
            "const out = {};"
            "for (const e of document.querySelectorAll('[data-place]')) {"
            "  if (e.classList.contains('delta') || e.classList.contains('refusal') ||"
            "      e.classList.contains('mirror')) continue;"
            "  const r = e.getBoundingClientRect();"
            "  const inFrame = !!e.closest('.frame');"
            "  const o = inFrame ? f : s;"
            "  out[e.dataset.place] = [r.left - o.left, r.top - o.top, r.width, r.height, inFrame];"
            "} return out;")
        # One twip in CSS px at this width, from the sheet's own size.
        twip = self.driver.execute_script(
            "return document.getElementById('sheet').getBoundingClientRect().width /"
            " Number(getComputedStyle(document.documentElement).getPropertyValue('--client-w'))")
        # Each row's label beside its own figure or field, row by row.
        rows = self.driver.execute_script(
            "const out = {};"
            "for (const row of document.querySelectorAll('#sheet .row')) {"
            "  const label = row.querySelector('.label');"
            "  const shown = row.querySelector('.field, .figure, .box');"
            "  if (label && shown) out[row.dataset.row] ="
            "    [label.getBoundingClientRect().top, shown.getBoundingClientRect().top,"
            "     label.textContent];"
            "} return out;")
        for i, name in enumerate(("STR", "DEX", "VIT", "ENE")):
            label_top, shown_top, text = rows[f"Lbl_Status.{i}"]
            self.assertIn(name, text)
            self.assertAlmostEqual(label_top, shown_top, delta=3, msg=name)
        for figure, beside in (("Lbl_LIFE", "Lbl_RealLife"), ("Lbl_MANA", "Lbl_RealMana")):
            a, b = placed[figure], placed[beside]
            self.assertAlmostEqual(a[1], b[1], delta=1.5, msg=beside)
            self.assertGreaterEqual(b[0] + 0.5, a[0] + a[2] - 15 * twip * 2, beside)
        names = sorted(placed)
        for i, m in enumerate(names):
            for n in names[i + 1:]:
                a, b = placed[m], placed[n]
                if a[4] != b[4]:
                    continue
                ox = min(a[0] + a[2], b[0] + b[2]) - max(a[0], b[0])
                oy = min(a[1] + a[3], b[1] + b[3]) - max(a[1], b[1])
                # The window's own layout lets LIFE and its bracket touch by
                # a twip or so; nothing may stand on another.
                self.assertFalse(ox > 2 and oy > 2, f"{m} on {n}: {a} {b}")


class FilesTest(PageCase):
    def test_load_a_file_and_save_it_back_byte_for_byte(self):
        for name, values in BUILDS:
            with self.subTest(build=name):
                self.open()
                f = char_file(self.tmp, f"load-{name}.st", **values)
                self.el('[data-key="load"]').send_keys(str(f))
                WebDriverWait(self.driver, 10).until(
                    lambda d: self.code() == tool("--code", str(f)).stdout.strip())
                self.assertIsNone(self.message())
                self.assert_figures_match_tool()
                for old in self.downloads.iterdir():
                    old.unlink()
                self.el('[data-action="save"]').click()
                saved = self.downloads / "orrinwick.st"
                WebDriverWait(self.driver, 10).until(lambda d: saved.exists())
                ref = self.tmp / f"ref-{name}.st"
                ref.unlink(missing_ok=True)
                r = subprocess.run([str(pathlib.Path(ARGS.native) / "web_save_reference"),
                                    str(self.sample), self.code(), str(ref)],
                                   capture_output=True, text=True)
                self.assertEqual(r.returncode, 0, r.stderr)
                time.sleep(0.2)
                self.assertEqual(saved.read_bytes(), ref.read_bytes())

    def test_a_name_and_note_typed_on_the_page_ride_in_the_saved_file(self):
        # The build's name and note typed below the sheet: one undo step,
        # written in the saved file's own section, read back by Load.
        self.open()
        f = self.el('[data-key="Build.Name"]')
        f.send_keys("Levelling")
        f.send_keys(Keys.TAB)
        note = self.driver.switch_to.active_element
        self.assertEqual(note.get_attribute("data-key"), "Build.Note")
        note.send_keys("to 40")
        note.send_keys(Keys.TAB)
        view = self.driver.execute_script("return window.orrinwickPage.view")
        self.assertEqual((view["inputs"]["Build.Name"], view["inputs"]["Build.Note"], view["undo"]),
                         ("Levelling", "to 40", 2))
        for old in self.downloads.iterdir():
            old.unlink()
        self.el('[data-action="save"]').click()
        saved = self.downloads / "orrinwick.st"
        WebDriverWait(self.driver, 10).until(lambda d: saved.exists() and saved.stat().st_size)
        time.sleep(0.2)
        self.assertIn(b"[Build]\r\nName=Levelling\r\nNote=to 40\r\n", saved.read_bytes())
        r = tool("--json", str(saved))
        self.assertEqual(json.loads(r.stdout)[0]["name"], "Levelling")
        copy = self.tmp / "named.st"
        copy.write_bytes(saved.read_bytes())
        self.open()
        self.assertEqual(self.el('[data-key="Build.Name"]').get_attribute("value"), "")
        self.el('[data-key="load"]').send_keys(str(copy))
        WebDriverWait(self.driver, 10).until(lambda d: self.el(
            '[data-key="Build.Name"]').get_attribute("value") == "Levelling")
        self.assertEqual(self.el('[data-key="Build.Note"]').get_attribute("value"), "to 40")

    def test_refused_files_and_codes_say_why_and_change_nothing(self):
        not_char = write_file(self.tmp, "settings-copy.st", "[Class]\nClass-00=x\n")
        newer = write_file(self.tmp, "newer.st", "[Quillmarsh]\nVersion=2\n")
        # A good build, but more bytes than the page holds: refused as a file
        # too large to read, without reading it all.
        huge = char_file(self.tmp, "huge.st", **BUILDS[3][1])
        with huge.open("ab") as f:
            f.truncate(huge.stat().st_size + (64 << 20))
        rows = [
            ("file_not_a_character_file", "file", not_char,
             ("読込エラー", "キャラデータファイルではありません")),
            ("file_of_a_newer_version", "file", newer, ("読込エラー", "PGのVersionが古い為読めません")),
            ("file_too_large", "file", huge,
             ("読込エラー", "キャラデータファイルではありません\n「huge.st」を読めません（File too large）")),
            ("cut_code", "code", "RWK1-0000",
             ("読込エラー", tool("--from-code", "RWK1-0000").stderr.split(": ")[-1].strip())),
        ]
        for name, kind, what, box in rows:
            with self.subTest(case=name):
                self.open()
                self.el('[data-action="step-up"][data-key="Status.LV"]').click()
                before = self.captions()
                if kind == "file":
                    self.el('[data-key="load"]').send_keys(str(what))
                    WebDriverWait(self.driver, 10).until(
                        lambda d: d.execute_script("return document.getElementById('message').open"))
                    self.assertEqual(self.message(), box)
                    self.assertEqual(self.captions(), before)
                else:
                    self.open(what)
                    self.assertEqual(self.message(), box)
                    self.assertEqual(self.captions()["Lbl_LV"], "1")


    def test_a_dropped_file_loads_and_escape_closes_a_message(self):
        good = char_file(self.tmp, "dropped.st", **BUILDS[3][1])
        drop = ("const [name, text] = arguments; const t = new DataTransfer();"
                "t.items.add(new File([text], name));"
                "document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: t, bubbles: true,"
                " cancelable: true}));")
        self.driver.execute_script(drop, good.name, good.read_text())
        WebDriverWait(self.driver, 10).until(
            lambda d: d.execute_script("return window.orrinwickPage.view.code") ==
            tool("--code", str(good)).stdout.strip())
        self.assertIsNone(self.message())
        self.assert_figures_match_tool()
        self.driver.execute_script(drop, "not-a-build.st", "[Class]\r\nClass=0\r\n")
        WebDriverWait(self.driver, 10).until(
            lambda d: d.execute_script("return document.getElementById('message').open"))
        self.el("#message button").send_keys(Keys.ESCAPE)
        self.assertFalse(self.driver.execute_script(
            "return document.getElementById('message').open"))
        self.assert_figures_match_tool()


class SafetyTest(PageCase):
    def test_text_from_a_settings_file_is_only_text(self):
        self.open()
        self.use_settings(self.cp932)
        self.assertIsNone(self.message())
        self.el('[data-action="step-up"][data-key="Class.Class"]').click()
        name = '<img src=x onerror="document.title=\'pwned\'">'
        self.assertEqual(self.captions()["Lbl_Class"], name)
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "main img"), [])
        self.assertNotEqual(self.driver.title, "pwned")
        self.assert_figures_match_tool(self.cp932)
        # Kept for the next visit, until the sample is chosen again.
        self.open()
        self.assertEqual(self.captions()["Lbl_Class"], "剣士～改")
        self.back_to_sample()
        self.open()
        self.assertNotEqual(self.captions()["Lbl_Class"], "剣士～改")

    def test_the_page_makes_no_request_of_its_own(self):
        for server in (False, True):
            with self.subTest(served=server):
                with serve(self.page.parent) as base:
                    url = f"{base}/{self.page.name}" if server else self.url
                    self.driver.get_log("performance")
                    self.open(url=url)
                    self.el('[data-action="step-up"][data-key="Status.LV"]').click()
                    self.el('[data-action="share"]').click()
                    events = [json.loads(e["message"])["message"]
                              for e in self.driver.get_log("performance")]
                    urls = {e["params"]["request"]["url"].split("#")[0] for e in events
                            if e["method"] == "Network.requestWillBeSent"}
                    self.assertEqual(urls - {"about:blank"}, {url})
                    errors = [e for e in self.driver.get_log("browser")
                              if e["level"] == "SEVERE" and "favicon" not in e["message"]]
                    self.assertEqual(errors, [])

    def test_a_browser_that_cannot_start_the_core_says_so(self):
        # One without DecompressionStream (older Safari and Firefox), and one
        # without WebAssembly at all: each gets the text instead of a blank page.
        header = (ROOT / "texts" / "web_texts.h").read_text(encoding="utf-8")
        want = re.search(r'kWebNoCore\s*=\s*"([^"]*)"', header).group(1)
        d = self.driver
        for missing in ("DecompressionStream", "WebAssembly"):
            with self.subTest(missing=missing):
                hook = d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument",
                                         {"source": f"delete window.{missing};"})
                try:
                    d.get("about:blank")
                    d.get(self.url)
                    WebDriverWait(d, 10).until(
                        lambda d: d.find_element(By.ID, "no-core").is_displayed())
                    self.assertEqual(d.find_element(By.ID, "no-core").text, want)
                    self.assertIsNone(d.execute_script(
                        "return document.documentElement.dataset.ready || null"))
                    # Nothing that would do nothing stays in sight: the
                    # sheet and the tool row are in the markup, but hidden.
                    for hidden in ("sheet", "bar", "drop"):
                        self.assertFalse(d.find_element(By.ID, hidden).is_displayed(), hidden)
                    self.assertEqual(d.find_element(By.ID, "sheet").get_attribute("aria-busy"),
                                     "true")
                    errors = [e for e in d.get_log("browser") if e["level"] == "SEVERE"
                              and "favicon" not in e["message"]]
                    self.assertEqual(errors, [])
                finally:
                    d.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", hook)
                    d.get_log("browser")
        # And the next visit, with everything there, starts as ever.
        self.open()
        self.assertFalse(d.find_element(By.ID, "no-core").is_displayed())
        self.assertIsNone(d.find_element(By.ID, "sheet").get_attribute("aria-busy"))


class EditingTest(PageCase):
    """What one action is, as a player types and clicks: a committed field is
    one undo step, a refused text keeps the build, and the undo keys."""

    def view(self):
        return self.driver.execute_script("return window.orrinwickPage.view")

    def type_into(self, key, text, commit=True):
        f = self.el(f'[data-key="{key}"]')
        f.send_keys(Keys.CONTROL, "a")
        f.send_keys(text)
        if commit:
            f.send_keys(Keys.TAB)
        return f

    def refusal_shown(self, key):
        r = self.el(f'[data-refusal="{key}"]')
        return r.text if r.is_displayed() else None

    def test_a_level_typed_in_two_keystrokes_is_one_undo_step(self):
        self.open()
        start = self.code()
        f = self.type_into("Status.LV", "20", commit=False)
        # While typing: the typed build's figures, marked; the build, the
        # address and the undo steps as they were.
        self.assertEqual(self.captions()["Lbl_Bonus"], "95")
        self.assertIsNotNone(self.el("#sheet").get_attribute("data-preview"))
        self.assertEqual(self.view()["undo"], 0)
        self.assertEqual(self.code(), start)
        f.send_keys(Keys.ENTER)
        self.assertIsNone(self.el("#sheet").get_attribute("data-preview"))
        self.assertEqual((self.captions()["Lbl_LV"], self.view()["undo"]), ("20", 1))
        self.el("main").click()
        self.el("body").send_keys(Keys.CONTROL, "z")
        self.assertEqual(self.captions()["Lbl_LV"], "1")
        self.assertEqual(self.code(), start)

    def test_a_level_past_the_range_keeps_the_build_and_its_refusal(self):
        self.open()
        self.type_into("Status.LV", "20")
        at20 = self.code()
        f = self.type_into("Status.LV", "150")
        self.assertEqual(self.captions()["Lbl_LV"], "20")
        self.assertEqual(f.get_attribute("value"), "150")
        self.assertIsNotNone(self.refusal_shown("Status.LV"))
        self.assertEqual(self.view()["undo"], 1)
        self.assertEqual(self.code(), at20)

    def test_too_many_points_keep_the_build_and_the_refusal_until_mended(self):
        self.open()
        self.type_into("Status.LV", "20")
        before = self.captions()
        f = self.type_into("Status.STR", "500")
        self.assertEqual(self.captions(), before)
        self.assertEqual(f.get_attribute("value"), "500")
        self.assertIn("多すぎます", self.refusal_shown("Status.STR"))
        # Another action leaves it standing; the field put right clears it.
        self.el('[data-action="step-up"][data-key="Equip.AddLife"]').click()
        self.assertIn("多すぎます", self.refusal_shown("Status.STR"))
        self.assertEqual(f.get_attribute("value"), "500")
        start_str = int(before["Lbl_Status.0"])
        self.type_into("Status.STR", str(start_str + 5))
        self.assertIsNone(self.refusal_shown("Status.STR"))
        self.assertEqual(self.captions()["Lbl_Status.0"], str(start_str + 5))
        self.assertIsNone(self.message())

    def test_undo_and_redo_keys_and_buttons(self):
        self.open()
        self.type_into("Status.LV", "98")
        redo = self.el('[data-action="redo"]')
        self.assertFalse(redo.is_enabled())
        # The level bar's last step.
        self.el('[data-action="step-up"][data-key="Status.LV"]').click()
        self.assertEqual(self.captions()["Lbl_LV"], "99")
        self.el('[data-action="undo"]').click()
        self.assertEqual(self.captions()["Lbl_LV"], "98")
        self.assertTrue(redo.is_enabled())
        self.el("main").click()
        self.el("body").send_keys(Keys.CONTROL, Keys.SHIFT, "z")
        self.assertEqual(self.captions()["Lbl_LV"], "99")
        # In a field that shows the build, Ctrl+Z undoes the build and the
        # field then shows the build's value.
        f = self.el('[data-key="Status.LV"]')
        f.click()
        f.send_keys(Keys.CONTROL, "z")
        self.assertEqual(self.captions()["Lbl_LV"], "98")
        self.assertEqual(f.get_attribute("value"), "98")

    def test_an_address_that_does_not_decode_is_refused_and_kept(self):
        code = tool("--code", str(char_file(self.tmp, "addr.st", lv=7))).stdout.strip()
        for fragment in ("%", "%E0%A4%A", code + "%ZZ"):
            with self.subTest(address=fragment):
                self.open(fragment)
                box = self.message()
                self.assertIsNotNone(box)
                self.assertEqual(box[0], "読込エラー")
                self.assertEqual(self.driver.execute_script("return location.hash"),
                                 "#" + fragment)
                self.assertIsNone(self.el("#sheet").get_attribute("aria-busy"))
                self.assertEqual(self.captions()["Lbl_LV"], "1")
                # The page answers, and the address follows the build changed.
                self.el('[data-action="step-up"][data-key="Status.LV"]').click()
                self.assertEqual(self.captions()["Lbl_LV"], "2")
                self.assertEqual(self.code(), self.view()["code"])

    def test_an_address_changed_to_a_stray_percent_after_start(self):
        self.open()
        self.driver.execute_script("location.hash = '%'")
        WebDriverWait(self.driver, 5).until(
            lambda d: d.execute_script("return document.getElementById('message').open"))
        self.assertEqual(self.message()[0], "読込エラー")
        not_char = write_file(self.tmp, "after-percent.st", "[Class]\nClass-00=x\n")
        self.el('[data-key="load"]').send_keys(str(not_char))
        WebDriverWait(self.driver, 10).until(
            lambda d: d.execute_script("return document.getElementById('message').open"))
        self.assertEqual(self.message()[0], "読込エラー")
        self.el('[data-action="step-up"][data-key="Status.LV"]').click()
        self.assertEqual(self.code(), self.view()["code"])

    def test_a_link_made_under_chosen_settings_says_so(self):
        # Finding: a link made under a chosen settings file opened another
        # class's build under the sample settings without a word.
        self.open()
        self.use_settings(self.cp932)
        self.el('[data-action="step-up"][data-key="Status.LV"]').click()
        self.code()
        fragment = self.driver.execute_script("return location.hash.slice(1)")
        self.assertIn(";classes=", fragment)
        other = self.el("#other-settings")
        self.assertFalse(other.is_displayed())
        # The same settings: the link opens without a word.
        self.open()
        self.open(fragment)
        self.assertFalse(self.el("#other-settings").is_displayed())
        self.back_to_sample()
        self.open(fragment)
        self.assertIsNone(self.message())
        self.assertTrue(self.el("#other-settings").is_displayed())
        self.assertEqual(self.captions()["Lbl_LV"], "2")
        # Any change of settings or build leaves the line until the page is
        # another's: choosing settings again clears it.
        self.use_settings(self.cp932)
        self.assertFalse(self.el("#other-settings").is_displayed())

    def test_up_and_down_step_a_field_as_its_arrows(self):
        # Finding: Up/Down in a number field did nothing.
        self.open()
        f = self.el('[data-key="Status.LV"]')
        f.click()
        f.send_keys(Keys.ARROW_UP)
        self.assertEqual((self.captions()["Lbl_LV"], self.view()["undo"]), ("2", 1))
        f.send_keys(Keys.PAGE_UP)
        self.assertEqual((self.captions()["Lbl_LV"], self.view()["undo"]), ("7", 2))
        f.send_keys(Keys.ARROW_DOWN)
        self.assertEqual(self.captions()["Lbl_LV"], "6")
        # A held key: its repeats join the first press's undo step.
        press = {"type": "rawKeyDown", "key": "ArrowUp", "code": "ArrowUp",
                 "windowsVirtualKeyCode": 38, "nativeVirtualKeyCode": 38}
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", press)
        for _ in range(3):
            self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", dict(press, autoRepeat=True))
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", dict(press, type="keyUp"))
        self.assertEqual((self.captions()["Lbl_LV"], self.view()["undo"]), ("10", 4))
        self.assertEqual(f.get_attribute("value"), "10")

    def test_a_screen_reader_hears_names_values_and_refusals(self):
        # Findings: figures had no name until focused and then the number
        # alone; a refusal was not announced; no heading; with scripts off
        # empty figures and no word why.
        self.open()
        life = self.el('[data-caption="Lbl_LIFE"]')
        self.assertEqual(life.get_attribute("aria-label"), "LIFE " + life.text)
        self.assertEqual(self.driver.execute_script("return document.querySelectorAll('h1').length"), 1)
        self.assertIn("Orrinwick", self.el("h1").get_attribute("textContent"))
        self.type_into("Status.LV", "150")
        announced = self.el("#announce").get_attribute("textContent")
        self.assertEqual(announced, self.refusal_shown("Status.LV"))
        self.assertEqual(self.el('[data-key="Status.LV"]').get_attribute("aria-describedby"),
                         "refusal-Status.LV")
        raw = self.page.read_text(encoding="utf-8")
        self.assertRegex(raw, r"<noscript><p[^>]*>[^<]*スクリプト[^<]*</p></noscript>")

    def test_file_choosers_speak_the_pages_language(self):
        # Finding: the choosers showed the browser's "Choose File" and "No
        # file chosen"; a settings file named "$&-%1-$'.ini" was shown as
        # "%1-%1-.ini".
        self.open()
        for key in ("load", "settings"):
            chooser = self.el(f'[data-key="{key}"]')
            self.assertEqual(chooser.value_of_css_property("opacity"), "0")
            label = chooser.find_element(By.XPATH, "..")
            self.assertEqual(label.text, chooser.get_attribute("aria-label"))
            self.assertGreaterEqual(label.size["height"], 24)
        odd = write_file(self.tmp, "$&-%1-$'.ini", self.sample.read_text(encoding="utf-8"))
        self.use_settings(odd)
        self.assertEqual(self.el(".settings-state").text, "設定: $&-%1-$'.ini")

    def test_share_opens_the_share_sheet_and_moves_nothing(self):
        # Finding: on a phone the share sheet did not open; its status line
        # pushed the sheet down for three seconds.
        self.open()
        self.driver.execute_script(
            "window.shared = null; navigator.share = (d) => { window.shared = d; return Promise.resolve(); };")
        self.el('[data-action="share"]').click()
        WebDriverWait(self.driver, 5).until(lambda d: d.execute_script("return window.shared"))
        self.assertEqual(self.driver.execute_script("return window.shared.url"),
                         self.driver.execute_script("return location.href"))
        # Without a share sheet the address is copied, and the line that
        # says so moves nothing.
        self.driver.execute_script("delete navigator.share; navigator.share = undefined;")
        sheet_top = self.el("#sheet").location["y"]
        self.el('[data-action="share"]').click()
        WebDriverWait(self.driver, 5).until(lambda d: self.el(".status").text)
        self.assertEqual(self.el("#sheet").location["y"], sheet_top)

    def test_every_chosen_file_is_answered(self):
        # Findings: a chosen file that could not be read gave no message; a
        # settings file too large for the browser's storage was silently not
        # kept, so the next visit used an older one.
        self.open()
        self.type_into("Status.LV", "5")
        before = self.captions()
        self.driver.execute_script(
            "window.orrinwickPage.LoadFile({name: 'gone.st', slice: () => ({arrayBuffer: () =>"
            " Promise.reject(new DOMException('The file could not be read', 'NotReadableError'))})})")
        WebDriverWait(self.driver, 5).until(
            lambda d: d.execute_script("return document.getElementById('message').open"))
        caption, text = self.message()
        self.assertEqual(caption, "読込エラー")
        self.assertIn("「gone.st」を読めません（The file could not be read）", text)
        self.assertEqual(self.captions(), before)
        # Storage that refuses the file: said when chosen, and the next
        # visit starts from the sample.
        self.use_settings(self.cp932)
        self.driver.execute_script(
            "Storage.prototype.setItem = function () { throw new DOMException('full', 'QuotaExceededError'); };")
        other = write_file(self.tmp, "other.ini", self.sample.read_text(encoding="utf-8"))
        self.el('[data-key="settings"]').send_keys(str(other))
        WebDriverWait(self.driver, 5).until(
            lambda d: "保存できない" in self.el(".status").text)
        self.assertIsNone(self.driver.execute_script(
            "return localStorage.getItem('orrinwick.settings')"))

    def test_a_settings_box_is_captioned_with_the_programs_title(self):
        # A chosen settings file with an unreadable value: its box once per
        # class selection, captioned with the program's title.
        bad = write_file(self.tmp, "bad.ini",
                         "[Class]\nClass-00=Quill\n[Quill]\nStartSTR=abc\nStartDEX=10\n"
                         "StartVIT=10\nStartENE=10\nStartSTAM=80\nStartLIFE=50\nStartMANA=20\n")
        self.open()
        self.el('[data-key="settings"]').send_keys(str(bad))
        WebDriverWait(self.driver, 5).until(
            lambda d: d.execute_script("return document.getElementById('message').open"))
        caption, text = self.message()
        self.assertEqual(caption, "Orrinwick")
        self.assertIn("設定ファイルの値を読めません", text)
        self.assertIsNone(self.message())
        # Typing a level is one command: no box per keystroke.
        self.type_into("Status.LV", "25", commit=False)
        self.assertIsNone(self.message())
        self.el('[data-key="Status.LV"]').send_keys(Keys.TAB)
        self.assertLessEqual(len(self.driver.execute_script(
            "return window.orrinwickPage.messages")), 1)

    def test_a_refused_settings_file_changes_nothing(self):
        self.open()
        self.type_into("Status.LV", "12")
        before = (self.captions(), self.view()["classes"], self.code())
        huge = self.tmp / "huge.ini"
        with huge.open("wb") as f:
            f.write(b"[Class]\nClass-00=x\n")
            f.truncate(64 * 1024 * 1024 + 10)
        self.el('[data-key="settings"]').send_keys(str(huge))
        WebDriverWait(self.driver, 10).until(
            lambda d: d.execute_script("return document.getElementById('message').open"))
        box = self.message()
        self.assertIn("huge.ini", box[1])
        self.assertEqual((self.captions(), self.view()["classes"], self.code()), before)
        self.assertEqual(self.view()["undo"], 1)
        self.assertTrue(self.el('[data-action="sample-settings"]').get_attribute("disabled"))


class PhoneTest(PageCase):
    """The page held as a phone: 390 x 844 CSS px, touch, through the DevTools
    protocol's device and touch emulation. Each test names the finding it
    holds."""
    width, height = 390, 844

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        emulate_phone(cls.driver)

    def rect(self, selector):
        return self.driver.execute_script(
            "const r = document.querySelector(arguments[0]).getBoundingClientRect();"
            " return [r.left, r.top, r.width, r.height];", selector)

    def tap(self, selector):
        """A finger's tap at the middle of the element, as the screen sees it."""
        self.driver.execute_script(
            "document.querySelector(arguments[0]).scrollIntoView({block: 'center'})", selector)
        x, y, w, h = self.rect(selector)
        point = {"x": x + w / 2, "y": y + h / 2}
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                    {"type": "touchStart", "touchPoints": [point]})
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                    {"type": "touchEnd", "touchPoints": []})
        time.sleep(0.05)
        return point

    def tip_title(self):
        return self.driver.execute_script(
            "const t = document.getElementById('tip');"
            " return t.hidden ? null : t.querySelector('.tip-title').textContent;")

    def test_a_tap_acts_only_on_what_it_started_on(self):
        # Finding: with LIFE's breakdown open, tapping ManaHeal /s made the
        # page jump and pressed 追加 Life ▶ (equipment life became +1).
        self.open()
        for _ in range(5):
            self.tap('[data-caption="Lbl_LIFE"]')
            self.assertEqual(self.tip_title(), "LIFE")
            # ManaHeal /s on the screen, LIFE's breakdown above it.
            self.driver.execute_script(
                "document.querySelector('[data-caption=\"Lbl_Heal\"]')"
                ".scrollIntoView({block: 'end'})")
            before = self.rect('[data-caption="Lbl_Heal"]')
            x, y = before[0] + before[2] / 2, before[1] + before[3] / 2
            self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                        {"type": "touchStart", "touchPoints": [{"x": x, "y": y}]})
            self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                        {"type": "touchEnd", "touchPoints": []})
            time.sleep(0.05)
            after = self.rect('[data-caption="Lbl_Heal"]')
            self.assertAlmostEqual(after[1], before[1], delta=1)
            self.assertEqual(self.view_value("Equip.AddLife"), "0")
            self.assertEqual(self.tip_title(), "ManaHeal /s")
            self.tap("h1 ~ #bar")  # elsewhere: closes it
            self.assertIsNone(self.tip_title())

    def view_value(self, key):
        return self.driver.execute_script(
            "return window.orrinwickPage.view.inputs[arguments[0]]", key)

    def test_a_breakdown_covers_no_other_figure(self):
        # Finding: tap LIFE, then MANA: the second tap hit the box and only
        # closed it; Escape did not close a breakdown.
        self.open()
        self.tap('[data-caption="Lbl_LIFE"]')
        tip = self.rect("#tip")
        for key in ("Lbl_MANA", "Lbl_STAMINA", "Equip.AddLife"):
            sel = f'[data-caption="{key}"]' if key.startswith("Lbl_") else f'[data-key="{key}"]'
            r = self.rect(sel)
            overlap = not (r[0] + r[2] <= tip[0] or tip[0] + tip[2] <= r[0] or
                           r[1] + r[3] <= tip[1] or tip[1] + tip[3] <= r[1])
            self.assertFalse(overlap, key)
        self.tap('[data-caption="Lbl_MANA"]')
        self.assertEqual(self.tip_title(), "MANA")
        # A second tap on its figure closes it; Escape does too.
        self.tap('[data-caption="Lbl_MANA"]')
        self.assertIsNone(self.tip_title())
        self.tap('[data-caption="Lbl_MANA"]')
        self.assertEqual(self.tip_title(), "MANA")
        ActionChains(self.driver).send_keys(Keys.ESCAPE).perform()
        self.assertIsNone(self.tip_title())

    def test_every_control_is_large_enough_to_tap(self):
        # Finding: the tool row's buttons, the file choosers and the message
        # box's OK were 21 CSS px high.
        self.open("%")  # a message box open, so its OK is measured too
        small = self.driver.execute_script(
            "const out = [];"
            "for (const e of document.querySelectorAll("
            "    'button, select, input[type=text], label.box, label.file, input[type=range]')) {"
            "  const r = e.getBoundingClientRect();"
            "  if (!r.width || e.closest('[hidden]')) continue;"
            "  if (r.width < 44 || r.height < 44)"
            "    out.push((e.dataset.key || e.dataset.action || e.textContent).slice(0, 20)"
            "             + ' ' + r.width + 'x' + r.height); }"
            "return out;")
        self.assertEqual(small, [])

    def test_the_reward_boxes_stand_by_the_bonus_count(self):
        # Finding: on the phone the six reward boxes came last, about
        # 1,000 px below the Bonus count they change.
        self.open()
        bonus = self.rect('[data-caption="Lbl_Bonus"]')
        boxes = [self.rect(f'[data-key="{k}"]') for k in ("Bonus5.Normal", "Life20.Hell")]
        strength = self.rect('[data-key="Status.STR"]')
        for b in boxes:
            self.assertGreater(b[1], bonus[1])
            self.assertLess(b[1], strength[1])
        self.assertLess(boxes[1][1] - bonus[1], 250)


# A class whose life per point of VIT (100) leaves 16 bits at a high level:
# the plan's rows from there are Load's refusals.
STEEP_SETTINGS = """[Class]
Class-00=Steep
Class-01=霧の術者
[Steep]
StartSTR=10
StartDEX=10
StartVIT=10
StartENE=10
StartSTAM=50
StartLIFE=50
StartMANA=10
UpSTAM=1
UpLIFE=1
UpMANA=1
VIT2STAM=1
VIT2LIFE=100
ENE2MANA=1
[霧の術者]
StartSTR=10
StartDEX=20
StartVIT=15
StartENE=30
StartSTAM=70
StartLIFE=40
StartMANA=35
UpSTAM=1
UpLIFE=1.5
UpMANA=2
VIT2STAM=1
VIT2LIFE=2
ENE2MANA=2
"""

# The rows of the plan view as the page shows them: each row's cells by its
# column's key, or its refusal.
PLAN_ROWS = """
const heads = [...document.querySelectorAll('[data-plan-table] thead th')]
    .map((th) => th.dataset.column);
return [...document.querySelectorAll('[data-plan-table] tbody tr')].map((tr) => {
  const cells = [...tr.cells].map((c) => c.textContent);
  const refused = tr.querySelector('td.refused');
  return {level: tr.dataset.level, refused: refused ? refused.textContent : null,
          cells: refused ? {} : Object.fromEntries(heads.map((h, i) => [h, cells[i]])),
          reached: cells[cells.length - 1], bold: tr.classList.contains('reached'),
          header: tr.cells[0].tagName === 'TH' && tr.cells[0].getAttribute('scope') === 'row'};
});
"""


class PlanTest(PageCase):
    """The plan view: every row it shows is the tool's `--plan` row for the
    same build, order and box levels, typed or brought by a link."""

    def setUp(self):
        super().setUp()
        self.driver.get_log("browser")
        self.steep = write_file(self.tmp, "steep.ini", STEEP_SETTINGS)

    def tearDown(self):
        # Nothing the view did was a fault of the script or the browser's.
        errors = [e for e in self.driver.get_log("browser")
                  if e["level"] == "SEVERE" and "favicon" not in e["message"]]
        self.assertEqual(errors, [])
        self.assertIsNone(self.message())

    def settings_file(self, name):
        return {"sample": self.sample, "cp932": self.cp932, "steep": self.steep}[name]

    def open_plan(self):
        self.el('[data-action="plan"]').click()
        self.assertTrue(self.el("#plan").is_displayed())

    def type_order(self, text):
        f = self.el("[data-plan-order]")
        f.send_keys(Keys.CONTROL, "a")
        f.send_keys(Keys.DELETE)
        f.send_keys(text)

    def page_rows(self):
        return self.driver.execute_script(PLAN_ROWS)

    def address(self):
        """The address, once it has followed the build and its plan."""
        WebDriverWait(self.driver, 5).until(lambda d: d.execute_script(
            "const p = window.orrinwickPage; const a = location.hash.slice(1);"
            "return a === (p.plan.open && p.plan.plan ? p.plan.plan.link : p.view.link);"))
        return self.driver.execute_script("return location.hash.slice(1)")

    def assert_rows_match(self, tool_args, settings):
        """Every row shown, and each step's first level, equals the tool's."""
        r = tool("--json", *tool_args, settings=settings)
        self.assertIn(r.returncode, (0, 1), r.stderr)
        want = json.loads(r.stdout)[0]
        self.assertTrue(want["ok"], want)
        rows = self.page_rows()
        self.assertEqual(len(rows), len(want["levels"]))
        first = {}
        for step, level in want["reached"].items():
            if level is not None:
                first.setdefault(level, []).append(step)
        for got, level in zip(rows, want["levels"]):
            self.assertEqual(got["level"], str(level["Level"]))
            self.assertTrue(got["header"])
            if level["refused"]:
                self.assertEqual(got["refused"], level["reason"], level["Level"])
            else:
                self.assertIsNone(got["refused"])
                captions = expected_captions(level)
                for key, text in got["cells"].items():
                    if key != "reached":
                        self.assertEqual(text, captions[key], (level["Level"], key))
            steps = " ".join(first.get(level["Level"], []))
            self.assertEqual(got["reached"], steps, level["Level"])
            self.assertEqual(got["bold"], steps != "", level["Level"])
        # The line of each step's first level names each one with its level.
        line = self.el("[data-plan-reached]").text
        for step, level in want["reached"].items():
            self.assertIn(step, line)
            if level is not None:
                self.assertIn(f"{step}: Level {level}", line)
        return want

    def test_typed_plans_match_the_tool(self):
        # Settings, the build, the order as typed, the box levels set (by
        # place; the others follow the build's boxes).
        rows = [
            ("sample_start", "sample", dict(), "STR=60, DEX=45, VIT=*", {}),
            ("sample_full_width", "sample", dict(cls=2, equip=("+10", "+5", "+20", "+40")),
             "ｖｉｔ＝８０、ＥＮＥ＝＊", {1: 40, 3: 20}),
            ("sample_taken_boxes_follow", "sample",
             dict(cls=4, bonus=(1, 0, 1), life=(0, 1, 0), equip=("-200", "+5", "-100", "0")),
             "DEX=70, ENE=*", {2: 0}),
            ("sample_no_steps", "sample", dict(cls=6), "", {0: 30, 5: 99}),
            ("cp932", "cp932", dict(cls=0, equip=("+2.5", "+2.5", "-150", "+2.3")),
             "STR=50, VIT=*", {0: 20, 4: 60}),
            ("cp932_markup_class", "cp932", dict(cls=1), "ENE=100, DEX=*", {}),
            ("refused_levels", "steep", dict(cls=0), "VIT=*", {}),
        ]
        for name, settings, build, order, set_boxes in rows:
            with self.subTest(plan=name):
                s = self.settings_file(settings)
                f = char_file(self.tmp, f"plan-{name}.st", **build)
                code = tool("--code", str(f), settings=s).stdout.strip()
                self.open()
                if s != self.sample:
                    self.use_settings(s)
                self.open(code)
                self.assertIsNone(self.message())
                self.open_plan()
                self.type_order(order)
                for place, level in set_boxes.items():
                    Select(self.el(f'[data-plan-box="{self.box_key(place)}"]')).select_by_value(
                        str(level))
                self.assertEqual(self.el("[data-plan-refusal]").text, "")
                args = ["--plan", order]
                if set_boxes:
                    taken = list(build.get("bonus", (0, 0, 0))) + list(build.get("life", (0, 0, 0)))
                    levels = [set_boxes.get(p, 1 if taken[p] else 0) for p in range(6)]
                    args += ["--box-levels", ",".join(map(str, levels))]
                want = self.assert_rows_match(args + ["--from-code", code], s)
                if settings == "steep":
                    self.assertTrue(any(level["refused"] for level in want["levels"]))
                # The address carries the plan, and the tool reads it back as
                # the same plan.
                link = self.address()
                self.assertTrue(link.startswith(code + ";plan="), link)
                self.assert_rows_match(["--link-plan", "--from-code", link], s)
                if s != self.sample:
                    self.back_to_sample()

    def box_key(self, place):
        return self.driver.execute_script(
            "return document.querySelectorAll('[data-plan-box]')[arguments[0]].dataset.planBox",
            place)

    def test_links_open_their_plan(self):
        rows = [
            ("sample", "sample", dict(cls=1, bonus=(0, 1, 0)), ";plan=STR=60,DEX=45,VIT=*",
             "STR=60, DEX=45, VIT=*", [None, None, None, None, None, None]),
            ("sample_boxes", "sample", dict(cls=3), ";plan=STR=60,DEX=45,VIT=*;boxes=20,40,60,20,0,0",
             "STR=60, DEX=45, VIT=*", [20, 40, 60, 20, 0, 0]),
            ("cp932", "cp932", dict(cls=0, equip=("+10", "0", "0", "0")),
             ";PLAN=vit%3D70%2Cene%3D*;boxes=0,0,30,0,0,10", "VIT=70, ENE=*",
             [0, 0, 30, 0, 0, 10]),
        ]
        for name, settings, build, part, order, boxes in rows:
            with self.subTest(link=name):
                s = self.settings_file(settings)
                code = tool("--code", str(char_file(self.tmp, f"link-{name}.st", **build)),
                            settings=s).stdout.strip()
                self.open()
                if s != self.sample:
                    self.use_settings(s)
                self.open(code + part)
                self.assertIsNone(self.message())
                self.assertEqual(self.driver.execute_script("return window.orrinwickPage.view.code"),
                                 code)
                self.assertTrue(self.el("#plan").is_displayed())
                self.assertEqual(self.el("[data-plan-order]").get_attribute("value"), order)
                shown = [int(b.get_attribute("value"))
                         for b in self.driver.find_elements(By.CSS_SELECTOR, "[data-plan-box]")]
                if None not in boxes:
                    self.assertEqual(shown, boxes)
                self.assert_rows_match(["--link-plan", "--from-code", code + part], s)
                self.assertTrue(self.address().startswith(code + ";plan="))
                if s != self.sample:
                    self.back_to_sample()

    def test_a_link_without_a_plan_or_with_a_refused_one(self):
        code = tool("--code", str(char_file(self.tmp, "plain.st", cls=2, lv=12,
                                            add=(5, 5, 30, 15)))).stdout.strip()
        self.open(code)
        self.assertFalse(self.el("#plan").is_displayed())
        self.assertEqual(self.address(), code)
        for part, said in ((";plan=STR=1x", "plan=STR=1x"),
                           (";plan=VIT=*;boxes=1,2", "boxes=1,2")):
            with self.subTest(part=part):
                self.open(code + part)
                # The build opens, the plan view says why its plan was not.
                self.assertIsNone(self.message())
                self.assertEqual(self.driver.execute_script(
                    "return window.orrinwickPage.view.code"), code)
                self.assertTrue(self.el("#plan").is_displayed())
                refusal = self.el("[data-plan-refusal]")
                self.assertTrue(refusal.is_displayed())
                self.assertIn(said, refusal.text)
                self.assertEqual(self.el("[data-plan-order]").get_attribute("aria-invalid"), "true")
                # Typing an order puts it right.
                self.type_order("VIT=*")
                self.assertEqual(refusal.text, "")
                self.assert_rows_match(["--plan", "VIT=*", "--from-code", code], self.sample)

    def test_a_refused_order_is_said_and_the_last_plan_stays(self):
        self.open()
        self.open_plan()
        self.type_order("STR=60")
        before = self.page_rows()
        code = self.driver.execute_script("return window.orrinwickPage.view.code")
        # Typed key by key, or pasted whole (the rest before a last step:
        # typed, "STR=60, VIT=*" on the way would be planned).
        for typed, pasted, says in ((", LUK=5", False, "LUK=5"), (", STR=1x", False, "1x"),
                                    (", VIT=*, ENE=5", True, "VIT=*")):
            with self.subTest(typed=typed):
                if pasted:
                    self.driver.execute_script(
                        "const f = document.querySelector('[data-plan-order]'); f.value = arguments[0];"
                        "f.dispatchEvent(new InputEvent('input', {bubbles: true,"
                        " inputType: 'insertFromPaste'}));", "STR=60" + typed)
                else:
                    self.type_order("STR=60" + typed)
                refusal = self.el("[data-plan-refusal]")
                self.assertIn(says, refusal.text)
                self.assertEqual(self.el("[data-plan-order]").get_attribute("aria-invalid"), "true")
                self.assertEqual(self.page_rows(), before)
        self.assert_rows_match(["--plan", "STR=60", "--from-code", code], self.sample)
        self.assertIsNone(self.message())

    def test_a_row_chosen_becomes_the_build_in_one_undo_step(self):
        self.open()
        self.open_plan()
        self.type_order("STR=60, DEX=45, VIT=*")
        start = self.driver.execute_script("return window.orrinwickPage.view")
        want = json.loads(tool("--json", "--plan", "STR=60, DEX=45, VIT=*", "--from-code",
                               start["code"]).stdout)[0]["levels"]
        # A tap (a click) on a row, then Enter on a row reached by the arrows.
        self.el('[data-plan-table] tr[data-level="40"]').click()
        self.assertEqual(self.captions(), expected_captions(want[39]))
        self.assertEqual(self.driver.execute_script("return window.orrinwickPage.view.undo"), 1)
        link = self.address()
        self.assertTrue(link.startswith(
            self.driver.execute_script("return window.orrinwickPage.view.code") + ";plan="))
        row = self.el('[data-plan-table] tr[data-level="20"]')
        self.driver.execute_script("arguments[0].focus()", row)
        row.send_keys(Keys.ARROW_DOWN)
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("data-level"), "21")
        self.driver.switch_to.active_element.send_keys(Keys.ENTER)
        self.assertEqual(self.captions(), expected_captions(want[20]))
        self.assertEqual(self.driver.execute_script("return window.orrinwickPage.view.undo"), 2)
        self.assertIsNone(self.message())
        # Each is one step back.
        self.el('[data-action="undo"]').click()
        self.assertEqual(self.captions(), expected_captions(want[39]))
        self.el('[data-action="undo"]').click()
        self.assertEqual(self.captions()["Lbl_LV"], "1")
        self.assertEqual(self.driver.execute_script("return window.orrinwickPage.view.code"),
                         start["code"])

    def test_a_refused_level_chosen_says_why_and_changes_nothing(self):
        self.open()
        self.use_settings(self.steep)
        self.open_plan()
        self.type_order("VIT=*")
        rows = self.page_rows()
        refused = next(r for r in rows if r["refused"])
        before = self.driver.execute_script("return window.orrinwickPage.view")
        self.el(f'[data-plan-table] tr[data-level="{refused["level"]}"]').click()
        box = self.message()
        self.assertIsNotNone(box)
        self.assertEqual(box[0], "読込エラー")
        self.assertEqual(box[1], refused["refused"])
        self.assertEqual(self.driver.execute_script("return window.orrinwickPage.view"), before)
        self.back_to_sample()

    def test_keyboard_heading_table_and_escape(self):
        self.open()
        opener = self.el('[data-action="plan"]')
        self.assertEqual(opener.get_attribute("aria-expanded"), "false")
        self.driver.execute_script("arguments[0].focus()", opener)
        opener.send_keys(Keys.ENTER)
        # Open: named by its heading, the keyboard at the order field.
        section = self.el("#plan")
        self.assertTrue(section.is_displayed())
        self.assertEqual(opener.get_attribute("aria-expanded"), "true")
        heading = self.el("#" + section.get_attribute("aria-labelledby"))
        self.assertEqual(heading.tag_name, "h2")
        self.assertEqual(heading.text, opener.text)
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("data-plan-order"), "")
        # Tab goes on through the six box levels, the table's row, the chart.
        seen = []
        for _ in range(8):
            self.driver.switch_to.active_element.send_keys(Keys.TAB)
            a = self.driver.switch_to.active_element
            seen.append(a.get_attribute("data-plan-box") or a.get_attribute("data-level") or
                        (a.get_attribute("data-plan-chart") is not None and "chart") or a.tag_name)
        self.assertEqual(len([s for s in seen if s.startswith(("Chk_Bonus", "Chk_Life"))]), 6)
        self.assertIn("1", seen)
        self.assertIn("chart", seen)
        # A real table: a head of column headers, a row header for each level.
        table = self.el("[data-plan-table]")
        self.assertTrue(table.find_element(By.TAG_NAME, "caption").text)
        heads = table.find_elements(By.CSS_SELECTOR, "thead th")
        self.assertEqual({h.get_attribute("scope") for h in heads}, {"col"})
        self.assertEqual(len(table.find_elements(By.CSS_SELECTOR, 'tbody th[scope="row"]')),
                         len(table.find_elements(By.CSS_SELECTOR, "tbody tr")))
        # Escape leaves the view: the keyboard back at its button, the
        # address the build's code alone.
        self.type_order("VIT=*")
        self.assertIn(";plan=", self.address())
        self.driver.switch_to.active_element.send_keys(Keys.ESCAPE)
        self.assertFalse(section.is_displayed())
        self.assertEqual(opener.get_attribute("aria-expanded"), "false")
        self.assertEqual(self.driver.switch_to.active_element, opener)
        self.assertEqual(self.address(),
                         self.driver.execute_script("return window.orrinwickPage.view.code"))
        # Shown again as it was.
        opener.send_keys(Keys.ENTER)
        self.assertEqual(self.el("[data-plan-order]").get_attribute("value"), "VIT=*")

    def test_the_chart_shows_each_figure_at_the_level_pointed_at(self):
        self.open()
        self.open_plan()
        self.type_order("STR=60, DEX=45, VIT=*")
        rows = self.page_rows()
        chart = self.el("[data-plan-chart]")
        paths = chart.find_elements(By.CSS_SELECTOR, "path.line")
        self.assertEqual([p.get_attribute("data-series") for p in paths],
                         ["Lbl_LIFE", "Lbl_MANA", "Lbl_STAMINA"])
        self.assertEqual(len(chart.find_elements(By.CSS_SELECTOR, "line.mark")), 2)
        self.assertEqual(len(chart.find_elements(By.CSS_SELECTOR, ".plan-legend li")), 3)
        self.assertTrue(chart.find_elements(By.CSS_SELECTOR, "text.x-label"))
        self.assertTrue(chart.find_elements(By.CSS_SELECTOR, "text.y-label"))
        readout = self.el("[data-plan-readout]")

        def shows(level):
            cells = rows[level - 1]["cells"]
            self.assertEqual(readout.get_attribute("data-level"), str(level))
            for key in ("Lbl_LIFE", "Lbl_MANA", "Lbl_STAMINA"):
                self.assertIn(f" {cells[key]}", readout.text, (level, key))

        # The pointer at level 50: the plot's x from its axis.
        svg = chart.find_element(By.TAG_NAME, "svg")
        x = self.driver.execute_script(
            "const v = window.orrinwickPage.plan; const r = arguments[0].getBoundingClientRect();"
            "return r.left + v.scale.x(50) * r.width / v.scale.width;", svg)
        y = self.driver.execute_script("return arguments[0].getBoundingClientRect().top + 60", svg)
        self.driver.execute_cdp_cmd("Input.dispatchMouseEvent",
                                    {"type": "mouseMoved", "x": x, "y": y})
        shows(50)
        self.driver.execute_script("arguments[0].focus()", chart)
        chart.send_keys(Keys.ARROW_RIGHT)
        shows(51)
        chart.send_keys(Keys.END)
        shows(99)


class StartTest(PageCase):
    """The first drawing: the start-up build's figures are in the markup, an
    address or a kept settings file replaces them without a wrong one ever
    shown, and what the player gives before the core is ready is applied
    once it is."""

    # Installed before the page's scripts: at every frame the browser draws,
    # the captions then in sight (by their computed style), and each
    # figure's first paint against the first contentful paint.
    WATCH = """
    window.watchFrames = [];
    window.watchPaints = new Map();
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) {
        if (e.element && !window.watchPaints.has(e.element)) window.watchPaints.set(e.element, e.renderTime);
      }
    }).observe({type: 'element', buffered: true});
    const frame = () => {
      const shown = {};
      for (const e of document.querySelectorAll('[data-caption]')) {
        if (getComputedStyle(e).visibility === 'visible') shown[e.dataset.caption] = e.textContent;
      }
      window.watchFrames.push(shown);
      if (document.documentElement.dataset.ready !== 'true') requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
    """

    # Holds the core's compiling until the test lets it go.
    HOLD = """
    const compile = WebAssembly.compileStreaming.bind(WebAssembly);
    WebAssembly.compileStreaming = (source) => new Promise((resolve) => {
      window.releaseCore = () => resolve(compile(source));
    });
    """

    @contextlib.contextmanager
    def on_new_document(self, source):
        d = self.driver
        hook = d.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": source})
        try:
            yield
        finally:
            d.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument", hook)

    def start_code(self):
        return tool("--code", str(char_file(self.tmp, "start.st"))).stdout.strip()

    def test_the_markup_holds_the_start_up_figures(self):
        d = self.driver
        self.open()
        inputs, classes, level = d.execute_script(
            "const v = window.orrinwickPage.view; return [v.inputs, v.classes, v.values.HScr_LV]")
        code = self.start_code()
        # The file as the browser reads it, before any script has run.
        text = self.page.read_text(encoding="utf-8")
        got = {m.group(1): html.unescape(m.group(2)) for m in re.finditer(
            r'<span [^>]*data-caption="([^"]+)"[^>]*>([^<]*)</span>', text)}
        self.assertEqual(got, expected_captions(tool_json(code)))
        self.assertIn(f'data-start-code="{code}"', text)
        fields = {m.group(1): html.unescape(m.group(2)) for m in re.finditer(
            r'<input type="text" data-key="([^"]+)"[^>]*value="([^"]*)"', text)}
        boxes = {m.group(1): " checked" in m.group(0) for m in re.finditer(
            r'<input type="checkbox" data-key="([^"]+)"[^>]*>', text)}
        self.assertEqual({**fields, **boxes},
                         {k: v for k, v in inputs.items() if k != "Class.Class"})
        self.assertEqual([html.unescape(o) for o in
                          re.findall(r"<option[^>]*>([^<]*)</option>", text)], classes)
        self.assertIn("<option selected>" + html.escape(classes[inputs["Class.Class"]]), text)
        self.assertRegex(text, rf'<input type="range"[^>]*value="{level}"')
        # The sheet is read before the core's bytes.
        self.assertLess(text.index('<main id="sheet"'), text.index('id="core-wasm"'))
        # And drawn whole: every figure first painted in the first paint.
        with self.on_new_document(self.WATCH):
            self.open()
            # The browser reports paints once they are on screen.
            first = d.execute_async_script(
                "const done = arguments[0];"
                "const check = () => {"
                "  const fcp = performance.getEntriesByName('first-contentful-paint')[0];"
                "  const figures = [...document.querySelectorAll('[elementtiming=\"figure\"]')]"
                "      .filter((e) => e.textContent !== '');"
                "  if (!fcp || !figures.every((e) => window.watchPaints.has(e))) {"
                "    return setTimeout(check, 5);"
                "  }"
                "  done(figures.map((e) => [e.dataset.caption,"
                "                           window.watchPaints.get(e) <= fcp.startTime]));"
                "};"
                "check();")
        self.assertTrue(first)
        self.assertEqual([k for k, at_first in first if not at_first], [])

    def test_an_address_or_kept_settings_replace_the_start_up_figures_unseen(self):
        other = tool("--code", str(char_file(self.tmp, "other.st", cls=2, lv=30,
                                             add=(10, 20, 30, 27), life=(1, 1, 0)))).stdout.strip()
        rows = [
            ("address", other, None),
            ("kept_settings", "", "cp932"),
            ("address_and_kept_settings", "", "cp932_moved"),
        ]
        for name, fragment, settings in rows:
            with self.subTest(case=name):
                self.open()
                if settings:
                    self.use_settings(self.cp932)
                    if settings == "cp932_moved":
                        self.el('[data-action="step-up"][data-key="Status.LV"]').click()
                        fragment = self.code()
                with self.on_new_document(self.WATCH):
                    self.open(fragment)
                    frames = self.driver.execute_script("return window.watchFrames")
                want = expected_captions(tool_json(self.code(), self.cp932 if settings else None))
                self.assertEqual(self.captions(), want)
                self.assertNotEqual(want, expected_captions(tool_json(self.start_code())))
                # Every frame drawn shows the build's own figures or none.
                self.assertTrue(frames)
                wrong = [f for f in frames if any(want[k] != v for k, v in f.items())]
                self.assertEqual(wrong, [])
                self.assertIsNone(self.message())
                if settings:
                    self.back_to_sample()

    def test_input_before_the_core_is_ready_is_applied_once(self):
        steps = '[data-action="step-up"][data-key="Status.LV"]'
        lv7 = tool("--code", str(char_file(self.tmp, "lv7.st", lv=7))).stdout.strip()

        def click(selector):
            return lambda: self.el(selector).click()

        def typed(key, text):
            def act():
                f = self.el(f'[data-key="{key}"]')
                f.send_keys(Keys.CONTROL, "a")
                f.send_keys(text + Keys.TAB)
            return act

        def scripted_click(selector):
            return lambda: self.driver.execute_script(
                "document.querySelector(arguments[0]).click()", selector)

        def undo_key():
            self.el("main").click()
            self.el("body").send_keys(Keys.CONTROL, "z")

        # (name, address, actions before the core, level then, box ticked, undo steps)
        rows = [
            ("three_steps", "", [click(steps)] * 3, "4", False, 3),
            ("a_typed_level", "", [typed("Status.LV", "12")], "12", False, 1),
            ("a_step_and_a_box", "", [click(steps), click('[data-key="Bonus5.Hell"]')], "2", True,
             2),
            ("steps_and_undo", "", [click(steps), click(steps), undo_key], "2", False, 1),
            # A click given by a script (an assistive tool's, say) is kept too.
            ("scripted_clicks", "", [scripted_click(steps)] * 2, "3", False, 2),
            # Loading the address's build may count as a step of its own.
            ("steps_on_an_address_build", lv7, [click(steps)] * 2, "9", False, None),
        ]
        d = self.driver
        for name, fragment, actions, level, box, undo in rows:
            with self.subTest(case=name):
                with self.on_new_document(self.HOLD):
                    d.get("about:blank")
                    d.get(self.url + (f"#{fragment}" if fragment else ""))
                    WebDriverWait(d, 10).until(lambda d: d.execute_script(
                        "return document.readyState === 'complete' && !!window.releaseCore"))
                    for act in actions:
                        act()
                    self.assertIsNone(d.execute_script(
                        "return document.documentElement.dataset.ready || null"))
                    d.execute_script("window.releaseCore()")
                    WebDriverWait(d, 20).until(lambda d: d.execute_script(
                        "return document.documentElement.dataset.ready === 'true'"))
                view = d.execute_script("return window.orrinwickPage.view")
                self.assertEqual((view["inputs"]["Status.LV"], view["inputs"]["Bonus5.Hell"]),
                                 (level, box))
                if undo is not None:
                    self.assertEqual(view["undo"], undo)
                self.assertEqual(self.captions()["Lbl_LV"], level)
                self.assertIsNone(self.message())
                self.assert_figures_match_tool()


class NarrowTest(PageCase):
    width, height = 360, 740

    def test_nothing_needs_sideways_scrolling(self):
        for width in (360, 390):
            with self.subTest(width=width):
                self.driver.set_window_size(width, 800)
                self.open()
                inner = self.driver.execute_script("return window.innerWidth")
                wide = self.driver.execute_script(
                    "const w = document.documentElement.clientWidth; const out = [];"
                    "for (const e of document.querySelectorAll('body *')) {"
                    "  const r = e.getBoundingClientRect();"
                    "  if (r.width && e.offsetParent !== null && (r.right > w + 0.5 || r.left < -0.5))"
                    "    out.push(e.outerHTML.slice(0, 80)); } return out;")
                self.assertEqual(wide, [])
                self.assertLessEqual(
                    self.driver.execute_script("return document.documentElement.scrollWidth"), inner)
                for key in ("Status.VIT", "Equip.ManaHeal", "Life20.Hell"):
                    self.assertTrue(self.el(f'[data-key="{key}"]').is_displayed(), key)



# The figures a row of the build list shows, as the tool's JSON names them.
LIST_FIGURES = ("Lbl_Class", "Lbl_LV", "Lbl_LIFE", "Lbl_MANA", "Lbl_STAMINA", "Lbl_Heal")


def link_value(text):
    """A name or note as a link carries it: every byte but letters, digits
    and "-._~" percent-encoded."""
    return "".join(chr(b) if chr(b).isascii() and (chr(b).isalnum() or chr(b) in "-._~")
                   else f"%{b:02X}" for b in text.encode())


class BuildListCase(PageCase):
    """The build list below the sheet: kept in the browser, opened,
    compared, set side by side and passed on as one set link."""

    def codes_of(self, builds):
        codes = []
        for name, values in builds:
            r = tool("--code", str(char_file(self.tmp, f"{name}.st", **values)))
            self.assertEqual(r.returncode, 0, r.stderr)
            codes.append(r.stdout.strip())
        return codes

    def rows(self):
        """Each row's name, note, shown figures and refusals."""
        return self.driver.execute_script(
            "return [...document.querySelectorAll('[data-build-row]')].map(li => ({"
            " name: li.querySelector('[data-build-field=name]').value,"
            " note: li.querySelector('[data-build-field=note]').value,"
            " figures: Object.fromEntries([...li.querySelectorAll('[data-build-figure]')].map("
            "   e => [e.dataset.buildFigure, e.querySelector('.build-figure-value').textContent])),"
            " refused: [...li.querySelectorAll('[data-build-refused]')].map(e => e.textContent)}))")

    def row_button(self, row, action):
        return self.el(f'[data-build-row="{row}"] [data-build-action="{action}"]')

    def type_field(self, row, field, text):
        el = self.el(f'[data-build-row="{row}"] [data-build-field="{field}"]')
        el.clear()
        el.send_keys(text, Keys.TAB)

    def add_current(self):
        self.el('[data-builds-action="add"]').click()

    def assert_row_figures_match_tool(self, rows, link):
        r = tool("--json", "--from-code", link)
        objs = json.loads(r.stdout)
        self.assertEqual(len(rows), len(objs))
        for row, obj in zip(rows, objs):
            self.assertEqual(row["figures"], {k: obj[k] for k in LIST_FIGURES}, obj["file"])

    def side_cells(self):
        return self.driver.execute_script(
            "const o = {}; for (const tr of document.querySelectorAll('[data-side-figure]'))"
            " o[tr.dataset.sideFigure] = [...tr.querySelectorAll('td')].map(td => ({"
            "  value: td.querySelector('.side-value').textContent, best: td.hasAttribute('data-best'),"
            "  delta: (td.querySelector('[data-side-delta]') || {}).textContent || null,"
            "  shown: getComputedStyle(td).display !== 'none'})); return o;")

    def press(self, selector):
        self.el(selector).click()

    def open_side(self, builds):
        codes = self.codes_of(builds)
        self.open("set;" + ";".join(codes))
        self.press('[data-builds-action="add-set"]')
        for i in range(len(codes)):
            self.press(f'[data-build-row="{i}"] [data-build-action="pick"]')
        self.press('[data-builds-action="side"]')
        return codes


class BuildListTest(BuildListCase):
    def test_the_list_survives_a_reload(self):
        codes = self.codes_of(BUILDS[1:4])
        for code, name, note in zip(codes, ("終盤", "装備 +10", "<b>x</b>"), ("", "メモ; 1", "")):
            self.open(code)
            self.add_current()
            row = len(self.rows()) - 1
            self.type_field(row, "name", name)
            if note:
                self.type_field(row, "note", note)
        self.row_button(2, "up").click()
        # The moved row keeps the keyboard.
        self.assertEqual(self.driver.execute_script(
            "return document.activeElement.closest('[data-build-row]').dataset.buildRow"), "1")
        self.open()
        rows = self.rows()
        self.assertEqual([r["name"] for r in rows], ["終盤", "<b>x</b>", "装備 +10"])
        self.assertEqual([r["note"] for r in rows], ["", "", "メモ; 1"])
        self.assert_row_figures_match_tool(rows, "set;" + ";".join([codes[0], codes[2], codes[1]]))
        self.row_button(0, "remove").click()
        self.open()
        self.assertEqual([r["name"] for r in self.rows()], ["<b>x</b>", "装備 +10"])
        stored = json.loads(self.driver.execute_script(
            "return localStorage.getItem('orrinwick.builds')"))
        self.assertEqual(stored["version"], 1)
        self.assertEqual([b["code"] for b in stored["builds"]], [codes[2], codes[1]])

    def test_a_storage_that_refuses_keeps_the_list_for_the_visit(self):
        self.open()
        self.add_current()
        self.driver.execute_script(
            "Storage.prototype.setItem = function () {"
            " throw new DOMException('full', 'QuotaExceededError'); }")
        self.el('[data-action="step-up"][data-key="Status.LV"]').click()
        self.add_current()
        self.assertEqual(len(self.rows()), 2)
        self.assertTrue(self.el('[data-builds-status]').text)
        self.open()
        self.assertEqual(len(self.rows()), 1)
        # A list another version of the page wrote is left as it is.
        self.driver.execute_script(
            "localStorage.setItem('orrinwick.builds', '{\"version\":2,\"builds\":7}')")
        self.open()
        self.add_current()
        self.assertEqual(len(self.rows()), 1)
        self.assertTrue(self.el('[data-builds-status]').text)
        self.assertEqual(self.driver.execute_script(
            "return localStorage.getItem('orrinwick.builds')"), '{"version":2,"builds":7}')

    def test_a_set_link_of_five_opens_as_five_rows_with_the_tools_figures(self):
        codes = self.codes_of(BUILDS[1:])
        names = ["Levelling", "終盤", "", "a;b=c", "Hell"]
        notes = ["to 40", "", "メモ", "", "%"]
        link = "set;" + ";".join(
            code + (f";name={link_value(n)}" if n else "") + (f";note={link_value(t)}" if t else "")
            for code, n, t in zip(codes, names, notes))
        # A list of the player's own is never replaced.
        self.open(codes[0])
        self.add_current()
        self.open(link)
        offer = self.el("[data-builds-offer]")
        self.assertTrue(offer.is_displayed())
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR,
                                                       "[data-builds-offered-build]")), 5)
        self.assertEqual(len(self.rows()), 1)
        self.assertEqual(self.driver.execute_script("return document.activeElement.id"),
                         "builds-offer-text")
        self.el('[data-builds-action="add-set"]').click()
        self.assertFalse(offer.is_displayed())
        rows = self.rows()[1:]
        self.assertEqual(len(rows), 5)
        self.assert_row_figures_match_tool(rows, link)
        self.assertEqual([r["note"] for r in rows], notes)
        self.assertEqual([r["name"] for r in rows][:2], names[:2])
        self.assertEqual([r["name"] for r in rows][3:], names[3:])
        # Nothing was loaded on the sheet.
        self.assertEqual(self.driver.execute_script("return window.orrinwickPage.view.undo"), 0)
        # Declined, nothing is added.
        self.open(link)
        self.el('[data-builds-action="decline"]').click()
        self.assertEqual(len(self.rows()), 6)

    def test_refused_parts_are_said_and_the_rest_opened(self):
        good = self.codes_of(BUILDS[1:3])
        link = f"set;name=stray;{good[0]};note=%FF;RWK1-AAAA;name=bad;{good[1]};name=x;name=y"
        r = tool("--json", "--from-code", link)
        self.assertEqual(r.returncode, 1)
        said = [line for line in r.stderr.splitlines() if line]
        self.open(link)
        refused = [e.text for e in self.driver.find_elements(By.CSS_SELECTOR,
                                                             "[data-builds-refused-part]")]
        self.assertEqual(len(refused), len(said), (refused, said))
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR,
                                                       "[data-builds-offered-build]")), 2)
        self.el('[data-builds-action="add-set"]').click()
        rows = self.rows()
        self.assertEqual([r["name"] for r in rows][1], "x")
        self.assertEqual(rows[0]["note"], "")
        self.assert_row_figures_match_tool(rows, ";".join(["set", good[0], good[1]]))

    def test_opening_a_row_is_one_undo_step(self):
        self.open()
        self.driver.execute_script(
            "const f = document.querySelector('[data-key=\"Status.LV\"]');"
            " f.value = '20'; f.dispatchEvent(new Event('input'));"
            " f.dispatchEvent(new Event('change'));")
        self.add_current()
        self.el('[data-action="step-down"][data-key="Status.LV"]').click()
        undo = self.driver.execute_script("return window.orrinwickPage.view.undo")
        self.row_button(0, "open").click()
        self.assertEqual(self.captions()["Lbl_LV"], "20")
        self.assertEqual(self.driver.execute_script("return window.orrinwickPage.view.undo"),
                         undo + 1)
        self.el('[data-action="undo"]').click()
        self.assertEqual(self.captions()["Lbl_LV"], "19")

    def test_compare_two_rows_shows_the_marks(self):
        a, b = self.codes_of([BUILDS[2], BUILDS[4]])
        self.open("set;" + a + ";" + b)
        self.el('[data-builds-action="add-set"]').click()
        compare = self.el('[data-builds-action="compare"]')
        self.assertFalse(compare.is_enabled())
        self.row_button(0, "pick").click()
        self.row_button(1, "pick").click()
        compare.click()
        self.assertEqual(self.code(), b)
        deltas = self.driver.execute_script(
            "const o = {}; for (const e of document.querySelectorAll('[data-delta]'))"
            " if (!e.hidden) o[e.dataset.delta] = e.textContent; return o;")
        diff = json.loads(tool("--json", "--diff", "--from-code", a, b).stdout)[1]["diff"]
        want = {}
        for k, v in diff.items():
            if not k.startswith(("Lbl_", "Chk_")) or k == "Lbl_Class":
                continue
            for i, e in enumerate(v if isinstance(v, list) else [v]):
                if e is not None and e != 0:
                    want[f"{k}.{i}" if isinstance(v, list) else k] = e
        self.assertTrue(want)
        self.assertEqual({k: float(t.lstrip("▲▼")) for k, t in deltas.items()}, want)
        self.assertEqual(self.el('[data-action="pin"]').get_attribute("aria-pressed"), "true")

    def test_side_by_side_marks_the_best_of_each_figure(self):
        codes = self.open_side(BUILDS[1:4])
        table = self.el("table[data-builds-side]")
        self.assertTrue(table.is_displayed())
        self.assertEqual(len(table.find_elements(By.CSS_SELECTOR, "thead th[scope=col]")), 4)
        cells = self.side_cells()
        objs = json.loads(tool("--json", "--from-code", *codes).stdout)
        for key, col in cells.items():
            name, _, index = key.partition(".")
            want = [o[name][int(index)] if index else o[name] for o in objs]
            if name.startswith("Chk_"):
                want = ["✓" if w == 1 else "–" for w in want]
            self.assertEqual([c["value"] for c in col], want, key)
        # The level-99 build has the most LIFE; the level and boxes are
        # choices, marked on no side.
        self.assertEqual([c["best"] for c in cells["Lbl_LIFE"]], [True, False, False])
        self.assertFalse(any(c["best"] for c in cells["Lbl_LV"] + cells["Chk_Bonus.0"]))
        # Finding: the level-99 build, with no equipment, was marked best at
        # LIFE with equipment, in a cell showing nothing.
        self.assertEqual(cells["Lbl_RealLife"][0]["value"], "")
        self.assertFalse(cells["Lbl_RealLife"][0]["best"])
        # Against the first build: its own column shows no change.
        self.assertEqual([c["delta"] is None for c in cells["Lbl_LV"]], [True, False, False])
        self.assertTrue(all(c["shown"] for c in cells["Lbl_LIFE"]))


    def test_the_list_as_one_link_opens_as_the_same_list(self):
        codes = self.codes_of(BUILDS[1:3])
        self.open("set;" + ";".join(codes))
        self.el('[data-builds-action="add-set"]').click()
        self.type_field(0, "name", "名前; 1")
        self.type_field(1, "note", "a=b%c")
        before = self.rows()
        self.el('[data-builds-action="link"]').click()
        address = self.el("[data-builds-link]").get_attribute("value")
        fragment = address.split("#", 1)[1]
        self.assertTrue(fragment.startswith("set;"))
        self.driver.execute_script("localStorage.clear()")
        self.open(fragment)
        self.el('[data-builds-action="add-set"]').click()
        self.assertEqual(self.rows(), before)


    def test_the_list_is_reached_and_named_for_the_keyboard_and_a_screen_reader(self):
        self.open_side(BUILDS[1:3])
        self.type_field(0, "name", "終盤")
        d = self.driver
        self.assertEqual(self.el("#builds h2").text, self.el("[data-builds-list]").accessible_name)
        # Every button of a row names its row.
        labels = [b.get_attribute("aria-label") for b in
                  d.find_elements(By.CSS_SELECTOR, '[data-build-row="0"] [data-build-action]')]
        self.assertEqual(len(labels), 5)
        self.assertTrue(all(label.endswith(" 終盤") for label in labels), labels)
        # Tab walks from the list's first button through a row's fields and
        # buttons, none skipped.
        d.execute_script("document.querySelector('[data-builds-action=\"add\"]').focus()")
        seen = []
        for _ in range(40):
            ActionChains(d).send_keys(Keys.TAB).perform()
            seen.append(d.execute_script(
                "const e = document.activeElement; return e.closest('[data-build-row]') ?"
                " e.closest('[data-build-row]').dataset.buildRow + ':' +"
                " (e.dataset.buildAction || e.dataset.buildField) : null"))
        self.assertIn("0:pick", seen)
        self.assertLess(seen.index("0:name"), seen.index("0:note"))
        self.assertLess(seen.index("0:note"), seen.index("0:remove"))
        self.assertIn("1:open", seen)
        # The side-by-side view is a table with a caption and headers.
        table = self.el("table[data-builds-side]")
        self.assertTrue(table.find_element(By.TAG_NAME, "caption").text)
        self.assertEqual(len(table.find_elements(By.CSS_SELECTOR, "tbody th[scope=row]")),
                         len(table.find_elements(By.CSS_SELECTOR, "tbody tr")))
        self.assertEqual(len(table.find_elements(By.CSS_SELECTOR, "thead th[scope=col]")), 3)

    def test_a_set_made_under_chosen_settings_reads_as_the_tool_reads_it(self):
        values = [dict(cls=1, lv=30, add=(10, 5, 20, 30)), dict(cls=0, lv=12, add=(3, 3, 3, 3))]
        codes = []
        for i, v in enumerate(values):
            r = tool("--code", str(char_file(self.tmp, f"cp{i}.st", **v)), settings=self.cp932)
            self.assertEqual(r.returncode, 0, r.stderr)
            codes.append(r.stdout.strip())
        self.open()
        self.use_settings(self.cp932)
        # Codes without the tag of a class table were made under the sample
        # settings, as a build's link without one.
        self.open("set;" + ";".join(codes))
        self.assertTrue(self.el("[data-builds-other-settings]").is_displayed())
        self.press('[data-builds-action="add-set"]')
        rows = self.rows()
        objs = json.loads(tool("--json", "--from-code", *codes, settings=self.cp932).stdout)
        for row, obj in zip(rows, objs):
            self.assertEqual(row["figures"], {k: obj[k] for k in LIST_FIGURES})
        self.press('[data-builds-action="link"]')
        fragment = self.el("[data-builds-link]").get_attribute("value").split("#", 1)[1]
        self.assertIn(";classes=", fragment)
        self.open(fragment)
        self.assertFalse(self.el("[data-builds-other-settings]").is_displayed())
        self.press('[data-builds-action="decline"]')
        # Back on the sample settings, the list is worked out under them, and
        # the set link says it was made under others.
        self.back_to_sample()
        objs = json.loads(tool("--json", "--from-code", *codes).stdout)
        for row, obj in zip(self.rows(), objs):
            self.assertEqual(row["figures"], {k: obj[k] for k in LIST_FIGURES})
        self.open(fragment)
        self.assertTrue(self.el("[data-builds-other-settings]").is_displayed())

class BuildListPhoneTest(BuildListCase):
    """The side-by-side view on a phone (as PhoneTest holds it): one build's
    column at a time, chosen by its selector, with its changes against the
    chosen base."""
    width, height = 390, 844

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        emulate_phone(cls.driver)

    # A finger's tap, as the phone's tests tap.
    rect = PhoneTest.rect
    press = PhoneTest.tap

    def test_one_column_at_a_time_with_its_changes_against_the_base(self):
        codes = self.open_side(BUILDS[1:4])
        # Finding: a build without a name, shown by its code, widened the
        # phone's page past its screen, and taps missed their buttons.
        self.assertEqual(self.driver.execute_script("return window.innerWidth"), 390)
        cells = self.side_cells()
        self.assertEqual([c["shown"] for c in cells["Lbl_LIFE"]], [False, True, False])
        Select(self.el("[data-builds-column]")).select_by_value("2")
        cells = self.side_cells()
        self.assertEqual([c["shown"] for c in cells["Lbl_LIFE"]], [False, False, True])
        diff = json.loads(tool("--json", "--diff", "--from-code", codes[0], codes[2]).stdout)
        self.assertEqual(float(cells["Lbl_LIFE"][2]["delta"].lstrip("▲▼")),
                         diff[1]["diff"]["Lbl_LIFE"])
        # Another base: the changes are against it.
        Select(self.el("[data-builds-base]")).select_by_value("1")
        cells = self.side_cells()
        diff = json.loads(tool("--json", "--diff", "--from-code", codes[1], codes[2]).stdout)
        self.assertEqual(float(cells["Lbl_LIFE"][2]["delta"].lstrip("▲▼")),
                         diff[1]["diff"]["Lbl_LIFE"])
        self.assertIsNone(cells["Lbl_LIFE"][1]["delta"])
        self.assertEqual(self.driver.execute_script("return window.innerWidth"), 390)

    def swipe(self, dx):
        x, y, w, h = self.rect("table[data-builds-side] tbody")
        start = {"x": x + w / 2, "y": y + 40}
        end = {"x": start["x"] + dx, "y": start["y"] + 5}
        for kind, points in (("touchStart", [start]), ("touchMove", [end]), ("touchEnd", [])):
            self.driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                                        {"type": kind, "touchPoints": points})
        time.sleep(0.05)

    def test_a_sideways_swipe_shows_the_next_column(self):
        self.open_side(BUILDS[1:4])
        self.driver.execute_script(
            "document.querySelector('table[data-builds-side]').scrollIntoView()")
        shown = lambda: [c["shown"] for c in self.side_cells()["Lbl_LIFE"]]
        self.assertEqual(shown(), [False, True, False])
        self.swipe(-150)
        self.assertEqual(shown(), [False, False, True])
        self.swipe(-150)  # no column after the last
        self.assertEqual(shown(), [False, False, True])
        # A swipe to the right goes to the previous column, not back a page.
        self.swipe(150)
        self.assertTrue(self.driver.current_url.startswith(self.url))
        self.swipe(150)
        self.assertEqual(shown(), [True, False, False])
        self.assertEqual(self.el("[data-builds-column]").get_attribute("value"), "0")
        # Escape in the view closes it.
        self.el("[data-builds-base]").send_keys(Keys.ESCAPE)
        self.assertFalse(self.el("#builds-side").is_displayed())


@contextlib.contextmanager
def serve(folder):
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=str(folder))

    class Quiet(http.server.ThreadingHTTPServer):
        def handle_error(self, request, client_address):
            pass

    handler.log_message = lambda *a: None
    srv = Quiet(("127.0.0.1", 0), handler)
    t = threading.Thread(target=srv.serve_forever, daemon=True)
    t.start()
    try:
        yield f"http://127.0.0.1:{srv.server_address[1]}"
    finally:
        srv.shutdown()
        srv.server_close()


class PlanNarrowTest(PageCase):
    width, height = 390, 844

    def test_the_plan_fits_a_phone(self):
        self.open()
        self.el('[data-action="plan"]').click()
        f = self.el("[data-plan-order]")
        f.send_keys("STR=60, DEX=45, VIT=*")
        inner = self.driver.execute_script("return window.innerWidth")
        self.assertLessEqual(
            self.driver.execute_script("return document.documentElement.scrollWidth"), inner)
        wide = self.driver.execute_script(
            "const w = document.documentElement.clientWidth; const out = [];"
            "const table = document.querySelector('.plan-table');"
            "for (const e of document.querySelectorAll('#plan *')) {"
            "  if (table.contains(e) && e !== table) continue;"
            "  const r = e.getBoundingClientRect();"
            "  if (r.width && e.offsetParent !== null && (r.right > w + 0.5 || r.left < -0.5))"
            "    out.push(e.outerHTML.slice(0, 80)); } return out;")
        self.assertEqual(wide, [])
        # The table scrolls within its own box.
        box = self.driver.execute_script(
            "const t = document.querySelector('.plan-table');"
            "return [t.scrollWidth, t.clientWidth, getComputedStyle(t).overflowX];")
        self.assertGreater(box[0], box[1])
        self.assertEqual(box[2], "auto")
        svg = self.el("[data-plan-chart] svg")
        self.assertLessEqual(svg.rect["x"] + svg.rect["width"], inner)
        self.assertGreater(svg.rect["width"], inner * 0.7)


class Counting(unittest.TextTestResult):
    """Counts tests, not subtests: a test with a failing row is one failure."""

    def __init__(self, *a, **k):
        super().__init__(*a, **k)
        self.failed_tests = set()

    def addFailure(self, test, err):
        super().addFailure(test, err)
        self.failed_tests.add(test.id())

    def addError(self, test, err):
        super().addError(test, err)
        self.failed_tests.add(test.id())

    def addSubTest(self, test, subtest, err):
        super().addSubTest(test, subtest, err)
        if err is not None:
            self.failed_tests.add(test.id())


def main():
    global ARGS
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", required=True)
    ap.add_argument("--native", required=True, help="the native build's bin folder")
    ARGS, rest = ap.parse_known_args()
    runner = unittest.TextTestRunner(resultclass=Counting, verbosity=2)
    prog = unittest.main(argv=[sys.argv[0]] + rest, exit=False, testRunner=runner)
    r = prog.result
    failed = len(r.failed_tests)
    passed = r.testsRun - failed - len(r.skipped)
    print(f"web: {passed} passed, {failed} failed, {len(r.skipped)} skipped")
    sys.exit(0 if failed == 0 and r.testsRun > 0 else 1)


if __name__ == "__main__":
    main()
