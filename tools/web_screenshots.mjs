// The page manifest's screenshots, from the program's own captures in docs/pictures (made by
// tools/readme_pictures.sh): the narrow one is a capture as it stands, the wide one three of them
// side by side on the cream, composed by Chromium. Needs `npm ci` in tests/web; then optipng.
//   node tools/web_screenshots.mjs
import {copyFileSync, mkdirSync, readFileSync} from 'node:fs';
import {dirname, join} from 'node:path';
import {fileURLToPath} from 'node:url';
import {chromium} from '../tests/web/node_modules/playwright-core/index.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const out = join(root, 'app/web/page/screenshots');
mkdirSync(out, {recursive: true});
copyFileSync(join(root, 'docs/pictures/game.png'), join(out, 'narrow.png'));
const pictures = ['home', 'game', 'clear'].map((n) => readFileSync(join(root, `docs/pictures/${n}.png`)).toString('base64'));
const browser = await chromium.launch({executablePath: '/usr/bin/chromium', args: ['--no-sandbox']});
const page = await browser.newPage({viewport: {width: 1920, height: 1080}, deviceScaleFactor: 1});
await page.setContent('<body style="margin:0;background:#f0e4ca;display:flex;gap:40px;justify-content:center;align-items:center;height:1080px">' +
  pictures.map((p) => `<img src="data:image/png;base64,${p}" style="height:1000px">`).join('') + '</body>');
await page.waitForLoadState();
await page.screenshot({path: join(out, 'wide.png')});
await browser.close();
