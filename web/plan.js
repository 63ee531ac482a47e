// The plan view (育成計画): the build's climb from the lowest level to the
// highest with its points spent in a typed order, as the plan window shows
// it. Every row, refusal, step line and link comes from the core's plan
// (PlanLevels, through the binding's "plan" request); this script only
// shows them, draws the chart and sends the order and box levels typed.
// It shares the page's function (bundle.py), so Page finds it at its start.

const SVG = 'http://www.w3.org/2000/svg';

function MakeSvg(tag, attrs = {}, text) {
  const el = document.createElementNS(SVG, tag);
  for (const [k, v] of Object.entries(attrs)) el.setAttribute(k, v);
  if (text !== undefined) el.textContent = text;
  return el;
}

// Grid lines at a round step (1, 2 or 5 times a power of ten), at most
// eight of them over the span, as the plan window's chart has them.
function RoundStep(span) {
  for (let scale = 1; ; scale *= 10) {
    for (const m of [1, 2, 5]) {
      if (span / (m * scale) <= 8) return m * scale;
    }
  }
}

class PlanView {
  constructor(page) {
    this.page = page;
    this.core = page.core;
    this.t = page.meta.plan;
    [this.lowest, this.highest] = page.meta.levels;
    this.section = document.getElementById('plan');
    this.opener = document.querySelector('#bar [data-action="plan"]');
    this.order = this.section.querySelector('[data-plan-order]');
    this.refusal = this.section.querySelector('[data-plan-refusal]');
    this.reached = this.section.querySelector('[data-plan-reached]');
    this.boxes = [...this.section.querySelectorAll('[data-plan-box]')];
    this.body = this.section.querySelector('[data-plan-table] tbody');
    this.chart = this.section.querySelector('[data-plan-chart]');
    this.plot = this.chart.querySelector('.plan-plot');
    this.readout = this.section.querySelector('[data-plan-readout]');
    // A box field the player has not set follows the build (null).
    this.set = this.boxes.map(() => false);
    this.open = false;
    this.plan = null;      // the last plan shown
    this.planCode = null;  // the build's link (its code) it was planned for
    this.linkRefusal = '';
    this.pending = null;   // a link's plan brought before the page was wired
    this.cursor = null;    // the chart's level under the pointer or the arrows
  }

  Wire() {
    this.opener.addEventListener('click', () => (this.open ? this.Close() : this.Open(true)));
    this.section.querySelector('[data-action="plan-close"]')
        .addEventListener('click', () => this.Close());
    this.order.addEventListener('input', () => {
      this.linkRefusal = '';
      this.Replan();
    });
    this.boxes.forEach((select, p) => select.addEventListener('change', () => {
      this.set[p] = true;
      this.linkRefusal = '';
      this.Replan();
    }));
    // Escape leaves the view, as it closes the plan window.
    this.section.addEventListener('keydown', (e) => {
      if (e.key === 'Escape' && !e.defaultPrevented) {
        e.preventDefault();
        this.Close();
      }
    });
    this.body.addEventListener('click', (e) => {
      const tr = e.target.closest('tr[data-level]');
      if (tr) this.Choose(Number(tr.dataset.level));
    });
    this.body.addEventListener('keydown', (e) => this.RowKey(e));
    this.chart.addEventListener('pointermove', (e) => this.Point(e));
    this.chart.addEventListener('pointerdown', (e) => this.Point(e));
    this.chart.addEventListener('keydown', (e) => this.ChartKey(e));
    // The chart is drawn to its box's width, in the screen's pixels: its
    // numbers stay readable on a phone.
    // Drawn a frame later: drawing changes the box's height, which within
    // the observer's own call would be a loop the browser reports.
    new ResizeObserver(() => requestAnimationFrame(() => {
      if (!this.open || !this.plan) return;
      const width = this.width;
      this.Measure();
      if (this.width !== width) this.Draw();
    })).observe(this.plot);
    if (this.pending) {
      const link = this.pending;
      this.pending = null;
      this.Linked(link);
    }
  }

  // The view opened: its fields and rows made the first time, the plan
  // computed, the keyboard at the order field (when asked for).
  Open(focus) {
    if (!this.open) {
      this.Make();
      this.open = true;
      this.section.hidden = false;
      this.opener.setAttribute('aria-expanded', 'true');
      this.Measure();
      this.Replan();
    }
    if (focus) {
      this.section.scrollIntoView({block: 'start'});
      this.order.focus();
    }
  }

  Close() {
    if (!this.open) return;
    const inside = this.section.contains(document.activeElement);
    this.open = false;
    this.section.hidden = true;
    this.opener.setAttribute('aria-expanded', 'false');
    // The address carries the plan while it is shown.
    this.page.FollowAddress(this.page.view.link);
    if (inside) this.opener.focus();
  }

  Make() {
    if (this.body.rows.length) return;
    const options = [];
    for (let level = this.lowest - 1; level <= this.highest; ++level) {
      // The level before the lowest: the box is never taken.
      options.push([level, level < this.lowest ? this.t.never : String(level)]);
    }
    for (const select of this.boxes) {
      select.replaceChildren(...options.map(([v, text]) => Make('option', {value: v}, text)));
    }
    const columns = this.t.columns.length;
    for (let level = this.lowest; level <= this.highest; ++level) {
      const tr = Make('tr', {'data-level': level, tabindex: level === this.lowest ? 0 : -1});
      tr.append(Make('th', {scope: 'row'}, String(level)));
      for (let c = 1; c < columns; ++c) tr.append(Make('td'));
      this.body.append(tr);
    }
  }

  // The box levels to plan with: a level set, or null for one that follows.
  Boxes() {
    return this.boxes.map((select, p) => (this.set[p] ? Number(select.value) : null));
  }

  Replan() {
    const answer = this.core.call('plan', {order: this.order.value, boxes: this.Boxes()});
    if (!answer.plan) return;
    this.planCode = answer.view.link;
    this.Show(answer.plan);
    this.page.FollowAddress(answer.view.link);
  }

  // The build changed (any action of the page): the plan follows it.
  Follow(view) {
    if (this.open && view.link !== this.planCode) this.Replan();
  }

  // The address's fragment for the build: with the plan while it is shown.
  Fragment(code) {
    return this.open && this.plan && this.planCode === code ? this.plan.link : code;
  }

  // A link opened: the plan it carries shown, or why its plan part was
  // refused said beside the order field; a link without a plan changes
  // nothing here.
  Linked(link) {
    if (!link || (!link.plan && !link.refusal)) return;
    if (!this.page.wired) {
      this.pending = link;
      return;
    }
    if (link.plan) {
      this.order.value = link.plan.order;
      this.Make();
      link.plan.boxes.forEach((level, p) => {
        this.set[p] = level !== null;
        if (level !== null) this.boxes[p].value = String(level);
      });
    }
    this.linkRefusal = link.refusal;
    if (this.open) {
      this.Replan();
    } else {
      this.Open(false);
    }
  }

  // A row chosen: that level's build becomes the build, one undo step.
  Choose(level) {
    const answer = this.core.call('plan', {order: this.order.value, boxes: this.Boxes(),
                                           load: level});
    if (answer.plan) {
      this.planCode = answer.view.link;
      this.Show(answer.plan);
    }
    this.page.Apply(answer);
  }

  RowKey(e) {
    const tr = e.target.closest('tr[data-level]');
    if (!tr) return;
    const rows = this.body.rows;
    const at = tr.sectionRowIndex;
    let to = null;
    switch (e.key) {
      case 'Enter':
        e.preventDefault();
        this.Choose(Number(tr.dataset.level));
        return;
      case 'ArrowDown': to = at + 1; break;
      case 'ArrowUp': to = at - 1; break;
      case 'PageDown': to = at + 10; break;
      case 'PageUp': to = at - 10; break;
      case 'Home': to = 0; break;
      case 'End': to = rows.length - 1; break;
      default: return;
    }
    e.preventDefault();
    const next = rows[Math.max(0, Math.min(rows.length - 1, to))];
    tr.tabIndex = -1;
    next.tabIndex = 0;
    next.focus();
  }

  Show(plan) {
    this.plan = plan;
    const refusal = this.linkRefusal || plan.refusal;
    this.refusal.textContent = refusal;
    if (refusal) {
      this.order.setAttribute('aria-invalid', 'true');
    } else {
      this.order.removeAttribute('aria-invalid');
    }
    plan.boxes.forEach((level, p) => {
      if (!this.set[p] && this.boxes[p].value !== String(level)) this.boxes[p].value = String(level);
    });
    this.reached.textContent = plan.steps.map((s) => s.text).join(this.t.separator);
    const columns = this.t.columns.length;
    plan.rows.forEach((row, i) => {
      const tr = this.body.rows[i];
      const refused = row.reason !== undefined;
      const cells = tr.cells;
      // A level Load refuses says why across its figures.
      if (refused !== (cells.length < columns)) {
        tr.replaceChildren(tr.cells[0]);
        if (refused) {
          tr.append(Make('td', {colspan: columns - 2, class: 'refused'}), Make('td'));
        } else {
          for (let c = 1; c < columns; ++c) tr.append(Make('td'));
        }
      }
      const texts = refused ? [row.reason] : row.cells;
      texts.forEach((text, c) => {
        if (cells[c + 1].textContent !== text) cells[c + 1].textContent = text;
      });
      const last = cells[cells.length - 1];
      if (last.textContent !== row.reached) last.textContent = row.reached;
      tr.classList.toggle('reached', row.reached !== '');
    });
    this.Draw();
  }

  // The chart's width, measured when the view opens and when its box changes
  // size: measuring it at each plan would lay the page out anew first.
  Measure() {
    this.width = Math.max(240, Math.round(this.plot.clientWidth || 600));
  }

  // The chart: LIFE, MANA and STAMINA over the levels, a dashed line at each
  // step's first level, the axes' numbers, and the values at the cursor.
  Draw() {
    const plan = this.plan;
    const width = this.width;
    const height = Math.round(Math.max(200, Math.min(360, width * 0.6)));
    const m = {left: 52, right: 14, top: 22, bottom: 40};
    const series = plan.series.map((s) => s.values.map((v) => (v === null ? null : Number(v))));
    let low = 0;
    let high = 0;
    for (const values of series) {
      for (const v of values) {
        if (v === null) continue;
        low = Math.min(low, v);
        high = Math.max(high, v);
      }
    }
    const step = RoundStep(high - low || 1);
    const y0 = Math.floor(low / step) * step;
    const y1 = Math.max(Math.ceil(high / step), 1) * step;
    const x = (level) => m.left + (level - this.lowest) / (this.highest - this.lowest) *
        (width - m.left - m.right);
    const y = (v) => height - m.bottom - (v - y0) / (y1 - y0) * (height - m.top - m.bottom);
    this.scale = {x, y, m, width};

    // The drawing is for the eye: a screen reader has the table, and the
    // figure (named by its caption) says the values at its level.
    const svg = MakeSvg('svg', {viewBox: `0 0 ${width} ${height}`, width, height,
                               'aria-hidden': 'true'});
    const grid = MakeSvg('g', {class: 'grid'});
    for (let v = y0; v <= y1; v += step) {
      grid.append(MakeSvg('line', {x1: m.left, x2: width - m.right, y1: y(v), y2: y(v)}));
      grid.append(MakeSvg('text', {x: m.left - 6, y: y(v), class: 'y-label'}, String(v)));
    }
    const ticks = [this.lowest];
    for (let level = 10; level < this.highest; level += 10) ticks.push(level);
    ticks.push(this.highest);
    for (const level of ticks) {
      grid.append(MakeSvg('line', {x1: x(level), x2: x(level), y1: m.top,
                                  y2: height - m.bottom, class: level % 10 ? 'end' : ''}));
      grid.append(MakeSvg('text', {x: x(level), y: height - m.bottom + 14, class: 'x-label'},
                          String(level)));
    }
    grid.append(MakeSvg('text', {x: (m.left + width - m.right) / 2, y: height - 6,
                                class: 'axis-title'}, this.t.levelAxis));
    grid.append(MakeSvg('text', {x: 4, y: 12, class: 'axis-title start'}, this.t.valueAxis));
    svg.append(grid);

    // The marks, then their names over every mark.
    const reached = plan.steps.filter((s) => s.level !== null);
    for (const s of reached) {
      svg.append(MakeSvg('line', {x1: x(s.level), x2: x(s.level), y1: m.top,
                                  y2: height - m.bottom, class: 'mark'}));
    }
    reached.forEach((s, i) => svg.append(MakeSvg(
        'text', {x: x(s.level) + 3, y: m.top + 10 + (i % 3) * 12, class: 'mark-label'}, s.step)));
    series.forEach((values, i) => {
      let d = '';
      let pen = 'M';
      values.forEach((v, r) => {
        if (v === null) {
          pen = 'M';
          return;
        }
        d += `${pen}${x(this.lowest + r).toFixed(1)} ${y(v).toFixed(1)}`;
        pen = 'L';
      });
      svg.append(MakeSvg('path', {d, class: `line s${i}`, 'data-series': plan.series[i].key}));
    });
    this.cursorLine = MakeSvg('line', {y1: m.top, y2: height - m.bottom, class: 'cursor'});
    this.cursorDots = series.map((_, i) => MakeSvg('circle', {r: 3.5, class: `dot s${i}`}));
    svg.append(this.cursorLine, ...this.cursorDots);
    this.plot.replaceChildren(svg);
    this.ShowCursor();
  }

  Point(e) {
    if (!this.scale) return;
    const svg = this.plot.firstChild;
    if (!svg) return;
    const r = svg.getBoundingClientRect();
    const {m, width} = this.scale;
    const at = (e.clientX - r.left) * width / r.width;
    if (at < m.left - 8 || at > width - m.right + 8) return;
    const f = (at - m.left) / (width - m.left - m.right);
    const level = Math.round(this.lowest + f * (this.highest - this.lowest));
    this.cursor = Math.max(this.lowest, Math.min(this.highest, level));
    this.ShowCursor();
  }

  ChartKey(e) {
    const moves = {ArrowRight: 1, ArrowLeft: -1, PageUp: 10, PageDown: -10};
    let level = this.cursor === null ? this.lowest : this.cursor;
    if (e.key in moves) {
      level += this.cursor === null ? 0 : moves[e.key];
    } else if (e.key === 'Home') {
      level = this.lowest;
    } else if (e.key === 'End') {
      level = this.highest;
    } else {
      return;
    }
    e.preventDefault();
    this.cursor = Math.max(this.lowest, Math.min(this.highest, level));
    this.ShowCursor();
  }

  // Each figure's value at the cursor's level, beside the chart, as the
  // plan window's tooltip gives that level's row.
  ShowCursor() {
    if (this.cursor === null || !this.plan || !this.cursorLine) {
      this.cursorLine && this.cursorLine.setAttribute('visibility', 'hidden');
      this.cursorDots && this.cursorDots.forEach((d) => d.setAttribute('visibility', 'hidden'));
      return;
    }
    const {x, y} = this.scale;
    const r = this.cursor - this.lowest;
    const row = this.plan.rows[r];
    this.cursorLine.setAttribute('x1', x(this.cursor));
    this.cursorLine.setAttribute('x2', x(this.cursor));
    this.cursorLine.setAttribute('visibility', 'visible');
    const item = (name, value) => this.t.tipPattern.split('%1').join(name).split('%2').join(value);
    const parts = [item(this.t.columns[0].head, String(row.level))];
    if (row.reason !== undefined) parts.push(row.reason);
    this.plan.series.forEach((s, i) => {
      const v = s.values[r];
      const dot = this.cursorDots[i];
      if (v === null) {
        dot.setAttribute('visibility', 'hidden');
        return;
      }
      dot.setAttribute('cx', x(this.cursor));
      dot.setAttribute('cy', y(Number(v)));
      dot.setAttribute('visibility', 'visible');
      parts.push(item(this.t.series[i].name, v));
    });
    this.readout.textContent = parts.join(this.t.separator);
    this.readout.dataset.level = String(row.level);
  }
}
