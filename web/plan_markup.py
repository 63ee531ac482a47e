"""The plan view's markup (育成計画 on the page), written when the page is
bundled from the binding's meta answer ("plan": the plan window's texts, its
table's columns and its box fields), as markup.py writes the sheet.

Only what the page's start needs is in the document: the view is hidden, its
table has its head but no rows, the box fields no options and the chart no
drawing; web/plan.js makes them when the view first opens, so a page opened
without a plan reads no more than this.
"""
from markup import El


def mnemonic(label):
    """The window's label without its access key's "&", and the key: the page
    gives the field that key (accesskey)."""
    at = label.find("&")
    if at < 0 or at + 1 >= len(label):
        return label, None
    key = label[at + 1]
    return label[:at] + label[at + 1:], key.lower()


def button(meta):
    """The tool row's button that opens the view."""
    return El("button", {"type": "button", "data-action": "plan", "aria-expanded": "false",
                         "aria-controls": "plan"}, meta["plan"]["title"])


def section(meta):
    t = meta["plan"]
    view = El("section", {"id": "plan", "class": "plan", "aria-labelledby": "plan-heading",
                          "hidden": True})
    head = El("div", {"class": "plan-head"}).append(
        El("h2", {"id": "plan-heading", "tabindex": "-1"}, t["title"]),
        El("button", {"type": "button", "data-action": "plan-close"}, t["close"]))

    label, key = mnemonic(t["orderLabel"])
    order_attrs = {"type": "text", "id": "plan-order", "data-plan-order": True,
                   "placeholder": t["placeholder"], "autocomplete": "off",
                   "spellcheck": "false", "autocapitalize": "characters",
                   "aria-describedby": "plan-refusal"}
    if key:
        order_attrs["accesskey"] = key
    order = El("div", {"class": "plan-order"}).append(
        El("label", {"for": "plan-order"}, label),
        El("input", order_attrs),
        El("span", {"id": "plan-refusal", "class": "plan-refusal", "data-plan-refusal": True,
                    "aria-live": "polite"}))

    boxes = El("fieldset", {"class": "plan-boxes"}).append(El("legend", {}, t["boxesLabel"]))
    for b in t["boxes"]:
        boxes.append(El("label", {"class": "plan-box"}).append(
            El("span", {}, b["label"]),
            El("select", {"data-plan-box": b["key"], "aria-label": b["name"]})))

    table = El("table", {"data-plan-table": True}).append(
        El("caption", {"id": "plan-table-caption"}, t["table"]),
        El("thead").append(El("tr").append(
            *[El("th", {"scope": "col", "data-column": c["key"]}, c["head"])
              for c in t["columns"]])),
        El("tbody"))
    # The table scrolls within its own box, never the page sideways.
    scroller = El("div", {"class": "plan-table", "role": "region",
                          "aria-labelledby": "plan-table-caption"}).append(table)

    legend = El("ul", {"class": "plan-legend"})
    for i, s in enumerate(t["series"]):
        legend.append(El("li", {"data-series": s["key"]}).append(
            El("span", {"class": f"swatch s{i}", "aria-hidden": "true"}), s["name"]))
    chart = El("figure", {"class": "plan-chart", "data-plan-chart": True, "tabindex": "0",
                          "aria-labelledby": "plan-chart-caption",
                          "aria-describedby": "plan-readout"}).append(
        El("figcaption", {"id": "plan-chart-caption"}, t["chart"]),
        El("div", {"class": "plan-plot"}),
        legend,
        El("p", {"id": "plan-readout", "class": "plan-readout", "data-plan-readout": True,
                 "aria-live": "polite"}, t["chartHint"]))

    view.append(head, order, boxes,
                El("p", {"class": "plan-reached", "data-plan-reached": True}),
                El("p", {"class": "plan-hint"}, t["rowHint"]),
                El("div", {"class": "plan-body"}).append(scroller, chart))
    return view
