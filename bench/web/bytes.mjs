// What a first visit moves: every file of a built page raw, gzip and brotli; the wasm by section
// and, given the symbol map of the same link, its code summed by library; the asset pack by file.
// Prints figures; judges nothing. The commands that make the inputs are in bench/web/BYTES.md.
//   node bench/web/bytes.mjs DIST [SYMBOLS [ARCHIVE...]]
// SYMBOLS is emcc's --emit-symbol-map output ("index:name"); each ARCHIVE (.a) names the library
// its defined functions belong to. Functions no archive defines count as "system" (musl, libc++,
// emscripten's runtime). Per-library compressed figures are the library's share of the raw code
// times the code section's compressed size: a fair estimate, as the code compresses evenly.
import {execFileSync} from 'node:child_process';
import {readFileSync, readdirSync, statSync} from 'node:fs';
import {basename, join, relative} from 'node:path';
import {brotliCompressSync, constants, gzipSync} from 'node:zlib';

const [dist, symbolsFile, ...archives] = process.argv.slice(2);
if (!dist) {
  console.error('usage: node bench/web/bytes.mjs DIST [SYMBOLS [ARCHIVE...]]');
  process.exit(2);
}

const br = (b) => brotliCompressSync(b, {params: {[constants.BROTLI_PARAM_QUALITY]: 11,
  [constants.BROTLI_PARAM_SIZE_HINT]: b.length}}).length;
const gz = (b) => gzipSync(b, {level: 9}).length;
const kb = (n) => (n / 1000).toFixed(1);
const row = (cells) => console.log(`| ${cells.join(' | ')} |`);

function files(dir) {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? files(path) : [path];
  });
}

// --- every file ----------------------------------------------------------------------------------
console.log('## Files (KB)\n');
row(['file', 'raw', 'gzip', 'brotli']);
row(['---', '---:', '---:', '---:']);
const totals = [0, 0, 0];
for (const path of files(dist).filter((p) => !/\.(br|gz)$/.test(p)).sort()) {
  const b = readFileSync(path);
  const sizes = [b.length, gz(b), br(b)];
  sizes.forEach((s, i) => { totals[i] += s; });
  row([relative(dist, path), ...sizes.map(kb)]);
}
row(['**all**', ...totals.map(kb)]);

// --- wasm sections -------------------------------------------------------------------------------
const wasm = readFileSync(join(dist, 'tallowbrine.wasm'));
let at = 8;
const leb = () => {
  let result = 0, shift = 0, byte;
  do { byte = wasm[at++]; result += (byte & 0x7f) * 2 ** shift; shift += 7; } while (byte & 0x80);
  return result;
};
const SECTION_NAMES = ['custom', 'type', 'import', 'function', 'table', 'memory', 'global', 'export',
  'start', 'element', 'code', 'data', 'datacount', 'tag'];
const sections = [];
let imports = 0;
let bodies = [];
while (at < wasm.length) {
  const id = wasm[at++];
  const size = leb();
  const start = at;
  let name = SECTION_NAMES[id] || `#${id}`;
  if (id === 0) {
    const len = leb();
    name = `custom "${wasm.subarray(at, at + len).toString()}"`;
  }
  if (id === 2) {
    for (let n = leb(); n > 0; n--) {
      at += leb(); at += leb();  // module, field
      const kind = wasm[at++];
      if (kind === 0) { leb(); imports++; } else if (kind === 1) { at++; const f = leb(); leb(); if (f & 1) leb(); }
      else if (kind === 2) { const f = leb(); leb(); if (f & 1) leb(); } else if (kind === 3) { at += 2; }
      else if (kind === 4) { at++; leb(); }
    }
  }
  if (id === 10) {
    for (let n = leb(); n > 0; n--) { const len = leb(); bodies.push(len); at += len; }
  }
  sections.push({name, bytes: wasm.subarray(start, start + size)});
  at = start + size;
}
console.log('\n## Wasm sections (KB)\n');
row(['section', 'raw', 'gzip', 'brotli']);
row(['---', '---:', '---:', '---:']);
for (const s of sections.filter((s) => s.bytes.length > 1000)) {
  row([s.name, kb(s.bytes.length), kb(gz(s.bytes)), kb(br(s.bytes))]);
}

// --- code by library -----------------------------------------------------------------------------
if (symbolsFile) {
  const owner = new Map();  // mangled name -> library
  for (const archive of archives) {
    const library = basename(archive).replace(/^lib/, '').replace(/\.a$/, '');
    const out = execFileSync('llvm-nm', ['--defined-only', '--no-sort', '--demangle', archive],
                             {maxBuffer: 1 << 28, stdio: ['ignore', 'pipe', 'ignore']}).toString();
    for (const line of out.split('\n')) {
      const m = /^\S*\s+[TtWw]\s+(.+)$/.exec(line);
      if (m && !owner.has(m[1])) owner.set(m[1], library);
    }
  }
  const names = new Map();
  for (const line of readFileSync(symbolsFile, 'utf8').split('\n')) {
    const m = /^(\d+):(.*)$/.exec(line);
    // The map writes names demangled, with the characters a wasm name avoids as \XX.
    if (m) names.set(Number(m[1]), m[2].replace(/\\([0-9a-f]{2})/g, (_, h) => String.fromCharCode(parseInt(h, 16))));
  }
  const demangled = bodies.map((_, i) => names.get(i + imports) || '');
  // Header-only libraries land in the objects that use them: tell them apart by namespace.
  const byNamespace = [[/^(\w+::)*CLI::/, 'CLI11'], [/^(\w+::)*rapidjson::/, 'RapidJSON']];
  const sums = new Map();
  bodies.forEach((len, i) => {
    const d = demangled[i] || '';
    const library = byNamespace.find(([re]) => re.test(d))?.[1] || owner.get(d) || 'system';
    sums.set(library, (sums.get(library) || 0) + len);
  });
  const code = sections.find((s) => s.name === 'code').bytes;
  const rawCode = code.length, brCode = br(code), gzCode = gz(code);
  console.log('\n## Wasm code by library (KB; compressed figures are shares of the code section)\n');
  row(['library', 'raw', 'gzip', 'brotli']);
  row(['---', '---:', '---:', '---:']);
  for (const [library, len] of [...sums].sort((a, b) => b[1] - a[1])) {
    row([library, kb(len), kb(len / rawCode * gzCode), kb(len / rawCode * brCode)]);
  }
}

// --- asset pack ----------------------------------------------------------------------------------
const js = readFileSync(join(dist, 'tallowbrine.js'), 'utf8');
const meta = /loadPackage\((\{"files":.*?\})\)/s.exec(js);
if (meta) {
  const pack = readFileSync(join(dist, 'tallowbrine.data'));
  const entries = JSON.parse(meta[1]).files;
  console.log('\n## Asset pack by file (KB)\n');
  row(['file', 'raw', 'brotli alone']);
  row(['---', '---:', '---:']);
  const groups = new Map();
  for (const f of entries) {
    const b = pack.subarray(f.start, f.end);
    row([f.filename, kb(b.length), kb(br(b))]);
    const group = f.filename.split('/').slice(0, 3).join('/');
    const g = groups.get(group) || [0, 0];
    groups.set(group, [g[0] + b.length, g[1] + br(b)]);
  }
  console.log('\n## Asset pack by folder (KB)\n');
  row(['folder', 'raw', 'brotli alone']);
  row(['---', '---:', '---:']);
  for (const [group, [raw, b]] of groups) row([group, kb(raw), kb(b)]);
  row(['**pack**', kb(pack.length), kb(br(pack))]);
}
