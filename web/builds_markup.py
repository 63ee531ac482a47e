"""The build list's markup (ビルド一覧 on the page), written when the page is
bundled from the binding's meta answer (its texts), as markup.py writes the
sheet.

Only the list's frame is in the document: its heading, its buttons, the
offer of a set link's builds and the side-by-side table, all empty or
hidden; web/builds.js writes a row for each build kept in the browser and
the table's columns from the figure table the page carries.
"""
from markup import El


def button(action, text, **attrs):
    return El("button", {"type": "button", "data-builds-action": action, **attrs}, text)


def section(meta):
    t = meta["texts"]
    view = El("section", {"id": "builds", "class": "builds", "data-builds": True,
                          "aria-labelledby": "builds-heading"})
    view.append(El("h2", {"id": "builds-heading", "tabindex": "-1"}, t["builds"]))

    # A set link's builds, offered to the list: never added without the
    # player's word, and its refused parts said one by one.
    offer = El("div", {"class": "builds-offer", "data-builds-offer": True, "role": "group",
                       "aria-labelledby": "builds-offer-text", "hidden": True})
    offer.append(El("p", {"id": "builds-offer-text", "data-builds-offer-text": True,
                          "tabindex": "-1"}),
                 El("p", {"class": "builds-other-settings", "data-builds-other-settings": True,
                          "hidden": True}),
                 El("ul", {"class": "builds-offered", "data-builds-offered": True}),
                 El("ul", {"class": "builds-refused", "data-builds-refused": True}),
                 El("div", {"class": "builds-buttons"}).append(
                     button("add-set", t["buildsAddSet"]),
                     button("decline", t["buildsDecline"])))
    view.append(offer)

    tools = El("div", {"class": "builds-buttons"}).append(
        button("add", t["buildsAdd"]),
        button("compare", t["buildsCompare"], disabled=True),
        button("side", t["buildsSide"], disabled=True, **{"aria-controls": "builds-side"}),
        button("link", t["buildsLink"], disabled=True))
    view.append(tools,
                El("p", {"class": "builds-hint", "id": "builds-hint"}, t["buildsHint"]),
                El("p", {"class": "builds-status", "data-builds-status": True, "role": "status",
                         "aria-live": "polite"}),
                El("input", {"type": "text", "class": "builds-link", "data-builds-link": True,
                             "readonly": True, "aria-label": t["buildsLink"], "hidden": True}),
                El("p", {"class": "builds-empty", "data-builds-empty": True}, t["buildsEmpty"]),
                El("ol", {"class": "builds-list", "data-builds-list": True,
                          "aria-labelledby": "builds-heading",
                          "aria-describedby": "builds-hint"}))

    # Two to four builds side by side: a table of every figure, a column a
    # build. On a phone one column shows at a time, chosen by its selector.
    side = El("div", {"id": "builds-side", "class": "builds-side", "hidden": True})
    choosers = El("div", {"class": "builds-choosers"}).append(
        El("label", {"class": "builds-chooser builds-column"}).append(
            El("span", {}, t["buildsColumn"]),
            El("select", {"data-builds-column": True})),
        El("label", {"class": "builds-chooser"}).append(
            El("span", {}, t["buildsBase"]),
            El("select", {"data-builds-base": True})),
        button("close", t["buildsClose"]))
    table = El("table", {"class": "builds-table", "data-builds-side": True,
                         "aria-describedby": "builds-legend"}).append(
        El("caption", {}, t["buildsSideCaption"]), El("thead"), El("tbody"))
    side.append(choosers, table,
                El("p", {"class": "builds-legend", "id": "builds-legend"}, t["buildsLegend"]))
    view.append(side)
    return view
