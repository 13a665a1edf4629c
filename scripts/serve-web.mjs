// Serves a built page folder over HTTP with the MIME types a page needs, and the build's
// precompressed FILE.br or FILE.gz where the browser takes them, as a static host or a CDN would.
// Listens on 127.0.0.1 unless told otherwise.
//   node scripts/serve-web.mjs DIR [--host H] [--port P] [--max-age SECONDS]
import {createServer} from 'node:http';
import {readFile, stat} from 'node:fs/promises';
import {extname, join, normalize, resolve, sep} from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.ico': 'image/x-icon',
  '.svg': 'image/svg+xml',
};
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];

// `maxAge` lets the browser's HTTP cache use its copy unasked for that long, as many hosts do; by
// default every use is revalidated (a 304 when unchanged).
export function startServer(root, {host = '127.0.0.1', port = 8000, maxAge = 0} = {}) {
  const base = resolve(root);
  // What went out, for the page's transfer budget: bytes on the wire and each request.
  const stats = {bytes: 0, requests: []};
  const server = createServer(async (req, res) => {
    res.on('finish', () => {
      const sent = res.sentBytes || 0;
      stats.bytes += sent;
      stats.requests.push({url: req.url, status: res.statusCode, bytes: sent});
    });
    try {
      const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
      let file = normalize(join(base, path));
      // Nothing outside the folder, whatever the request's dots and slashes say.
      if (file !== base && !file.startsWith(base + sep)) {
        res.writeHead(403).end();
        return;
      }
      if ((await stat(file).catch(() => null))?.isDirectory()) file = join(file, 'index.html');
      const ext = extname(file);
      const accepted = req.headers['accept-encoding'] || '';
      let served = file;
      let encoding = null;
      for (const [name, suffix] of ENCODINGS) {
        if (!new RegExp(`\\b${name}\\b`).test(accepted)) continue;
        if ((await stat(file + suffix).catch(() => null))?.isFile()) {
          served = file + suffix;
          encoding = name;
          break;
        }
      }
      const info = await stat(served);
      const etag = `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}${encoding ? `-${encoding}` : ''}"`;
      const headers = {'Content-Type': TYPES[ext] || 'application/octet-stream', ETag: etag, Vary: 'Accept-Encoding',
                       'Cache-Control': maxAge > 0 ? `max-age=${maxAge}` : 'no-cache'};
      if (encoding) headers['Content-Encoding'] = encoding;
      if (req.headers['if-none-match'] === etag) {
        res.writeHead(304, headers).end();
        return;
      }
      const out = await readFile(served);
      headers['Content-Length'] = out.length;
      res.sentBytes = req.method === 'HEAD' ? 0 : out.length;
      res.writeHead(200, headers);
      res.end(req.method === 'HEAD' ? undefined : out);
    } catch (e) {
      res.writeHead(e.code === 'ENOENT' ? 404 : 500, {'Content-Type': 'text/plain'}).end(e.code === 'ENOENT' ? 'not found' : 'error');
    }
  });
  server.stats = stats;
  return new Promise((resolveStart, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolveStart(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const args = process.argv.slice(2);
  let host = '127.0.0.1';
  let port = 8000;
  let maxAge = 0;
  let root = null;
  for (let i = 0; i < args.length; ++i) {
    if (args[i] === '--host') host = args[++i];
    else if (args[i] === '--port') port = Number(args[++i]);
    else if (args[i] === '--max-age') maxAge = Number(args[++i]);
    else root = args[i];
  }
  if (!root || !host || !Number.isInteger(port) || port < 0 || port > 65535 || !Number.isInteger(maxAge) || maxAge < 0) {
    console.error('usage: serve-web.mjs DIR [--host H] [--port P] [--max-age SECONDS]');
    process.exit(2);
  }
  const server = await startServer(root, {host, port, maxAge});
  const shown = host === '0.0.0.0' ? '<this machine\'s address>' : host;
  console.log(`Tallowbrine: http://${shown}:${server.address().port}/`);
}
