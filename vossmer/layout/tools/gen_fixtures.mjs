#!/usr/bin/env node
// Renders the layout fixtures in headless Chromium and writes the boxes the
// browser computed next to the fixture sources, for the engine's tests.
//
//   node vossmer/layout/tools/gen_fixtures.mjs [category ...]
//
// Sources: vossmer/layout/tests/fixtures/src/<category>.html, each a list of
// fixtures `<div data-fixture="name" data-viewport="W H" style="...">...</div>`.
// Every div is laid out with the engine's defaults (display flex, border-box,
// position relative). A leaf with `data-text="W H N"` stands for measured
// content: N words of W x H pixels that wrap like text. Output:
// vossmer/layout/tests/fixtures/<category>.json. Needs the Debian `chromium`.

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const fixtures = path.resolve(here, '../tests/fixtures');
const sources = path.join(fixtures, 'src');
const browser = process.env.CHROMIUM || 'chromium';

const pageScript = `
function words(el) {
  const [w, h, n] = el.dataset.text.split(/\\s+/).map(Number);
  const parts = [];
  for (let i = 0; i < n; ++i)
    parts.push('<span style="display:inline-block;vertical-align:top;width:' + w + 'px;height:' + h + 'px"></span>');
  el.innerHTML = parts.join(' ');
}
function r6(v) { return Math.round(v * 10000) / 10000; }
function walk(el, parentRect, hidden) {
  const r = el.getBoundingClientRect();
  // A box that is not displayed (or inside one) is laid out as zero at its parent's origin.
  hidden = hidden || getComputedStyle(el).display === 'none';
  const node = { style: el.getAttribute('style') || '',
                 rect: hidden ? [0, 0, 0, 0]
                              : [r6(r.left - parentRect.left), r6(r.top - parentRect.top), r6(r.width), r6(r.height)],
                 children: [] };
  if (el.dataset.text) node.text = el.dataset.text.split(/\\s+/).map(Number);
  else for (const c of el.children) node.children.push(walk(c, r, hidden));
  return node;
}
for (const el of document.querySelectorAll('[data-text]')) words(el);
const out = [];
for (const vp of document.querySelectorAll('.viewport')) {
  const root = vp.firstElementChild;
  out.push({ name: root.dataset.fixture, viewport: vp.dataset.size.split(' ').map(Number),
             root: walk(root, vp.getBoundingClientRect(), false) });
}
document.getElementById('out').textContent = JSON.stringify(out);
`;

const css = `
body { margin: 0; }
.viewport { position: relative; overflow: hidden; margin-bottom: 10px; }
.viewport div { display: flex; position: relative; box-sizing: border-box; font-size: 0; line-height: 0; }
.viewport div[data-text] { display: block; }
#out { display: none; }
`;

function render(category) {
  const html = fs.readFileSync(path.join(sources, `${category}.html`), 'utf8');
  const fixtureRe = /<div\s+data-fixture="([^"]+)"\s+data-viewport="([^"]+)"/g;
  // Wrap every fixture root in a viewport of its size.
  let wrapped = '';
  let last = 0;
  const starts = [...html.matchAll(fixtureRe)];
  if (starts.length === 0) throw new Error(`${category}: no fixtures`);
  starts.forEach((m, i) => {
    const end = i + 1 < starts.length ? starts[i + 1].index : html.length;
    const [w, h] = m[2].split(/\s+/);
    wrapped += html.slice(last, m.index);
    wrapped += `<div class="viewport" data-size="${w} ${h}" style="width:${w}px;height:${h}px;display:block">`;
    wrapped += html.slice(m.index, end).trim() + '</div>\n';
    last = end;
  });
  const page = `<!DOCTYPE html><html><head><meta charset="utf-8"><style>${css}</style></head><body>
${wrapped}<pre id="out"></pre><script>${pageScript}</script></body></html>`;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vossmer-layout-'));
  try {
    const file = path.join(dir, 'page.html');
    fs.writeFileSync(file, page);
    const dom = execFileSync(browser, [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run', '--hide-scrollbars',
      `--user-data-dir=${path.join(dir, 'profile')}`, '--dump-dom', `file://${file}`,
    ], { encoding: 'utf8', maxBuffer: 64 << 20, stdio: ['ignore', 'pipe', 'ignore'] });
    const m = dom.match(/<pre id="out">([\s\S]*?)<\/pre>/);
    if (!m) throw new Error(`${category}: the page wrote no result`);
    const text = m[1].replace(/&quot;/g, '"').replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&amp;/g, '&');
    const result = JSON.parse(text);
    const lines = result.map((f) => JSON.stringify(f));
    fs.writeFileSync(path.join(fixtures, `${category}.json`), `[\n${lines.join(',\n')}\n]\n`);
    console.log(`${category}: ${result.length} fixtures`);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

const wanted = process.argv.slice(2);
const categories = wanted.length ? wanted
  : fs.readdirSync(sources).filter((f) => f.endsWith('.html')).map((f) => f.slice(0, -5)).sort();
for (const c of categories) render(c);
