// The build list (ビルド一覧): builds kept in the browser's storage, each with
// a name and a note, below the sheet. A build is added as the sheet holds
// it, opened as a code is opened (the Load command, one undo step), two are
// compared as the pinned build is compared, two to four are set side by
// side, and the whole list is passed on as one set link.
//
// Like the page's script it holds no rule, figure list or text: each row's
// figures, the side-by-side table's best marks and changes, and a set link
// are the core's ("builds", "setlink", "pin"); the figures and their names
// are the figure table's, the texts the page's, both from the meta answer.
//
// Storage: one JSON under BUILDS_STORE, {"version": 1, "builds": [{"code",
// "name", "note"}]}. A list of another version is left as it is, and this
// visit's list is not kept; a storage that refuses a write keeps the list
// for this visit and says so.

const BUILDS_STORE = 'orrinwick.builds';
const BUILDS_VERSION = 1;

class BuildList {
  constructor(page) {
    this.page = page;
    this.core = page.core;
    this.texts = page.texts;
    this.figures = page.meta.figures;
    this.listFigures = page.meta.list.map((key) => this.figures.find((f) => f.key === key));
    const root = document.getElementById('builds');
    this.root = root;
    this.list = root.querySelector('[data-builds-list]');
    this.empty = root.querySelector('[data-builds-empty]');
    this.status = root.querySelector('[data-builds-status]');
    this.linkField = root.querySelector('[data-builds-link]');
    this.offerBox = root.querySelector('[data-builds-offer]');
    this.sideBox = root.querySelector('#builds-side');
    this.sideTable = root.querySelector('[data-builds-side]');
    this.columnChooser = root.querySelector('[data-builds-column]');
    this.baseChooser = root.querySelector('[data-builds-base]');
    this.buttons = {};
    for (const b of root.querySelectorAll('[data-builds-action]')) {
      this.buttons[b.getAttribute('data-builds-action')] = b;
    }
    this.rows = [];        // {code, name, note}, in the list's order
    this.worked = [];      // the core's answer for each row: its figures or refusal
    this.picked = new Set();  // rows chosen to compare or set side by side
    this.offered = [];     // a set link's builds, until added or declined
    this.side = null;      // the rows set side by side, and the base's place
    this.Read();
    this.notKept = !this.keep;
    this.Say(null);
  }

  // The list as the browser keeps it; a list it cannot read starts empty.
  Read() {
    this.keep = true;
    let stored = null;
    try {
      stored = localStorage.getItem(BUILDS_STORE);
    } catch (e) {
      this.keep = false;  // no storage at all: the list lives for this visit
      return;
    }
    if (stored === null) return;
    let list;
    try {
      list = JSON.parse(stored);
    } catch (e) {
      return;  // not JSON: nothing to keep of it
    }
    if (!list || list.version !== BUILDS_VERSION || !Array.isArray(list.builds)) {
      // Written by another version of the page: not overwritten.
      this.keep = !(list && typeof list.version === 'number' && list.version !== BUILDS_VERSION);
      return;
    }
    for (const b of list.builds) {
      if (b && typeof b.code === 'string' && typeof b.name === 'string' &&
          typeof b.note === 'string') {
        this.rows.push({code: b.code, name: b.name, note: b.note});
      }
    }
  }

  Write() {
    this.notKept = false;
    if (this.keep) {
      try {
        localStorage.setItem(BUILDS_STORE, JSON.stringify({
          version: BUILDS_VERSION,
          builds: this.rows.map((r) => ({code: r.code, name: r.name, note: r.note})),
        }));
      } catch (e) {
        this.notKept = true;
      }
    } else {
      this.notKept = true;
    }
    this.Say(null);
  }

  // A short confirmation, or what stands while the list is not kept.
  Say(text) {
    clearTimeout(this.sayTimer);
    const standing = this.notKept ? this.texts.buildsNotKept : '';
    this.status.textContent = text || standing;
    if (text) this.sayTimer = setTimeout(() => {
      this.status.textContent = this.notKept ? this.texts.buildsNotKept : '';
    }, 4000);
  }

  Wire() {
    const actions = {
      add: () => this.Add(),
      compare: () => this.Compare(),
      side: () => this.ShowSide(this.Picked(), 0),
      link: () => this.Link(),
      'add-set': () => this.AddOffered(),
      decline: () => this.CloseOffer(),
      close: () => this.CloseSide(),
    };
    for (const [action, b] of Object.entries(this.buttons)) {
      b.addEventListener('click', () => actions[action]());
    }
    this.list.addEventListener('click', (e) => {
      const b = e.target.closest('button[data-build-action]');
      if (b) this.RowAction(this.RowOf(b), b.getAttribute('data-build-action'));
    });
    this.list.addEventListener('change', (e) => {
      const el = e.target;
      const row = this.RowOf(el);
      if (row === null) return;
      if (el.getAttribute('data-build-action') === 'pick') {
        if (el.checked) {
          this.picked.add(this.rows[row]);
        } else {
          this.picked.delete(this.rows[row]);
        }
        this.ShowButtons();
        return;
      }
      const field = el.getAttribute('data-build-field');
      if (field !== 'name' && field !== 'note') return;
      this.rows[row][field] = el.value;
      this.Write();
      // The row stays as it is, the keyboard in it; its buttons take the
      // new name.
      if (field === 'name') this.Relabel(el.closest('[data-build-row]'), this.rows[row]);
    });
    this.columnChooser.addEventListener('change', () => this.ShowColumn());
    this.baseChooser.addEventListener('change', () => {
      if (this.side) this.ShowSide(this.side.rows, Number(this.baseChooser.value));
    });
    this.linkField.addEventListener('focus', () => this.linkField.select());
    // On a phone a sideways swipe over the table shows the next or the
    // previous build's column, as the selector does.
    this.sideTable.addEventListener('touchstart', (e) => {
      const touch = e.changedTouches[0];
      this.swipe = {x: touch.clientX, y: touch.clientY};
    }, {passive: true});
    this.sideTable.addEventListener('touchend', (e) => {
      const from = this.swipe;
      this.swipe = null;
      if (!from || !this.side) return;
      const touch = e.changedTouches[0];
      const dx = touch.clientX - from.x;
      const dy = touch.clientY - from.y;
      if (Math.abs(dx) < 60 || Math.abs(dx) < 2 * Math.abs(dy)) return;
      const to = Number(this.columnChooser.value) + (dx < 0 ? 1 : -1);
      if (to < 0 || to >= this.side.rows.length) return;
      this.columnChooser.value = String(to);
      this.ShowColumn();
    });
    // Escape closes the offer (adding nothing) or the side-by-side view it
    // is pressed in.
    this.root.addEventListener('keydown', (e) => {
      if (e.key !== 'Escape') return;
      if (!this.offerBox.hidden && this.offerBox.contains(e.target)) {
        this.CloseOffer();
      } else if (!this.sideBox.hidden && this.sideBox.contains(e.target)) {
        this.CloseSide();
      } else {
        return;
      }
      e.preventDefault();
    });
  }

  RowOf(el) {
    const li = el.closest('[data-build-row]');
    return li ? Number(li.getAttribute('data-build-row')) : null;
  }

  // Each row's figures, worked out by the core under the settings in use.
  Refresh() {
    // An empty list asks the core nothing (the page's start pays for each
    // of the core's functions it first runs).
    const answer = this.rows.length ? this.core.call('builds', {codes: this.rows.map((r) => r.code)})
                                    : {ok: true, builds: []};
    this.worked = answer.ok ? answer.builds : this.rows.map(() => null);
    this.Render();
    if (this.side) this.ShowSide(this.side.rows, this.side.base);
  }

  Picked() {
    return this.rows.filter((r) => this.picked.has(r));
  }

  DefaultName() {
    return this.texts.buildsDefaultNamePattern.split('%1').join(String(this.rows.length + 1));
  }

  Add() {
    // The build's own name and note, where it has them (a file loaded, or
    // typed below the sheet).
    const inputs = this.page.view.inputs;
    this.rows.push({code: this.page.view.code, name: inputs['Build.Name'] || this.DefaultName(),
                    note: inputs['Build.Note'] || ''});
    this.Write();
    this.Refresh();
    // The new row's name, ready to be typed over.
    const name = this.list.lastElementChild.querySelector('[data-build-field="name"]');
    name.focus();
    name.select();
  }

  RowAction(row, action) {
    if (row === null) return;
    const r = this.rows[row];
    const move = (to) => {
      if (to < 0 || to >= this.rows.length) return;
      [this.rows[row], this.rows[to]] = [this.rows[to], this.rows[row]];
      [this.worked[row], this.worked[to]] = [this.worked[to], this.worked[row]];
      this.Write();
      this.Render();
      this.FocusRow(to, action);
    };
    switch (action) {
      case 'open':
        // Loaded as a code is: the Load command's checks, one undo step.
        this.page.Apply(this.core.call('code', {text: r.code}));
        break;
      case 'up':
        move(row - 1);
        break;
      case 'down':
        move(row + 1);
        break;
      case 'remove':
        this.rows.splice(row, 1);
        this.worked.splice(row, 1);
        this.picked.delete(r);
        this.Write();
        this.Render();
        if (this.side && this.side.rows.includes(r)) this.CloseSide();
        if (this.rows.length) {
          this.FocusRow(Math.min(row, this.rows.length - 1), 'remove');
        } else {
          this.buttons.add.focus();
        }
        break;
    }
  }

  FocusRow(row, action) {
    const li = this.list.children[row];
    const el = li && (li.querySelector(`[data-build-action="${action}"]:not(:disabled)`) ||
                      li.querySelector('[data-build-action="open"]'));
    if (el) el.focus();
  }

  // A row's words for a screen reader: the row's name after the button's.
  Named(text, row) {
    return `${text} ${row.name || row.code}`;
  }

  Render() {
    // The focus stays on the same field or button of the same row.
    const focused = document.activeElement;
    const at = focused && this.list.contains(focused)
        ? {row: this.RowOf(focused), action: focused.getAttribute('data-build-action'),
           field: focused.getAttribute('data-build-field')}
        : null;
    const items = this.rows.map((r, i) => this.RowItem(r, this.worked[i], i));
    this.list.replaceChildren(...items);
    this.empty.hidden = this.rows.length > 0;
    this.ShowButtons();
    if (at && at.row !== null && at.row < this.rows.length) {
      const li = this.list.children[at.row];
      const el = at.field ? li.querySelector(`[data-build-field="${at.field}"]`)
                          : li.querySelector(`[data-build-action="${at.action}"]`);
      if (el) el.focus();
    }
  }

  Relabel(li, r) {
    const t = this.texts;
    const words = {pick: t.buildsPick, open: t.buildsOpen, up: t.buildsUp, down: t.buildsDown,
                   remove: t.buildsRemove};
    for (const el of li.querySelectorAll('[data-build-action]')) {
      el.setAttribute('aria-label', this.Named(words[el.getAttribute('data-build-action')], r));
    }
    li.querySelector('[data-build-field="note"]').setAttribute('aria-label',
                                                               this.Named(t.buildsNote, r));
  }

  RowItem(r, worked, i) {
    const t = this.texts;
    const li = Make('li', {class: 'build-row', 'data-build-row': String(i)});
    const pick = Make('input', {type: 'checkbox', 'data-build-action': 'pick',
                                'aria-label': this.Named(t.buildsPick, r)});
    pick.checked = this.picked.has(r);
    const name = Make('input', {type: 'text', class: 'build-name', 'data-build-field': 'name',
                                'aria-label': t.buildsName, autocomplete: 'off'});
    name.value = r.name;
    const head = Make('div', {class: 'build-head'});
    head.append(Make('label', {class: 'build-pick'}), name);
    head.firstChild.append(pick);
    li.append(head);

    const figures = Make('div', {class: 'build-figures'});
    if (worked && worked.figures) {
      for (const f of this.listFigures) {
        const cell = Make('span', {class: 'build-figure', 'data-build-figure': f.key});
        cell.append(Make('span', {class: 'build-figure-name'}, f.name),
                    Make('span', {class: 'build-figure-value'}, worked.figures[f.key]));
        figures.append(cell);
      }
    }
    if (worked) {
      for (const why of worked.refused) {
        figures.append(Make('span', {class: 'build-refused', 'data-build-refused': ''}, why));
      }
    }
    li.append(figures);

    const note = Make('input', {type: 'text', class: 'build-note', 'data-build-field': 'note',
                                'aria-label': this.Named(t.buildsNote, r), autocomplete: 'off',
                                placeholder: t.buildsNote});
    note.value = r.note;
    li.append(note);

    const buttons = Make('div', {class: 'build-buttons'});
    for (const [action, text, off] of [['open', t.buildsOpen, !(worked && worked.figures)],
                                       ['up', t.buildsUp, i === 0],
                                       ['down', t.buildsDown, i === this.rows.length - 1],
                                       ['remove', t.buildsRemove, false]]) {
      const b = Make('button', {type: 'button', 'data-build-action': action,
                                'aria-label': this.Named(text, r)}, text);
      b.disabled = off;
      buttons.append(b);
    }
    li.append(buttons);
    return li;
  }

  ShowButtons() {
    const n = this.Picked().length;
    this.buttons.compare.disabled = n !== 2;
    this.buttons.side.disabled = n < 2 || n > 4;
    this.buttons.link.disabled = this.rows.length === 0;
  }

  // Two builds compared as the pinned build is: the second opened (one undo
  // step), the first pinned as its reference, the marks on the sheet.
  Compare() {
    const [base, other] = this.Picked();
    if (!other) return;
    this.page.Apply(this.core.call('code', {text: other.code}));
    this.page.Apply(this.core.call('pin', {code: base.code}));
    document.getElementById('sheet').scrollIntoView({block: 'start'});
  }

  // Two to four builds as columns of every figure, the best of each row
  // marked and each column's changes against the base.
  ShowSide(rows, base) {
    if (rows.length < 1) return;
    const readable = (i) => {
      const w = this.worked[this.rows.indexOf(rows[i])];
      return w && w.figures;
    };
    if (!readable(base)) base = rows.findIndex((r, i) => readable(i));
    const request = {codes: rows.map((r) => r.code)};
    if (base >= 0) request.base = base;
    const answer = this.core.call('builds', request);
    if (!answer.ok) return;
    this.side = {rows, base};
    const t = this.texts;
    const head = Make('tr');
    head.append(Make('th', {scope: 'col'}, t.buildsFigure));
    rows.forEach((r, i) => {
      head.append(Make('th', {scope: 'col', 'data-side-column': String(i)}, r.name || r.code));
    });
    const body = [];
    for (const f of this.figures) {
      const tr = Make('tr', {'data-side-figure': f.key});
      tr.append(Make('th', {scope: 'row'}, f.name));
      const best = (answer.best[f.key] || []);
      answer.builds.forEach((b, i) => {
        const td = Make('td', {'data-side-column': String(i)});
        const text = b.figures ? b.figures[f.key] : '';
        td.append(Make('span', {class: 'side-value'},
                       f.kind === 'box' ? (text === '1' ? '✓' : '–') : text));
        if (best.includes(i)) {
          td.classList.add('best');
          td.setAttribute('data-best', '');
          td.append(Make('span', {class: 'best-mark', 'aria-hidden': 'true'}, '★'),
                    Make('span', {class: 'visually-hidden'}, t.buildsBest));
        }
        const change = b.deltas && i !== base ? b.deltas[f.key] : null;
        if (change && change !== '0') {
          td.append(Make('span', {class: 'delta side-delta', 'data-side-delta': ''}, change));
        }
        tr.append(td);
      });
      body.push(tr);
    }
    this.sideTable.tHead.replaceChildren(head);
    this.sideTable.tBodies[0].replaceChildren(...body);

    const options = (chooser, only) => {
      const chosen = chooser.value;
      chooser.replaceChildren(...rows.map((r, i) => {
        const o = Make('option', {value: String(i)}, r.name || r.code);
        o.disabled = only && !only(i);
        return o;
      }));
      return chosen;
    };
    options(this.baseChooser, readable);
    this.baseChooser.value = String(Math.max(base, 0));
    const shown = options(this.columnChooser);
    const first = rows.length > 1 && base === 0 ? 1 : 0;
    this.columnChooser.value = shown !== '' && Number(shown) < rows.length ? shown : String(first);
    this.ShowColumn();
    const opening = this.sideBox.hidden;
    this.sideBox.hidden = false;
    this.buttons.side.setAttribute('aria-expanded', 'true');
    if (opening) this.sideTable.scrollIntoView({block: 'nearest'});
  }

  // On a phone one column shows at a time: the one chosen.
  ShowColumn() {
    const shown = this.columnChooser.value;
    for (const cell of this.sideTable.querySelectorAll('[data-side-column]')) {
      cell.toggleAttribute('data-shown', cell.getAttribute('data-side-column') === shown);
    }
  }

  CloseSide() {
    this.side = null;
    this.sideBox.hidden = true;
    this.buttons.side.setAttribute('aria-expanded', 'false');
    this.buttons.side.focus();
  }

  // The whole list as one address, copied for passing on.
  async Link() {
    const answer = this.core.call('setlink', {
      builds: this.rows.map((r) => ({code: r.code, name: r.name, note: r.note})),
    });
    if (!answer.ok) return;
    const address = `${location.href.split('#')[0]}#${answer.link}`;
    this.linkField.value = address;
    this.linkField.hidden = false;
    this.linkField.focus();
    let done = false;
    try {
      await navigator.clipboard.writeText(address);
      done = true;
    } catch (e) {
      done = document.execCommand('copy');
    }
    this.Say(done ? this.texts.shared : this.texts.shareFailed);
  }

  // A set link opened: its builds offered to the list, never added without
  // the player's word; each refused part said, the rest offered.
  Offer(text) {
    const answer = this.core.call('builds', {text});
    if (!answer.ok) return;
    const t = this.texts;
    this.offered = answer.builds.filter((b) => b.figures);
    const refused = [...answer.refused];
    // Made under another settings file: said once, as for a build's link.
    const other = answer.builds.some((b) => b.otherSettings && b.figures);
    const otherLine = this.offerBox.querySelector('[data-builds-other-settings]');
    otherLine.textContent = other ? t.otherSettings : '';
    otherLine.hidden = !other;
    for (const b of answer.builds) {
      for (const why of b.refused) refused.push(`${b.name || b.code}: ${why}`);
    }
    this.offerBox.querySelector('[data-builds-offer-text]').textContent =
        t.buildsOfferPattern.split('%1').join(String(this.offered.length));
    this.offerBox.querySelector('[data-builds-offered]').replaceChildren(
        ...this.offered.map((b) => Make('li', {'data-builds-offered-build': ''},
                                        `${b.name || b.code} (${b.figures.Lbl_Class}, ` +
                                        `${b.figures.Lbl_LV})`)));
    this.offerBox.querySelector('[data-builds-refused]').replaceChildren(
        ...refused.map((r) => Make('li', {'data-builds-refused-part': ''},
                                   t.buildsRefusedPattern.split('%1').join(r))));
    this.buttons['add-set'].hidden = this.offered.length === 0;
    this.offerBox.hidden = false;
    const heading = this.offerBox.querySelector('[data-builds-offer-text]');
    heading.scrollIntoView({block: 'nearest'});
    heading.focus();
  }

  AddOffered() {
    const added = this.offered.length;
    for (const b of this.offered) {
      this.rows.push({code: b.code, name: b.name || this.DefaultName(), note: b.note});
    }
    this.CloseOffer();
    this.Write();
    this.Refresh();
    this.Say(this.texts.buildsAddedPattern.split('%1').join(String(added)));
  }

  CloseOffer() {
    this.offered = [];
    this.offerBox.hidden = true;
    this.buttons.add.focus();
  }
}
