// The first script, in the head, before the sheet is drawn. The sheet's
// markup holds the start-up build's figures (the sample settings, no address),
// written from the core's own answer when the page was bundled. An address
// naming another build, or a settings file kept from an earlier visit, will
// replace them once the core has started: until then the sheet's figures are
// hidden rather than shown wrong (page.css, html[data-replacing]).
//
// Until the page answers, what the player gives it is kept here in order (a
// click of a button, a field typed in or committed, a box ticked, a class
// chosen, a file chosen, the undo keys), with each control's value at that
// moment, and the page's script applies each once when it is ready.
'use strict';

(() => {
  const root = document.documentElement;
  let replacing = false;
  try {
    const code = decodeURIComponent(location.hash.slice(1));
    replacing = code !== '' && code !== document.currentScript.getAttribute('data-start-code');
  } catch (e) {
    // An address that does not decode is refused: the start-up build stays.
  }
  try {
    replacing = replacing || localStorage.getItem('orrinwick.settings') !== null;
  } catch (e) {
    // No storage: no settings file kept either.
  }
  if (replacing) root.setAttribute('data-replacing', '');

  const kept = [];
  window.orrinwickEarly = kept;
  const keep = (e) => {
    if (window.orrinwickEarly !== kept) return;
    const t = e.target;
    if (!(t instanceof Element)) return;
    const entry = {type: e.type, target: t};
    if (e.type === 'click') {
      // Buttons only: a box or a chooser answers with its own change.
      entry.target = t.closest('button[data-action]');
      if (!entry.target || entry.target.disabled) return;
    } else if (e.type === 'keydown') {
      if (!(e.ctrlKey || e.metaKey || e.key === 'Escape')) return;
      Object.assign(entry, {key: e.key, ctrlKey: e.ctrlKey, metaKey: e.metaKey,
                            shiftKey: e.shiftKey, altKey: e.altKey});
    } else if (!t.hasAttribute('data-key') && !t.hasAttribute('data-level')) {
      return;
    } else if (t.type === 'checkbox') {
      if (e.type !== 'change') return;
      entry.checked = t.checked;
    } else if (t.tagName === 'SELECT') {
      if (e.type !== 'change') return;
      entry.index = t.selectedIndex;
    } else if (t.type !== 'file') {
      if (e.type === 'input' && t.type !== 'text') return;
      entry.value = t.value;
    }
    // A run of typing in one field previews its last text only.
    const last = kept[kept.length - 1];
    if (e.type === 'input' && last && last.type === 'input' && last.target === t) kept.pop();
    kept.push(entry);
  };
  for (const type of ['click', 'input', 'change', 'keydown']) {
    document.addEventListener(type, keep, true);
  }
})();
