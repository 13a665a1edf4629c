// Replaces every <text> in an SVG with the outline of its glyphs in Nunito Sans,
// so the art renders the same on any machine, whatever fonts it has installed.
//
//   node svg_text_to_paths.mjs FONT_DIR IN.svg OUT.svg
//
// FONT_DIR holds NunitoSans-Bold.ttf and NunitoSans-Regular.ttf. Only the small
// subset of <text> our art uses is understood; anything else is an error rather
// than a silently different picture.

import fs from 'node:fs';
import path from 'node:path';
import opentype from 'opentype.js';

function fail(msg) {
  process.stderr.write(`svg_text_to_paths: ${msg}\n`);
  process.exit(1);
}

const [fontDir, inFile, outFile] = process.argv.slice(2);
if (!fontDir || !inFile || !outFile) fail('usage: node svg_text_to_paths.mjs FONT_DIR IN.svg OUT.svg');

const fonts = {};
function font(weight) {
  const file = path.join(fontDir, weight === 700 ? 'NunitoSans-Bold.ttf' : 'NunitoSans-Regular.ttf');
  if (!fonts[file]) {
    try {
      fonts[file] = opentype.loadSync(file);
    } catch (e) {
      fail(`cannot load ${file}: ${e.message}`);
    }
  }
  return fonts[file];
}

// Copied onto the path untouched.
const PASSED = new Set(['fill', 'fill-opacity', 'stroke', 'stroke-width', 'stroke-linejoin', 'stroke-opacity',
  'opacity', 'transform', 'paint-order', 'id', 'filter', 'mask', 'clip-path']);
// Consumed here.
const LAYOUT = new Set(['x', 'y', 'font-size', 'font-family', 'font-weight', 'text-anchor', 'letter-spacing']);

function decodeEntities(s, where) {
  if (/&(?!(#x[0-9a-fA-F]+|#[0-9]+|amp|lt|gt|quot|apos);)/.test(s)) fail(`${where}: stray '&' in text`);
  return s.replace(/&(#x[0-9a-fA-F]+|#[0-9]+|amp|lt|gt|quot|apos);/g, (_, e) => {
    if (e[0] === '#') return String.fromCodePoint(e[1] === 'x' ? parseInt(e.slice(2), 16) : parseInt(e.slice(1), 10));
    return { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" }[e];
  });
}

function parseAttrs(src, where) {
  const attrs = {};
  const re = /([a-zA-Z_:][-a-zA-Z0-9_:.]*)\s*=\s*("([^"]*)"|'([^']*)')/g;
  let m;
  while ((m = re.exec(src)) !== null) attrs[m[1]] = m[3] ?? m[4];
  if (src.replace(re, '').trim() !== '') fail(`${where}: cannot read the attributes '${src.trim()}'`);
  return attrs;
}

function number(attrs, name, where, fallback) {
  if (attrs[name] === undefined) {
    if (fallback !== undefined) return fallback;
    fail(`${where}: <text> needs ${name}`);
  }
  const v = Number(attrs[name].replace(/px$/, ''));
  if (!Number.isFinite(v)) fail(`${where}: ${name}="${attrs[name]}" is not a number`);
  return v;
}

let svg;
try {
  svg = fs.readFileSync(inFile, 'utf8');
} catch (e) {
  fail(`cannot read ${inFile}: ${e.message}`);
}

let count = 0;
const out = svg.replace(/<text\b([^>]*)>([\s\S]*?)<\/text>/g, (whole, attrSrc, body, offset) => {
  const line = svg.slice(0, offset).split('\n').length;
  const where = `${inFile}:${line}`;
  if (/</.test(body)) fail(`${where}: <text> may hold plain text only (no <tspan> or other elements)`);
  const attrs = parseAttrs(attrSrc, where);
  for (const k of Object.keys(attrs)) {
    if (!PASSED.has(k) && !LAYOUT.has(k)) fail(`${where}: <text> attribute '${k}' is not supported here`);
  }
  const family = attrs['font-family'] ?? 'Nunito Sans';
  if (family.replace(/['"]/g, '').trim() !== 'Nunito Sans') fail(`${where}: only Nunito Sans is available, not ${family}`);
  const weightName = attrs['font-weight'] ?? '400';
  const weight = { bold: 700, '700': 700, normal: 400, '400': 400 }[weightName];
  if (!weight) fail(`${where}: font-weight must be 400 or 700, not ${weightName}`);

  const f = font(weight);
  const size = number(attrs, 'font-size', where);
  const spacing = number(attrs, 'letter-spacing', where, 0);
  let x = number(attrs, 'x', where);
  const y = number(attrs, 'y', where);
  const text = decodeEntities(body.trim(), where);
  if (text === '') fail(`${where}: empty <text>`);

  const glyphs = f.stringToGlyphs(text);
  for (const g of glyphs) {
    if (g.index === 0) fail(`${where}: Nunito Sans has no glyph for a character in '${text}'`);
  }
  // Kerning from the font, plus any letter-spacing, laid out by hand so the
  // anchor can be computed from the same advances that are drawn.
  const scale = size / f.unitsPerEm;
  const advances = glyphs.map((g, i) => {
    let a = g.advanceWidth * scale;
    if (i + 1 < glyphs.length) a += f.getKerningValue(g, glyphs[i + 1]) * scale + spacing;
    return a;
  });
  const width = advances.reduce((s, a) => s + a, 0);
  const anchor = attrs['text-anchor'] ?? 'start';
  if (anchor === 'middle') x -= width / 2;
  else if (anchor === 'end') x -= width;
  else if (anchor !== 'start') fail(`${where}: text-anchor '${anchor}' is not supported`);

  let d = '';
  glyphs.forEach((g, i) => {
    d += g.getPath(x, y, size).toPathData(2);
    x += advances[i];
  });
  const kept = Object.entries(attrs)
    .filter(([k]) => PASSED.has(k))
    .map(([k, v]) => ` ${k}="${v}"`)
    .join('');
  count++;
  return `<path${kept} d="${d}"/>`;
});

if (/<text\b/.test(out)) fail(`${inFile}: a <text> element was left unconverted (is it self-closing or unterminated?)`);
try {
  fs.writeFileSync(outFile, out);
} catch (e) {
  fail(`cannot write ${outFile}: ${e.message}`);
}
if (count > 0) process.stdout.write(`${path.basename(inFile)}: ${count} text run(s) outlined\n`);
