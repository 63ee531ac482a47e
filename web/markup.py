"""The page's markup, written when the page is bundled from the core's figure
table, key table and texts (the binding's "meta" answer), so that the sheet
is in the document from its first byte and shows as soon as the browser has
read it; the script then only fills in the figures and wires the controls.

Each control is placed where the window has it, in twips (left, top, width,
height), by a rule of the page's style; the controls of the Status frame are
placed inside it. A narrow screen stacks the rows instead (page.css).
"""
import html

# The window's layout as the core's table has it (the meta answer's
# "layout"): each control's key to (left, top, width, height) in twips, and
# "frame" for the controls of the Status frame, placed inside it.
LAYOUT = {}
FRAME = None
CLIENT = None
LEVELS = None  # the level range, lowest and highest


def use_layout(meta):
    """Takes the layout from the core's meta answer."""
    global FRAME, CLIENT, LEVELS
    LAYOUT.clear()
    for p in meta["layout"]:
        rect = tuple(p["rect"])
        if p["key"] == "Fra_Status":
            FRAME = rect
        else:
            LAYOUT[p["key"]] = rect + (("frame",) if p["frame"] else ())
    CLIENT = tuple(meta["client"])
    LEVELS = tuple(meta["levels"])


class El:
    """An element: a tag, its attributes in order, its children (elements
    or text, which is always escaped)."""

    def __init__(self, tag, attrs=None, text=None):
        self.tag = tag
        self.attrs = dict(attrs or {})
        self.children = [] if text is None else [text]

    def add_class(self, name):
        self.attrs["class"] = f"{self.attrs['class']} {name}" if "class" in self.attrs else name
        return self

    def append(self, *children):
        self.children.extend(children)
        return self

    def html(self):
        attrs = "".join(f' {k}' if v is True else f' {k}="{html.escape(str(v))}"'
                        for k, v in self.attrs.items())
        if self.tag == "input":
            return f"<input{attrs}>"
        inner = "".join(html.escape(c, quote=False) if isinstance(c, str) else c.html()
                        for c in self.children)
        return f"<{self.tag}{attrs}>{inner}</{self.tag}>"


def row_label_name(key):
    """The label that names a figure's row in the window."""
    name, _, index = key.partition(".")
    if name in ("Chk_Bonus", "Chk_Life"):
        return f"Lbl_Events.{index}"
    if name == "Lbl_Status":
        return f"Lbl_StatusLab.{index}"
    if name == "Lbl_Enchant":
        return f"Lbl_EnchantLab.{index}"
    return f"{name}Lab"


def unit_name(key):
    return "Lbl_ManaHealUnit" if key == "Lbl_ManaHeal" else "Lbl_Unit"


def place(el, name):
    """Places an element where the window has the control of that name."""
    if name in LAYOUT:
        el.attrs["data-place"] = name
        el.add_class("placed")
    return el


def placement_style(meta):
    """The style rules that place each control, one per name, and the
    client area's size."""
    use_layout(meta)
    rules = [":root { --client-w: %d; --client-h: %d; }" % CLIENT,
             ".frame { --x: %d; --y: %d; --w: %d; --h: %d; }" % FRAME]
    for name, p in LAYOUT.items():
        rules.append('[data-place="%s"] { --x: %d; --y: %d; --w: %d; --h: %d; }' % ((name,) + p[:4]))
    return "\n".join(rules) + "\n"


def bar(texts):
    """The tool row: files, sharing, comparing, undo, settings."""
    def chooser(key, text, **attrs):
        # The page's own words on the chooser; the browser's ("Choose File")
        # stay out of sight behind them.
        return El("label", {"class": "file"}).append(
            El("span", {"aria-hidden": "true"}, text),
            El("input", {"type": "file", "data-key": key, "aria-label": text, **attrs}))

    def button(action, text, **attrs):
        return El("button", {"type": "button", "data-action": action, **attrs}, text)

    return [
        chooser("load", texts["load"], accept=".st,text/plain"),
        button("save", texts["save"]),
        button("share", texts["share"]),
        button("pin", texts["pin"], **{"aria-pressed": "false"}),
        button("undo", texts["undo"]),
        button("redo", texts["redo"]),
        chooser("settings", texts["settings"]),
        button("sample-settings", texts["sample"]),
        El("span", {"class": "settings-state"}),
        El("span", {"class": "status", "role": "status", "aria-live": "polite"}),
    ]


def sheet(meta):
    """The sheet's rows, in the figure table's order, each control placed as
    in the window and every input in the entry dialog's tab order. The
    captions are empty: the core fills them in."""
    use_layout(meta)
    texts = meta["texts"]
    inputs = meta["inputs"]
    by_control = {v["control"]: k for k, v in inputs.items()}
    # The Status frame: a group named by its caption, drawn on its border.
    frame = El("div", {"class": "frame placed", "role": "group",
                       "aria-labelledby": "frame-caption"})
    frame.append(El("span", {"class": "legend", "id": "frame-caption"}, texts["frame"]))

    rows = {}
    for f in meta["figures"]:
        rows.setdefault(f["row"], []).append(f)
    # In the order they are drawn and read, which is also the keyboard's:
    # the reward boxes beside the Bonus count they change, then the
    # attributes and figures, then the equipment.
    kinds = {key: members[0]["kind"] for key, members in rows.items()}
    keys = list(rows)
    boxes = [k for k in keys if kinds[k] == "box"]
    rest = [k for k in keys if kinds[k] != "box"]
    at = next(i for i, k in enumerate(rest) if kinds[k] == "unspent") + 1
    rows = {k: rows[k] for k in rest[:at] + boxes + rest[at:]}
    out = []
    for row_key, members in rows.items():
        row = El("div", {"class": "row", "data-row": row_key})
        if len(LAYOUT.get(row_key, ())) > 4:
            if frame not in out:
                out.append(frame)
            frame.append(row)
        else:
            out.append(row)
        row.append(place(El("span", {"class": "label"}, members[0]["label"]),
                         row_label_name(row_key)))
        for f in members:
            key = f["key"]
            input_key = by_control.get(key)
            if f["kind"] == "box":
                box = place(El("label", {"class": "box"}), key)
                box.append(El("input", {"type": "checkbox", "data-key": input_key,
                                        "aria-label": inputs[input_key]["name"]}),
                           El("span", {}, f["words"]))
                row.append(box, delta(key))
                continue
            caption = El("span", {"class": "caption", "data-caption": key})
            explained = {"data-explain": key} if f["breakdown"] else {}
            if f["kind"] == "derived" and f["bar"] is None or f["kind"] == "unspent":
                place(caption, key).add_class("figure")
                # The browser reports when each figure is first painted
                # (Element Timing): when the player sees the figures.
                caption.attrs["elementtiming"] = "figure"
                caption.attrs.update(explained)
                # Named with its label and value for a screen reader (the
                # script adds the value); a breakdown is shown on keyboard
                # focus too, so a figure with one is a stop while it shows
                # a value.
                caption.attrs["data-name"] = f["name"]
                caption.attrs["role"] = "img" if not explained else "button"
                caption.attrs["aria-label"] = f["name"]
                row.append(caption)
            else:
                # The input takes the caption's place; the caption stays, for
                # anyone reading the shown texts, but out of sight.
                caption.add_class("mirror").attrs["aria-hidden"] = "true"
                input_el = place(field(f, input_key, inputs), key)
                input_el.attrs.update(explained)
                row.append(caption, input_el)
            if f["unit"]:
                row.append(place(El("span", {"class": "unit"}, f["unit"]), unit_name(key)))
            if f["bar"]:
                row.append(steps(f, input_key, inputs))
            row.append(delta(key))
            if input_key:
                row.append(place(El("span", {"class": "refusal", "id": f"refusal-{input_key}",
                                             "data-refusal": input_key, "hidden": True}), key))
    return out


def label_fields(meta):
    """The build's name and note, below the sheet: saved in its file, as the
    entry dialog types them."""
    inputs = meta["inputs"]
    el = El("div", {"id": "label", "class": "label-fields"})
    for key in meta["labels"]:
        name = inputs[key]["name"]
        el.append(El("label", {"class": "label-field"}).append(
            El("span", {}, name),
            El("input", {"type": "text", "data-key": key, "autocomplete": "off",
                         "aria-label": name, "class": "field"})))
    return el


def field(f, key, inputs):
    if f["kind"] == "name":
        el = El("select", {"data-key": key})
    else:
        el = El("input", {"type": "text", "data-key": key, "inputmode": "decimal",
                          "autocomplete": "off", "spellcheck": "false"})
    el.attrs["aria-label"] = inputs[key]["name"]
    return el.add_class("field")


def steps(f, input_key, inputs):
    """A bar's ◀ ▶ (and the level's slider between them): for pointers, the
    fields being the keyboard's way in."""
    el = place(El("span", {"class": "steps"}), f["bar"])
    name = inputs[input_key]["name"] if input_key else f["name"]
    for action, text in (("step-down", "◀"), ("step-up", "▶")):
        el.append(El("button", {"type": "button", "data-action": action,
                                "data-key": input_key or f["key"], "data-bar": f["bar"],
                                "aria-label": f"{name} {text}", "tabindex": -1}, text))
        if f["kind"] == "level" and action == "step-down":
            el.append(El("input", {"type": "range", "min": str(LEVELS[0]), "max": str(LEVELS[1]), "step": "1",
                                   "aria-label": inputs[input_key]["name"], "tabindex": -1,
                                   "data-level": f["bar"]}))
    if f["kind"] == "level":
        el.add_class("level")
    return el


def delta(key):
    return place(El("span", {"class": "delta", "data-delta": key, "hidden": True}), key)


def render(items):
    return "".join(i.html() for i in items)
