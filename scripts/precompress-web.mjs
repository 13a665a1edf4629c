// Writes FILE.br and FILE.gz beside every file of a built page that compresses, as a static host
// serves them (scripts/serve-web.mjs, or nginx's gzip_static and brotli_static). A file whose
// compressed copies are newer than it is skipped: brotli at its best takes seconds on the wasm.
//   node scripts/precompress-web.mjs DIST
import {readdirSync, readFileSync, statSync, writeFileSync} from 'node:fs';
import {extname, join} from 'node:path';
import {brotliCompressSync, constants, gzipSync} from 'node:zlib';

export const COMPRESSED = new Set(['.html', '.js', '.mjs', '.css', '.json', '.webmanifest', '.wasm', '.data', '.svg', '.txt']);
// The host's own settings, edited in place after a deploy: a compressed copy would serve the old ones.
export const HOST_EDITED = new Set(['config.json']);

function* walk(dir) {
  for (const entry of readdirSync(dir, {withFileTypes: true})) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) yield* walk(path);
    else if (COMPRESSED.has(extname(entry.name)) && !HOST_EDITED.has(entry.name)) yield path;
  }
}

const fresh = (copy, source) => {
  try {
    return statSync(copy).mtimeMs >= statSync(source).mtimeMs;
  } catch {
    return false;
  }
};

if (import.meta.url === `file://${process.argv[1]}`) {
  const dist = process.argv[2];
  if (!dist) {
    console.error('usage: precompress-web.mjs DIST');
    process.exit(2);
  }
  for (const path of walk(dist)) {
    if (fresh(`${path}.br`, path) && fresh(`${path}.gz`, path)) continue;
    const body = readFileSync(path);
    writeFileSync(`${path}.br`, brotliCompressSync(body, {params: {
      [constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
      [constants.BROTLI_PARAM_SIZE_HINT]: body.length,
      [constants.BROTLI_PARAM_MODE]: extname(path) === '.wasm' || extname(path) === '.data'
        ? constants.BROTLI_MODE_GENERIC : constants.BROTLI_MODE_TEXT,
    }}));
    writeFileSync(`${path}.gz`, gzipSync(body, {level: 9}));
  }
}
