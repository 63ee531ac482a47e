// The page's script: it moves values between the form and the core, and
// nothing else. Every figure, label, text and rule comes from the core
// (web/page_core.cpp): the figure table and the texts once, at start, then a
// view of the whole sheet after every action.
'use strict';

// Where each control sits in the window, in twips (left, top, width,
// height); the controls of the Status frame are placed inside it. The page
// sets its wide layout out the same way; a narrow screen stacks the rows.
const FRAME = [120, 840, 2895, 3015];
const LAYOUT = {
  Lbl_ClassLab: [120, 120, 855, 255],
  Lbl_Class: [1080, 120, 1695, 255],
  HScr_Class: [2760, 120, 495, 255],
  Lbl_LVLab: [120, 480, 855, 255],
  Lbl_LV: [1080, 480, 375, 255],
  HScr_LV: [1560, 480, 1695, 255],
  Lbl_BonusLab: [3600, 480, 855, 255],
  Lbl_Bonus: [4560, 480, 375, 255],
  Lbl_STAMINALab: [240, 1920, 1095, 255, 'frame'],
  Lbl_STAMINA: [1440, 1920, 495, 255, 'frame'],
  Lbl_LIFELab: [240, 2280, 1095, 255, 'frame'],
  Lbl_LIFE: [1440, 2280, 495, 255, 'frame'],
  Lbl_RealLife: [1920, 2280, 735, 255, 'frame'],
  Lbl_MANALab: [240, 2640, 1095, 255, 'frame'],
  Lbl_MANA: [1440, 2640, 495, 255, 'frame'],
  Lbl_RealMana: [1920, 2640, 735, 255, 'frame'],
  Lbl_ManaHealLab: [3120, 3240, 1335, 255],
  Lbl_ManaHeal: [4440, 3240, 495, 255],
  Lbl_ManaHealUnit: [4920, 3240, 135, 255],
  HScr_ManaHeal: [5160, 3240, 495, 255],
  Lbl_Heal: [5760, 3240, 735, 255],
};
for (let i = 0; i < 4; ++i) {
  const top = 360 + 360 * i;
  LAYOUT[`Lbl_StatusLab.${i}`] = [240, top, 1095, 255, 'frame'];
  LAYOUT[`Lbl_Status.${i}`] = [1440, top, 495, 255, 'frame'];
  LAYOUT[`HScr_Status.${i}`] = [2160, top, 495, 255, 'frame'];
}
for (let q = 0; q < 3; ++q) {
  const top = 960 + 360 * q;
  LAYOUT[`Lbl_Events.${q}`] = [3120, top, 735, 255];
  LAYOUT[`Chk_Bonus.${q}`] = [3960, top, 1215, 280];
  LAYOUT[`Chk_Life.${q}`] = [5280, top, 1215, 280];
}
for (let i = 0; i < 3; ++i) {
  const top = 2160 + 360 * i;
  LAYOUT[`Lbl_EnchantLab.${i}`] = [3120, top, 1335, 255];
  LAYOUT[`Lbl_Enchant.${i}`] = [4440, top, 495, 255];
  LAYOUT[`HScr_Enchant.${i}`] = [5160, top, 495, 255];
}
LAYOUT['Lbl_Unit.2'] = [4920, 2880, 135, 255];

// The name of the label that names a figure's row in the window.
function RowLabelName(key) {
  const [name, index] = key.split('.');
  if (name === 'Chk_Bonus' || name === 'Chk_Life') return `Lbl_Events.${index}`;
  if (name === 'Lbl_Status') return `Lbl_StatusLab.${index}`;
  if (name === 'Lbl_Enchant') return `Lbl_EnchantLab.${index}`;
  return `${name}Lab`;
}
function UnitName(key) {
  return key === 'Lbl_ManaHeal' ? 'Lbl_ManaHealUnit' : `Lbl_Unit.${key.split('.')[1]}`;
}

function Place(el, name) {
  const p = LAYOUT[name];
  if (!p) return el;
  el.style.setProperty('--x', p[0]);
  el.style.setProperty('--y', p[1]);
  el.style.setProperty('--w', p[2]);
  el.style.setProperty('--h', p[3]);
  el.classList.add('placed');
  return el;
}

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
  call(op, args = {}) {
    const m = this.m;
    const request = JSON.stringify({op, ...args});
    const n = m.lengthBytesUTF8(request) + 1;
    const p = m._malloc(n);
    m.stringToUTF8(request, p, n);
    const answer = m.UTF8ToString(m._orrinwick_call(p));
    m._free(p);
    return JSON.parse(answer);
  }
  // Puts bytes at a fresh path of the in-memory file system, so the core's
  // readers see a new file each time.
  put(folder, name, bytes) {
    const path = this.fresh(folder, name);
    this.m.FS.writeFile(path, bytes);
    return path;
  }
  // A path where nothing is yet, in a folder of its own.
  fresh(folder, name) {
    const dir = `/${folder}/${++Core.serial}`;
    this.m.FS.mkdirTree(dir);
    return `${dir}/${name.replace(/[\/\0]/g, '_') || 'file'}`;
  }
  read(path) {
    return this.m.FS.readFile(path);
  }
  remove(path) {
    try {
      this.m.FS.unlink(path);
    } catch (e) {
      // already gone
    }
  }
}
Core.serial = 0;

const SETTINGS_STORE = 'orrinwick.settings';

class Page {
  constructor(core) {
    this.core = core;
    this.meta = core.call('meta');
    this.texts = this.meta.texts;
    this.captions = new Map();  // data-caption -> element
    this.inputs = new Map();    // data-key -> element
    this.deltas = new Map();    // figure key -> delta element
    this.refusals = new Map();  // data-key -> refusal element
    this.messages = [];
    this.view = null;
  }

  Build() {
    document.title = this.texts.caption;
    this.BuildBar();
    this.BuildSheet();
    this.BuildDialogs();
    this.BindKeys();
  }

  // The tool row: files, sharing, comparing, undo, settings.
  BuildBar() {
    const t = this.texts;
    const bar = document.getElementById('bar');
    const chooser = (key, text) => {
      const label = Make('label', {class: 'file'});
      label.append(Make('span', {}, text));
      const input = Make('input', {type: 'file', 'data-key': key});
      label.append(input);
      return [label, input];
    };
    const [loadLabel, load] = chooser('load', t.load);
    load.setAttribute('accept', '.st,text/plain');
    load.addEventListener('change', () => {
      if (load.files.length) this.LoadFile(load.files[0]);
      load.value = '';
    });
    const button = (action, text) => {
      const b = Make('button', {type: 'button', 'data-action': action}, text);
      b.addEventListener('click', () => this.Action(action));
      return b;
    };
    this.pinButton = button('pin', t.pin);
    this.pinButton.setAttribute('aria-pressed', 'false');
    this.undoButton = button('undo', t.undo);
    this.redoButton = button('redo', t.redo);
    const [settingsLabel, settings] = chooser('settings', t.settings);
    settings.addEventListener('change', () => {
      if (settings.files.length) this.ChooseSettings(settings.files[0]);
      settings.value = '';
    });
    this.sampleButton = button('sample-settings', t.sample);
    this.settingsState = Make('span', {class: 'settings-state'});
    this.status = Make('span', {class: 'status', role: 'status', 'aria-live': 'polite'});
    bar.append(loadLabel, button('save', t.save), button('share', t.share), this.pinButton,
               this.undoButton, this.redoButton, settingsLabel, this.sampleButton,
               this.settingsState, this.status);
    const drop = document.getElementById('drop');
    drop.textContent = t.drop;
  }

  BuildSheet() {
    const sheet = document.getElementById('sheet');
    // The Status frame: a group named by its caption, drawn on its border.
    const frame = Make('div', {class: 'frame', role: 'group', 'aria-labelledby': 'frame-caption'});
    frame.append(Make('span', {class: 'legend', id: 'frame-caption'}, this.texts.frame));
    for (const [k, v] of ['--x', '--y', '--w', '--h'].entries()) frame.style.setProperty(v, FRAME[k]);
    frame.classList.add('placed');

    const byInput = new Map();
    for (const [key, input] of Object.entries(this.meta.inputs)) byInput.set(input.control, key);
    const figures = this.meta.figures;
    const rows = new Map();
    for (const f of figures) {
      if (!rows.has(f.row)) rows.set(f.row, []);
      rows.get(f.row).push(f);
    }
    let framePlaced = false;
    const order = new Map(this.meta.entry.map((k, i) => [k, i + 1]));
    for (const [rowKey, members] of rows) {
      const head = members[0];
      const inFrame = LAYOUT[rowKey] && LAYOUT[rowKey][4] === 'frame';
      const row = Make('div', {class: 'row', 'data-row': rowKey});
      if (inFrame) {
        frame.append(row);
        if (!framePlaced) {
          sheet.append(frame);
          framePlaced = true;
        }
      } else {
        sheet.append(row);
      }
      const label = Place(Make('span', {class: 'label'}, head.label), RowLabelName(rowKey));
      row.append(label);
      for (const f of members) {
        const inputKey = byInput.get(f.key);
        if (f.kind === 'box') {
          const box = Place(Make('label', {class: 'box'}), f.key);
          const input = Make('input', {type: 'checkbox', 'data-key': inputKey});
          input.tabIndex = order.get(inputKey) || 0;
          input.setAttribute('aria-label', this.meta.inputs[inputKey].name);
          input.addEventListener('change', () =>
            this.Apply(this.core.call('box', {box: f.key, value: input.checked ? 1 : 0})));
          box.append(input, Make('span', {}, f.words));
          row.append(box);
          this.inputs.set(inputKey, input);
          this.AddDelta(row, f.key, f.key);
          continue;
        }
        const caption = Make('span', {class: 'caption', 'data-caption': f.key});
        if (f.kind === 'derived' && f.bar === null || f.kind === 'unspent') {
          Place(caption, f.key);
          caption.classList.add('figure');
          if (f.breakdown) this.Explains(caption, f.key);
          row.append(caption);
        } else {
          // The input takes the caption's place; the caption stays, for
          // anyone reading the shown texts, but out of sight.
          caption.classList.add('mirror');
          caption.setAttribute('aria-hidden', 'true');
          row.append(caption);
          const input = this.MakeInput(f, inputKey, order.get(inputKey) || 0);
          row.append(Place(input, f.key));
          if (f.breakdown) this.Explains(input, f.key);
        }
        this.captions.set(f.key, caption);
        if (f.unit) row.append(Place(Make('span', {class: 'unit'}, f.unit), UnitName(f.key)));
        if (f.bar) row.append(this.MakeSteps(f, inputKey));
        this.AddDelta(row, f.key, f.key);
        if (inputKey) {
          const refusal = Place(Make('span', {class: 'refusal', id: `refusal-${inputKey}`}), f.key);
          refusal.hidden = true;
          row.append(refusal);
          this.refusals.set(inputKey, refusal);
        }
      }
    }
  }

  MakeInput(f, key, tabIndex) {
    let input;
    if (f.kind === 'name') {
      input = Make('select', {'data-key': key});
      input.addEventListener('change', () =>
        this.Apply(this.core.call('class', {index: input.selectedIndex})));
    } else {
      input = Make('input', {type: 'text', 'data-key': key, inputmode: 'decimal',
                             autocomplete: 'off', spellcheck: 'false'});
      input.addEventListener('input', () => this.Typed(input));
      input.addEventListener('change', () => this.ShowInputs());
    }
    input.tabIndex = tabIndex;
    input.setAttribute('aria-label', this.meta.inputs[key].name);
    input.classList.add('field');
    this.inputs.set(key, input);
    return input;
  }

  // A bar's ◀ ▶: the window's own step handler for each press.
  MakeSteps(f, inputKey) {
    const steps = Place(Make('span', {class: 'steps'}), f.bar);
    const name = inputKey ? this.meta.inputs[inputKey].name : f.name;
    for (const [action, text, up] of [['step-down', '◀', false], ['step-up', '▶', true]]) {
      const b = Make('button', {type: 'button', 'data-action': action, 'data-key': inputKey || f.key,
                                'aria-label': `${name} ${text}`}, text);
      // The fields are the keyboard's way in; the arrows are for pointers.
      b.tabIndex = -1;
      b.addEventListener('click', () => this.Apply(this.core.call('step', {bar: f.bar, up})));
      steps.append(b);
    }
    if (f.kind === 'level') {
      const range = Make('input', {type: 'range', min: '1', max: '99', step: '1',
                                   'aria-label': this.meta.inputs[inputKey].name});
      range.tabIndex = -1;
      // As the window's level bar: nothing while dragging, one change where
      // it is let go.
      range.addEventListener('change', () =>
        this.Apply(this.core.call('level', {value: Number(range.value)})));
      steps.insertBefore(range, steps.lastChild);
      this.levelRange = range;
      steps.classList.add('level');
    }
    return steps;
  }

  AddDelta(row, key, placeName) {
    const d = Make('span', {class: 'delta', 'data-delta': key});
    Place(d, placeName);
    d.hidden = true;
    row.append(d);
    this.deltas.set(key, d);
  }

  // A figure's breakdown, on hover and on keyboard focus.
  Explains(el, key) {
    if (el.tagName === 'SPAN') el.tabIndex = 0;
    const show = () => this.ShowTip(el, key);
    const hide = () => this.HideTip(el);
    el.addEventListener('mouseenter', show);
    el.addEventListener('focus', show);
    el.addEventListener('mouseleave', () => {
      if (document.activeElement !== el) hide();
    });
    el.addEventListener('blur', hide);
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
    tip.hidden = false;
    const r = el.getBoundingClientRect();
    const width = Math.min(tip.offsetWidth, document.documentElement.clientWidth - 8);
    let left = Math.max(4, Math.min(r.left + window.scrollX,
                                    window.scrollX + document.documentElement.clientWidth - width - 4));
    tip.style.left = `${left}px`;
    tip.style.top = `${r.bottom + window.scrollY + 4}px`;
    el.setAttribute('aria-describedby', 'tip');
    this.tipOwner = el;
  }

  HideTip(el) {
    if (this.tipOwner !== el) return;
    document.getElementById('tip').hidden = true;
    el.removeAttribute('aria-describedby');
    this.tipOwner = null;
  }

  BuildDialogs() {
    const dialog = document.getElementById('message');
    const ok = dialog.querySelector('button');
    ok.textContent = this.texts.ok;
    // OK and Escape both close it; the keyboard goes back where it was.
    dialog.addEventListener('close', () => {
      if (this.returnFocus && this.returnFocus.isConnected) this.returnFocus.focus();
      this.returnFocus = null;
      this.NextMessage();
    });
  }

  BindKeys() {
    document.addEventListener('keydown', (e) => {
      if (!(e.ctrlKey || e.metaKey) || e.altKey) return;
      const t = e.target;
      const inText = t && (t.tagName === 'INPUT' && t.type === 'text' || t.tagName === 'TEXTAREA');
      if (inText) return;  // a text field's own undo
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

  // Every number field and box as typed, for the entry check.
  Fields() {
    const fields = {};
    for (const [key, input] of this.inputs) {
      if (input.tagName === 'SELECT') {
        fields[key] = input.selectedIndex;
      } else if (input.type === 'checkbox') {
        fields[key] = input.checked;
      } else {
        fields[key] = input.value;
      }
    }
    return fields;
  }

  Typed(input) {
    this.typing = input;
    this.Apply(this.core.call('entry', {fields: this.Fields()}));
  }

  Action(action) {
    switch (action) {
      case 'undo':
      case 'redo':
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

  async LoadFile(file) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    const path = this.core.put('load', file.name, bytes);
    this.Apply(this.core.call('load', {path}));
    this.core.remove(path);
  }

  Save() {
    // Save writes a new file, as the window's Save to a new name.
    const path = this.core.fresh('save', 'orrinwick.st');
    const answer = this.core.call('save', {path});
    if (answer.ok) {
      const bytes = this.core.read(path);
      const url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
      const a = Make('a', {href: url, download: 'orrinwick.st'});
      document.body.append(a);
      a.click();
      a.remove();
      setTimeout(() => URL.revokeObjectURL(url), 0);
    }
    this.core.remove(path);
    this.Apply(answer);
  }

  async Share() {
    const address = location.href;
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
    const bytes = new Uint8Array(await file.arrayBuffer());
    try {
      let text = '';
      for (const b of bytes) text += String.fromCharCode(b);
      localStorage.setItem(SETTINGS_STORE, JSON.stringify({name: file.name, bytes: btoa(text)}));
    } catch (e) {
      // Storage full or off: the file still serves this visit.
    }
    this.Start({name: file.name, bytes});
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
    let path = this.meta.sample;
    if (settings) path = this.core.put('settings', settings.name, settings.bytes);
    this.settingsState.textContent = settings
        ? this.texts.settingsOwnPattern.replace('%1', settings.name) : this.texts.settingsSample;
    this.sampleButton.disabled = !settings;
    this.Apply(this.core.call('start', {settings: path}));
  }

  // A build named by the address: loaded through Load's checks; a bad code
  // leaves the build as it is and says why.
  OpenAddress(address = location.hash) {
    const code = decodeURIComponent(address.replace(/^#/, ''));
    if (!code || (this.view && code === this.view.code)) return;
    this.Apply(this.core.call('code', {text: code}));
  }

  Apply(answer) {
    const view = answer.view;
    this.view = view;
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
      if (el.textContent !== text) el.textContent = text;
    }
    this.ShowInputs();
    if (this.levelRange) this.levelRange.value = String(view.values.HScr_LV);
    for (const [key, d] of this.deltas) {
      const change = view.pinned ? view.deltas[key] : null;
      d.hidden = change === null || change === undefined;
      d.textContent = d.hidden ? '' : change;
      // No change reads in the system's colour for disabled text.
      d.classList.toggle('none', change === '0');
    }
    this.pinButton.textContent = view.pinned ? this.texts.unpin : this.texts.pin;
    this.pinButton.setAttribute('aria-pressed', String(view.pinned));
    this.undoButton.disabled = view.undo === 0;
    this.redoButton.disabled = view.redo === 0;
    this.FollowAddress(view.code);
    if (this.tipOwner) this.ShowTip(this.tipOwner, this.tipKey(this.tipOwner));
  }

  // The address follows the build a moment after the last change: a held
  // arrow or fast typing makes one address change, not one per step (the
  // browser also slows a page that rewrites its address too often).
  FollowAddress(code) {
    clearTimeout(this.addressTimer);
    const write = () => {
      if (decodeURIComponent(location.hash.replace(/^#/, '')) !== code) {
        history.replaceState(null, '', `#${code}`);
      }
    };
    if (this.addressWritten === undefined || performance.now() - this.addressWritten > 250) {
      write();
    } else {
      this.addressTimer = setTimeout(write, 60);
    }
    this.addressWritten = performance.now();
  }

  tipKey(el) {
    return el.getAttribute('data-caption') ||
        this.meta.inputs[el.getAttribute('data-key')].control;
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
      } else if (input !== focused || this.typing !== input) {
        if (!this.refused || this.refused !== key) input.value = value;
      }
    }
  }

  ShowRefusal(refusal) {
    for (const [key, r] of this.refusals) {
      r.hidden = true;
      r.textContent = '';
      this.inputs.get(key).removeAttribute('aria-invalid');
      this.inputs.get(key).removeAttribute('aria-errormessage');
    }
    this.refused = null;
    if (!refusal) return;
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
    this.HideTip(input);
    this.refused = refusal.key;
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
  document.getElementById('sheet').hidden = true;
  document.getElementById('no-core').hidden = false;
}

// The core was compiled from the page's own bytes (start.js); the loader is
// given the instance, so it fetches nothing.
window.orrinwickCompiled.catch(NoCore);
if (typeof WebAssembly === 'object') {
  OrrinwickCore({
    instantiateWasm(imports, receive) {
      window.orrinwickCompiled
          .then((compiled) => WebAssembly.instantiate(compiled, imports))
          .then((instance) => receive(instance), NoCore);
      return {};
    },
  }).then((module) => {
    const page = new Page(new Core(module));
    // The address as opened, before the start-up's build takes its place.
    const opened = location.hash;
    page.Build();
    page.Start(page.StoredSettings());
    page.OpenAddress(opened);
    // The figures are drawn: the moment the benchmark measures to.
    window.orrinwickReadyAt = performance.now();
    document.documentElement.setAttribute('data-ready', 'true');
    window.orrinwickPage = page;
  });
}
