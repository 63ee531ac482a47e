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
        """The build's code in the address, once the address has followed the build."""
        get = "return decodeURIComponent(location.hash.slice(1))"
        WebDriverWait(self.driver, 5).until(lambda d: d.execute_script(
            "return decodeURIComponent(location.hash.slice(1)) === window.orrinwickPage.view.code"))
        return self.driver.execute_script(get)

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

    def test_tab_visits_the_inputs_in_the_entry_order(self):
        self.open()
        order = ["Class.Class", "Status.LV", "Bonus5.Normal", "Bonus5.NightMare", "Bonus5.Hell",
                 "Life20.Normal", "Life20.NightMare", "Life20.Hell", "Status.STR", "Status.DEX",
                 "Status.VIT", "Status.ENE", "Equip.AddLife", "Equip.AddMana",
                 "Equip.AddMana_P", "Equip.ManaHeal"]
        self.el('[data-key="Class.Class"]').click()
        self.el('[data-key="Class.Class"]').send_keys(Keys.ESCAPE)
        seen = [self.driver.switch_to.active_element.get_attribute("data-key")]
        for _ in order[1:]:
            self.driver.switch_to.active_element.send_keys(Keys.TAB)
            seen.append(self.driver.switch_to.active_element.get_attribute("data-key"))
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
        diff = json.loads(tool("--json", "--diff", "--from-code", a, b).stdout)[1]["diff"]
        want = {}
        for k, v in diff.items():
            if not k.startswith(("Lbl_", "Chk_")) or k == "Lbl_Class":
                continue
            for i, e in enumerate(v if isinstance(v, list) else [v]):
                if e is not None:
                    want[f"{k}.{i}" if isinstance(v, list) else k] = e
        got = {k: float(t.lstrip("▲▼")) for k, t in deltas.items()}
        self.assertEqual(got, want)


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
