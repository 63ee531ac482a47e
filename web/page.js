// The page's script: it moves values between the form and the core, and
// nothing else. Every figure, label, text and rule comes from the core
// (web/page_core.cpp): the sheet's markup was written from its figure table
// and texts when the page was bundled (web/markup.py), and the page carries
// the texts and key table for the script; the core answers every action
// with a view of the whole sheet.
'use strict';

function Make(tag, attrs = {}, text) {
  const el = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs)) el.setAttribute(k, v);
  // Text from the core, a file or a code is only ever text.
  if (text !== undefined) el.textContent = text;
  return el;
}

class Core {
  constructor(module) {
    this.m = module;
  }
  // A request, with the bytes of the file it names (a Uint8Array) if any.
  call(op, args = {}, file = null) {
    const m = this.m;
    let f = 0;
    if (file) {
      f = m._malloc(file.length || 1);
      if (!f) throw new Error('no memory for the file');
      m.HEAPU8.set(file, f);
    }
    const request = JSON.stringify({op, ...args});
    const n = m.lengthBytesUTF8(request) + 1;
    const p = m._malloc(n);
    m.stringToUTF8(request, p, n);
    const answer = m.UTF8ToString(m._orrinwick_call(p, f, file ? file.length : 0));
    m._free(f);
    m._free(p);
    return JSON.parse(answer);
  }
  // The bytes of the file the last save made.
  saved() {
    const m = this.m;
    const p = m._orrinwick_saved_data();
    return m.HEAPU8.slice(p, p + m._orrinwick_saved_size());
  }
}

const SETTINGS_STORE = 'orrinwick.settings';

// The build's code in an address ("#RWK1-…"), or null for an address that is
// no percent-encoding at all (a stray "%"): the page refuses it as it refuses
// a bad code, and never stops over it.
// The browser's own reason a file could not be read.
function ErrorReason(e) {
  return (e && (e.message || e.name)) || String(e);
}

function AddressText(address) {
  const text = address.replace(/^#/, '');
  try {
    return decodeURIComponent(text);
  } catch (e) {
    return null;
  }
}

class Page {
  constructor(core) {
    this.core = core;
    // The texts and the key table the markup was written with.
    this.meta = JSON.parse(document.getElementById('core-meta').textContent);
    this.texts = this.meta.texts;
    this.captions = new Map();  // data-caption -> element
    this.inputs = new Map();    // data-key -> element
    this.deltas = new Map();    // figure key -> delta element
    this.refusals = new Map();  // data-key -> refusal element
    // Refusals of committed fields: each stands beside its field, the build
    // as it was, until the player changes that field.
    this.standing = new Map();  // data-key -> refusal
    this.messages = [];
    this.view = null;
  }

  // The sheet is in the markup (written from the same figure table when the
  // page was bundled); this finds the controls the figures are shown in.
  Find() {
    for (const el of document.querySelectorAll('[data-caption]')) {
      this.captions.set(el.getAttribute('data-caption'), el);
    }
    for (const el of document.querySelectorAll('[data-delta]')) {
      this.deltas.set(el.getAttribute('data-delta'), el);
    }
    for (const el of document.querySelectorAll('[data-refusal]')) {
      this.refusals.set(el.getAttribute('data-refusal'), el);
    }
    for (const input of document.querySelectorAll(
        '#sheet input[data-key], #sheet select[data-key], #label input[data-key]')) {
      this.inputs.set(input.getAttribute('data-key'), input);
    }
    this.levelRange = document.querySelector('#sheet input[data-level]');
    // A figure's control key to the input showing it (the bonuses, the class).
    this.inputKeys = new Map(Object.entries(this.meta.inputs).map(([k, v]) => [v.control, k]));
    // A field's bar, which its ◀ ▶ and the Up and Down keys step.
    this.bars = new Map();
    for (const b of document.querySelectorAll('#sheet [data-bar][data-action="step-up"]')) {
      this.bars.set(b.getAttribute('data-key'), b.getAttribute('data-bar'));
    }
    this.announce = document.getElementById('announce');
    this.otherSettings = document.getElementById('other-settings');
    const bar = document.getElementById('bar');
    this.pinButton = bar.querySelector('[data-action="pin"]');
    this.undoButton = bar.querySelector('[data-action="undo"]');
    this.redoButton = bar.querySelector('[data-action="redo"]');
    this.sampleButton = bar.querySelector('[data-action="sample-settings"]');
    this.settingsState = bar.querySelector('.settings-state');
    this.status = bar.querySelector('.status');
    // The plan view (plan.js), when the page has it.
    this.plan = typeof PlanView === 'function' ? new PlanView(this) : null;
    // The build list (builds.js), when the page has it.
    this.builds = typeof BuildList === 'function' ? new BuildList(this) : null;
  }

  // A figure is read as its label and value ("LIFE 207"); one showing
  // nothing is no stop for the keyboard.
  NameFigure(el, text) {
    const name = el.getAttribute('data-name');
    if (name === null) return;
    el.setAttribute('aria-label', text ? `${name} ${text}` : name);
    if (!el.hasAttribute('data-explain')) return;
    if (text) {
      el.setAttribute('tabindex', '0');
    } else {
      el.removeAttribute('tabindex');
    }
  }

  // Wires the controls to the core.
  Wire() {
    for (const el of document.querySelectorAll('[data-explain]')) {
      this.Explains(el, el.getAttribute('data-explain'));
    }
    for (const [key, input] of this.inputs) {
      if (input.tagName === 'SELECT') {
        input.addEventListener('change', () =>
          this.Apply(this.core.call('class', {index: input.selectedIndex})));
      } else if (input.type === 'checkbox') {
        const box = this.meta.inputs[key].control;
        input.addEventListener('change', () =>
          this.Apply(this.core.call('box', {box, value: input.checked ? 1 : 0})));
      } else {
        // A typed number is applied once, when the field is committed
        // (Enter, leaving it); until then the figures are a preview.
        input.addEventListener('input', () => this.Typed(input));
        input.addEventListener('change', () => this.Commit(input));
        input.addEventListener('keydown', (e) => {
          if (e.key === 'Escape' && this.typing === input) this.GiveUp(input);
          this.FieldKey(input, e);
        });
        // A held key's repeats are one undo step, as a held arrow's are.
        input.addEventListener('keyup', () => this.EndKeyRun());
        input.addEventListener('blur', () => this.EndKeyRun());
      }
    }
    for (const b of document.querySelectorAll('#sheet [data-bar]')) {
      const bar = b.getAttribute('data-bar');
      const up = b.getAttribute('data-action') === 'step-up';
      b.addEventListener('click', () => this.Apply(this.core.call('step', {bar, up})));
    }
    // As the window's level bar: nothing while dragging, one change where it
    // is let go.
    if (this.levelRange) {
      this.levelRange.addEventListener('change', () =>
        this.Apply(this.core.call('level', {value: Number(this.levelRange.value)})));
    }
    this.WireBar();
    this.WireDialogs();
    this.BindKeys();
    if (this.builds) this.builds.Wire();
    this.wired = true;
    if (this.plan) this.plan.Wire();
    if (this.firstAddress) this.firstAddress();
  }

  // The tool row: files, sharing, comparing, undo, settings.
  WireBar() {
    const bar = document.getElementById('bar');
    const load = bar.querySelector('[data-key="load"]');
    load.addEventListener('change', () => {
      if (load.files.length) this.LoadFile(load.files[0]);
      load.value = '';
    });
    const settings = bar.querySelector('[data-key="settings"]');
    settings.addEventListener('change', () => {
      if (settings.files.length) this.ChooseSettings(settings.files[0]);
      settings.value = '';
    });
    for (const b of bar.querySelectorAll('button[data-action]')) {
      b.addEventListener('click', () => this.Action(b.getAttribute('data-action')));
    }
  }

  // A figure's breakdown, on hover, on keyboard focus and on a tap. It opens
  // in the flow below its figure (on a phone, in the figure's row; on a wide
  // screen, below the sheet), so it never covers another figure or input,
  // and what is under the finger stays where it is while it opens or
  // closes. A second tap on its figure, Escape, or a tap elsewhere closes it.
  Explains(el, key) {
    el.addEventListener('mouseenter', () => {
      if (!this.touching) this.Keep(el, () => this.ShowTip(el, key));
    });
    el.addEventListener('focus', () => this.Keep(el, () => this.ShowTip(el, key)));
    el.addEventListener('mouseleave', () => {
      if (!this.touching && document.activeElement !== el) this.HideTip(el);
    });
    el.addEventListener('blur', (e) => {
      this.Keep(e.relatedTarget || this.pressed, () => this.HideTip(el));
    });
    el.addEventListener('click', () => {
      // The tap that opened it leaves it open; the next one closes it.
      if (this.tipOwner === el && this.openBeforePress === el) {
        this.HideTip(el);
      } else if (this.tipOwner !== el) {
        this.Keep(el, () => this.ShowTip(el, key));
      }
    });
  }

  // Runs a change of the page's flow keeping `el` (what the finger or the
  // keyboard is on) where it is on the screen.
  Keep(el, change) {
    if (!el || !el.getBoundingClientRect) {
      change();
      return;
    }
    const before = el.getBoundingClientRect().top;
    change();
    const moved = el.getBoundingClientRect().top - before;
    if (moved) window.scrollBy(0, moved);
  }

  ShowTip(el, key) {
    // A refusal under the field is what the player needs to read first.
    if (el.getAttribute('aria-invalid') === 'true') {
      this.HideTip(el);
      return;
    }
    const answer = this.core.call('explain', {figure: key});
    const b = answer.breakdown;
    const tip = document.getElementById('tip');
    tip.replaceChildren();
    if (!b) {
      tip.hidden = true;
      return;
    }
    tip.append(Make('div', {class: 'tip-title'}, b.figure));
    const table = Make('table');
    b.lines.forEach((l, i) => {
      const tr = Make('tr');
      if (i === b.lines.length - 1) tr.className = 'result';
      tr.append(Make('td', {}, l.words), Make('td', {}, l.step), Make('td', {class: 'num'}, l.value));
      table.append(tr);
    });
    tip.append(table);
    // In the figure's row where the rows stack; below the sheet where the
    // sheet is the window's.
    const row = el.closest('.row');
    const stacked = row && getComputedStyle(row).display !== 'contents';
    const place = stacked ? row : document.getElementById('sheet');
    if (stacked ? tip.parentElement !== row : tip.previousElementSibling !== place) {
      if (stacked) {
        row.append(tip);
      } else {
        place.after(tip);
      }
    }
    tip.hidden = false;
    el.setAttribute('aria-describedby', 'tip');
    this.tipOwner = el;
  }

  HideTip(el) {
    if (this.tipOwner !== el) return;
    document.getElementById('tip').hidden = true;
    el.removeAttribute('aria-describedby');
    this.tipOwner = null;
  }

  WireDialogs() {
    const dialog = document.getElementById('message');
    // OK and Escape both close it; the keyboard goes back where it was.
    dialog.addEventListener('close', () => {
      if (this.returnFocus && this.returnFocus.isConnected) this.returnFocus.focus();
      this.returnFocus = null;
      this.NextMessage();
    });
  }

  BindKeys() {
    // Where a press began, and which breakdown was open then: a tap acts on
    // what it started on, and a second tap on a figure closes its breakdown.
    document.addEventListener('pointerdown', (e) => {
      this.pressed = e.target;
      this.openBeforePress = this.tipOwner;
      this.touching = e.pointerType === 'touch';
    }, true);
    document.addEventListener('keydown', (e) => {
      if (e.key === 'Escape' && this.tipOwner && !document.getElementById('message').open) {
        this.HideTip(this.tipOwner);
      }
    });
    document.addEventListener('keydown', (e) => {
      if (!(e.ctrlKey || e.metaKey) || e.altKey) return;
      const t = e.target;
      const inText = t && (t.tagName === 'INPUT' && t.type === 'text' || t.tagName === 'TEXTAREA');
      // Text typed and not yet committed has the field's own undo; a field
      // showing the build undoes the build, as anywhere else on the page.
      if (inText && (this.typing === t || !t.hasAttribute('data-key'))) return;
      const k = e.key.toLowerCase();
      if (k === 'z' && !e.shiftKey) {
        this.Action('undo');
      } else if (k === 'y' || (k === 'z' && e.shiftKey)) {
        this.Action('redo');
      } else {
        return;
      }
      e.preventDefault();
    });
    const drop = document.getElementById('drop');
    document.addEventListener('dragover', (e) => {
      if (!e.dataTransfer || ![...e.dataTransfer.types].includes('Files')) return;
      e.preventDefault();
      drop.classList.add('over');
    });
    document.addEventListener('dragleave', (e) => {
      if (e.relatedTarget === null) drop.classList.remove('over');
    });
    document.addEventListener('drop', (e) => {
      drop.classList.remove('over');
      if (!e.dataTransfer || !e.dataTransfer.files.length) return;
      e.preventDefault();
      this.LoadFile(e.dataTransfer.files[0]);
    });
    window.addEventListener('hashchange', () => this.OpenAddress());
  }

  // Up and Down (Page Up and Down) step a number field as its ◀ ▶ do: one
  // undo step a press, and one a held run of repeats.
  FieldKey(input, e) {
    const up = {ArrowUp: true, PageUp: true, ArrowDown: false, PageDown: false}[e.key];
    if (up === undefined || e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;
    const bar = this.bars.get(input.getAttribute('data-key'));
    if (!bar) return;
    e.preventDefault();
    if (this.typing === input) this.Commit(input);
    if (!e.repeat || this.keyRun !== bar) {
      this.EndKeyRun();
      this.core.call('begin', {bar});
      this.keyRun = bar;
    }
    const answer = this.core.call('step', {bar, up, page: e.key.startsWith('Page')});
    this.Apply(answer);
    input.select();
  }

  EndKeyRun() {
    if (!this.keyRun) return;
    this.keyRun = null;
    this.core.call('end');
  }

  // A field being typed: the figures its text would give, marked as a
  // preview; the build, the address and the undo steps stay as they are.
  Typed(input) {
    this.typing = input;
    const key = input.getAttribute('data-key');
    this.standing.delete(key);
    const answer = this.core.call('entry', {fields: {[key]: input.value}, preview: true});
    this.ShowPreview(answer.preview || null);
    this.ShowRefusal(answer.refusal || null);
  }

  // The field committed: its text applied as one action, or refused with
  // the build left as it was before the edit.
  Commit(input) {
    const key = input.getAttribute('data-key');
    const typed = this.typing === input;
    this.typing = null;
    this.ShowPreview(null);
    if (!typed) return;
    const answer = this.core.call('entry', {fields: {[key]: input.value}});
    if (answer.refusal) {
      // Too many points spent names no one field: it stands by the one typed.
      answer.refusal = Object.assign({}, answer.refusal, {key: answer.refusal.key || key});
      this.standing.set(key, answer.refusal);
    } else {
      this.standing.delete(key);
    }
    this.Apply(answer);
  }

  // Escape while typing: the build's value comes back, nothing applied.
  GiveUp(input) {
    this.typing = null;
    this.standing.delete(input.getAttribute('data-key'));
    this.ShowPreview(null);
    this.ShowView(this.view);
    this.ShowRefusal(null);
  }

  // The figures of a typed build beside the build's own, or none.
  ShowPreview(captions) {
    const sheet = document.getElementById('sheet');
    if (!captions) {
      if (!sheet.hasAttribute('data-preview')) return;
      sheet.removeAttribute('data-preview');
      for (const [key, el] of this.captions) el.textContent = this.view.captions[key];
      return;
    }
    sheet.setAttribute('data-preview', this.texts.preview);
    for (const [key, el] of this.captions) {
      if (el.textContent !== captions[key]) el.textContent = captions[key];
    }
  }

  Action(action) {
    switch (action) {
      case 'undo':
      case 'redo':
        this.standing.clear();
        this.typing = null;
        this.ShowPreview(null);
        this.Apply(this.core.call(action));
        break;
      case 'pin':
        this.Apply(this.core.call(this.view.pinned ? 'unpin' : 'pin'));
        break;
      case 'save':
        this.Save();
        break;
      case 'share':
        this.Share();
        break;
      case 'sample-settings':
        localStorage.removeItem(SETTINGS_STORE);
        this.Start(null);
        break;
    }
  }

  // A chosen file's bytes, no more of them than the core takes: it refuses
  // a file larger than that as one too large to read.
  async Bytes(file) {
    return new Uint8Array(await file.slice(0, this.meta.largestFile + 1).arrayBuffer());
  }

  // A file the browser cannot read (a folder, one removed or changed since
  // it was chosen) is refused as Load refuses a file it cannot read, with
  // the browser's reason; the build stays as it was.
  async LoadFile(file) {
    let bytes;
    try {
      bytes = await this.Bytes(file);
    } catch (e) {
      this.Apply(this.core.call('load', {name: file.name, unreadable: ErrorReason(e)}));
      return;
    }
    this.Apply(this.core.call('load', {name: file.name}, bytes));
  }

  Save() {
    // The bytes of a new file, as the window's Save to a new name writes.
    const answer = this.core.call('save');
    if (answer.ok) {
      const bytes = this.core.saved();
      const url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
      const a = Make('a', {href: url, download: answer.name});
      document.body.append(a);
      a.click();
      a.remove();
      setTimeout(() => URL.revokeObjectURL(url), 0);
    }
    this.Apply(answer);
  }

  // The system's share sheet where the browser has one (a phone's), the
  // address copied otherwise.
  async Share() {
    const address = location.href;
    if (navigator.share) {
      try {
        await navigator.share({title: document.title, url: address});
        return;
      } catch (e) {
        // Closed by the player: nothing to say.
        if (e && e.name === 'AbortError') return;
      }
    }
    let done = false;
    try {
      await navigator.clipboard.writeText(address);
      done = true;
    } catch (e) {
      const area = Make('textarea', {'aria-hidden': 'true', class: 'offscreen'});
      area.value = address;
      document.body.append(area);
      area.select();
      done = document.execCommand('copy');
      area.remove();
    }
    this.Say(done ? this.texts.shared : this.texts.shareFailed);
  }

  Say(text) {
    this.status.textContent = text;
    clearTimeout(this.sayTimer);
    this.sayTimer = setTimeout(() => {
      this.status.textContent = '';
    }, 3000);
  }

  async ChooseSettings(file) {
    let bytes;
    try {
      bytes = await this.Bytes(file);
    } catch (e) {
      // Said as a read of the settings file says it; nothing changes.
      this.messages.push({text: this.texts.cannotReadPattern.split('%1').join(file.name)
                                    .split('%2').join(ErrorReason(e)),
                          caption: this.texts.title});
      this.NextMessage();
      return;
    }
    if (!this.Start({name: file.name, bytes})) return;
    try {
      let text = '';
      for (const b of bytes) text += String.fromCharCode(b);
      localStorage.setItem(SETTINGS_STORE, JSON.stringify({name: file.name, bytes: btoa(text)}));
    } catch (e) {
      // Storage full or off: the file still serves this visit, and the next
      // one starts from the sample rather than an older file.
      try {
        localStorage.removeItem(SETTINGS_STORE);
      } catch (e2) {
        // No storage at all.
      }
      this.Say(this.texts.settingsNotKept);
    }
  }

  StoredSettings() {
    try {
      const stored = JSON.parse(localStorage.getItem(SETTINGS_STORE));
      if (!stored || typeof stored.name !== 'string') return null;
      return {name: stored.name, bytes: Base64Bytes(stored.bytes)};
    } catch (e) {
      return null;
    }
  }

  // The window's start-up, with the sample settings or the player's own.
  Start(settings) {
    const answer = settings ? this.core.call('start', {settings: settings.name}, settings.bytes)
                            : this.core.call('start');
    // A refused file changes nothing but says why.
    if (answer.ok) {
      // The name is only text: "$&" in it is no pattern.
      this.settingsState.textContent = settings
          ? this.texts.settingsOwnPattern.split('%1').join(settings.name)
          : this.texts.settingsSample;
      this.sampleButton.disabled = !settings;
      this.standing.clear();
      this.otherSettings.hidden = true;
      // The list's figures are worked out under the settings now in use.
      if (this.builds) this.builds.Refresh();
    }
    this.Apply(answer);
    return answer.ok;
  }

  // A build named by the address: loaded through Load's checks; a bad code
  // leaves the build as it is and says why, and the address stays as typed
  // until the player changes the build, so a typo can still be mended.
  OpenAddress(address = location.hash) {
    // As it stands: the core decodes each part of a link itself.
    const text = address.replace(/^#/, '');
    if (!text) return;
    if (this.view && (text === this.view.link || AddressText(address) === this.view.link)) return;
    // A link: the build's code and the plan it may carry; a set of builds
    // is offered to the build list, the build staying as it is.
    const answer = this.core.call('link', {text});
    if (answer.set && this.builds) this.builds.Offer(text);
    this.keptAddress = answer.ok ? null : {address, code: answer.view.link};
    this.Apply(answer);
    // A link made under another settings file: its class index is read
    // under these, and the page says so beside the sheet.
    this.otherSettings.hidden = !answer.otherSettings;
    if (this.plan && answer.ok) this.plan.Linked(answer.link);
  }

  Apply(answer) {
    const view = answer.view;
    this.view = view;
    if (this.plan) this.plan.Follow(view);
    this.ShowView(view);
    this.ShowRefusal(answer.refusal || null);
    if (answer.messages && answer.messages.length) {
      this.messages.push(...answer.messages);
      this.NextMessage();
    }
    return answer;
  }

  ShowView(view) {
    for (const [key, el] of this.captions) {
      const text = view.captions[key];
      if (el.textContent === text) continue;
      el.textContent = text;
      this.NameFigure(el, text);
    }
    this.ShowInputs();
    if (this.levelRange) this.levelRange.value = String(view.values.HScr_LV);
    for (const [key, d] of this.deltas) {
      const change = view.pinned ? view.deltas[key] : null;
      // No change shows no mark; the figure itself is dimmed instead.
      const unchanged = change === '0';
      d.hidden = change === null || change === undefined || unchanged;
      d.textContent = d.hidden ? '' : change;
      const figure = this.inputs.get(this.inputKeys.get(key)) || this.captions.get(key);
      if (figure) figure.classList.toggle('unchanged', unchanged);
    }
    this.pinButton.textContent = view.pinned ? this.texts.unpin : this.texts.pin;
    this.pinButton.setAttribute('aria-pressed', String(view.pinned));
    this.undoButton.disabled = view.undo === 0;
    this.redoButton.disabled = view.redo === 0;
    this.FollowAddress(view.link);
    if (this.tipOwner) this.ShowTip(this.tipOwner, this.tipOwner.getAttribute('data-explain'));
  }

  // The address follows the build a moment after the last change: a held
  // arrow or fast typing makes one address change, not one per step (the
  // browser also slows a page that rewrites its address too often).
  FollowAddress(code) {
    clearTimeout(this.addressTimer);
    // A refused address stays until the build is another than it was then.
    if (this.keptAddress) {
      if (this.keptAddress.code === code) {
        this.firstAddress = null;
        return;
      }
      this.keptAddress = null;
    }
    const write = () => {
      // With the plan while the plan view shows it.
      const fragment = this.plan ? this.plan.Fragment(code) : code;
      if (location.hash.slice(1) !== fragment) history.replaceState(null, '', `#${fragment}`);
    };
    if (!this.wired) {
      this.firstAddress = write;  // once the page has first shown (Wire)
      return;
    }
    if (this.addressWritten === undefined || performance.now() - this.addressWritten > 250) {
      write();
    } else {
      this.addressTimer = setTimeout(write, 60);
    }
    this.addressWritten = performance.now();
  }

  // The inputs show the build; the field being typed in keeps its text.
  ShowInputs() {
    const view = this.view;
    const focused = document.activeElement;
    for (const [key, input] of this.inputs) {
      const value = view.inputs[key];
      if (input.tagName === 'SELECT') {
        const names = view.classes;
        if (input.options.length !== names.length ||
            names.some((n, i) => input.options[i].textContent !== n)) {
          input.replaceChildren(...names.map((n) => Make('option', {}, n)));
        }
        input.selectedIndex = value;
      } else if (input.type === 'checkbox') {
        input.checked = value;
      } else if ((input !== focused || this.typing !== input) && !this.standing.has(key)) {
        input.value = value;
      }
    }
  }

  ShowRefusal(answered) {
    // A field's own refusal, else one that still stands.
    let refusal = answered;
    if (!refusal) for (const r of this.standing.values()) refusal = r;
    for (const [key, r] of this.refusals) {
      r.hidden = true;
      r.textContent = '';
      this.inputs.get(key).removeAttribute('aria-invalid');
      this.inputs.get(key).removeAttribute('aria-errormessage');
      if (this.inputs.get(key).getAttribute('aria-describedby') === r.id) {
        this.inputs.get(key).removeAttribute('aria-describedby');
      }
    }
    if (!refusal) {
      this.announced = null;
      return;
    }
    // Too many points spent names no one field: it shows by the field typed.
    let key = refusal.key;
    if (!key && this.typing) key = this.typing.getAttribute('data-key');
    const r = this.refusals.get(key);
    if (!r) return;
    r.textContent = refusal.text;
    r.hidden = false;
    const input = this.inputs.get(key);
    input.setAttribute('aria-invalid', 'true');
    input.setAttribute('aria-errormessage', r.id);
    input.setAttribute('aria-describedby', r.id);
    // Said once as it appears, not again while it stands.
    if (this.announced !== refusal.text) {
      this.announced = refusal.text;
      this.announce.textContent = refusal.text;
    }
    this.HideTip(input);
  }

  // A fault of the page's own script: said in a box, and the sheet shown
  // again as the core holds it, so the page goes on answering.
  Fault(error) {
    console.error(error);
    this.messages.push({text: this.texts.scriptFault, caption: this.texts.title});
    try {
      this.typing = null;
      this.ShowPreview(null);
      this.Apply(this.core.call('view'));
    } catch (e) {
      NoCore();
    }
    this.NextMessage();
  }

  NextMessage() {
    const dialog = document.getElementById('message');
    if (dialog.open || !this.messages.length) return;
    const m = this.messages.shift();
    document.getElementById('message-caption').textContent = m.caption;
    document.getElementById('message-text').textContent = m.text;
    if (!this.returnFocus) this.returnFocus = document.activeElement;
    dialog.showModal();
    dialog.querySelector('button').focus();
  }
}

// A browser that cannot start the core shows why in place of the sheet.
function NoCore() {
  for (const id of ['bar', 'sheet', 'drop']) document.getElementById(id).hidden = true;
  document.getElementById('no-core').hidden = false;
}

// The markup shows the start-up build (the sample settings, no address),
// written from the core's own answer when the page was bundled: a start that
// agrees with it has nothing to write, only the address to follow. False
// when it does not agree: the page then starts as it would with no such
// markup.
function StartAsMarked(page) {
  const answer = page.core.call('start');
  if (!answer.ok || answer.messages.length ||
      JSON.stringify(answer.view) !== JSON.stringify(page.meta.start)) {
    return false;
  }
  page.view = answer.view;
  // What showing a view does beside writing the figures: their names for a
  // screen reader and the keyboard's stops, the list's figures.
  for (const [key, el] of page.captions) page.NameFigure(el, answer.view.captions[key]);
  if (page.builds) page.builds.Refresh();
  page.FollowAddress(answer.view.link);
  return true;
}

// What the player gave before the page answered (early.js), each applied
// once and in order, through the page's own handlers, with the control's
// value as it was at that moment.
function ApplyEarly(kept) {
  for (const e of kept) {
    const t = e.target;
    if (!t.isConnected) continue;
    if (e.type === 'click') {
      t.click();
    } else if (e.type === 'keydown') {
      t.dispatchEvent(new KeyboardEvent('keydown', {
        key: e.key, ctrlKey: e.ctrlKey, metaKey: e.metaKey, shiftKey: e.shiftKey,
        altKey: e.altKey, bubbles: true, cancelable: true,
      }));
    } else {
      if ('checked' in e) t.checked = e.checked;
      if ('index' in e) t.selectedIndex = e.index;
      if ('value' in e) t.value = e.value;
      t.dispatchEvent(new Event(e.type, {bubbles: true}));
    }
  }
}

// The core was compiled from the page's own bytes (start.js); the loader is
// given the instance, so it fetches nothing.
function Run() {
  OrrinwickCore({
    instantiateWasm(imports, receive) {
      window.orrinwickCompiled
          .then((compiled) => receive(new WebAssembly.Instance(compiled, imports)))
          .catch(NoCore);
      return {};
    },
  }).catch(NoCore).then((module) => {
    if (!module) return;
    const page = new Page(new Core(module));
    // Whatever the script meets later is said in the page, never a dead sheet.
    window.addEventListener('error', (e) => page.ready ? page.Fault(e.error) : NoCore());
    window.addEventListener('unhandledrejection', (e) => page.ready ? page.Fault(e.reason) : NoCore());
    // The address as opened, before the start-up's build takes its place.
    const opened = location.hash;
    page.Find();
    const kept = page.StoredSettings();
    const marked = !kept && StartAsMarked(page);
    if (!marked) page.Start(kept);
    page.OpenAddress(opened);
    const root = document.documentElement;
    const rewritten = !marked || page.view.code !== page.meta.start.code;
    root.removeAttribute('data-replacing');
    window.orrinwickReadyAt = performance.now();
    const answer = () => {
      // What the player gave until now is applied once, by the handlers
      // just wired; anything later goes to them directly.
      const early = window.orrinwickEarly || [];
      window.orrinwickEarly = null;
      page.Wire();
      page.ready = true;
      ApplyEarly(early);
      // The sheet answers the player.
      document.getElementById('sheet').removeAttribute('aria-busy');
      root.setAttribute('data-ready', 'true');
      window.orrinwickPage = page;
    };
    // Figures written anew are drawn before the controls are wired.
    if (rewritten) {
      AfterDrawn(answer);
    } else {
      answer();
    }
  }).catch(NoCore);
}

// Runs `then` once the page as it stands has been drawn: a frame later, at
// once in a page not shown.
function AfterDrawn(then) {
  if (document.hidden) {
    setTimeout(then, 0);
  } else {
    requestAnimationFrame(() => setTimeout(then, 0));
  }
}

// The sheet, with the start-up build's figures, is in the markup before this
// script and the core's bytes: the core is started once the browser has first
// drawn it (on a slow link, long drawn by the time this script arrives), so
// that the first drawing waits for none of it.
window.orrinwickCompiled.catch(NoCore);
if (typeof WebAssembly === 'object') {
  if (performance.getEntriesByType('paint').length) {
    Run();
  } else {
    AfterDrawn(Run);
  }
}
