// The atlas decoded by the browser (createImageBitmap, off the main thread) against the page's
// own loader (SDL_image's decoder and the premultiply, in wasm, inside one frame of the start-up),
// on the phone profile with the CPU slowed 4×. Prints medians; judges nothing.
//   node bench/web/imagebitmap.mjs [ROUNDS]   (after cmake --build --preset web; npm ci in tests/web)
import {chromium} from '../../tests/web/node_modules/playwright-core/index.mjs';
import {startServer} from '../../scripts/serve-web.mjs';
import {PHONE, distDir} from '../../tests/web/harness.mjs';

const rounds = Number(process.argv[2] || 5);
const server = await startServer(distDir, {port: 0});
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch({executablePath: '/usr/bin/chromium', args: ['--no-sandbox']});
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const figures = {wasmFrame: [], bitmap: [], pixels: []};

for (let i = 0; i < rounds; ++i) {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', {rate: 4});
  await page.goto(base);
  await page.waitForFunction(() => window.tallowbrine && window.tallowbrine.state === 'running' &&
                             window.tallowbrine.dump().scene === 'TutorialScene', null, {timeout: 60000});
  // The longest frame of the start-up is the one that decodes the atlas.
  figures.wasmFrame.push(await page.evaluate(() => Math.max(...window.tallowbrine.frameCosts(0).map((f) => f.ms))));
  const browserDecode = await page.evaluate(async () => {
    const blob = new Blob([FS.readFile('/assets/pListFiles/game-assets-1.png')], {type: 'image/png'});
    const t0 = performance.now();
    const bitmap = await createImageBitmap(blob, {premultiplyAlpha: 'premultiply', colorSpaceConversion: 'none'});
    const decoded = performance.now();
    // What the loader would need besides: the pixels themselves (visible boxes are cut from them).
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = canvas.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    g.getImageData(0, 0, bitmap.width, bitmap.height);
    return {bitmap: decoded - t0, pixels: performance.now() - decoded};
  });
  figures.bitmap.push(browserDecode.bitmap);
  figures.pixels.push(browserDecode.pixels);
  await context.close();
}
console.log(`atlas, CPU 4×, ${rounds} rounds (median): the page's loader's frame ${median(figures.wasmFrame).toFixed(0)} ms ` +
            `(${figures.wasmFrame.map((x) => x.toFixed(0)).join(', ')}); createImageBitmap ${median(figures.bitmap).toFixed(0)} ms to resolve ` +
            `(${figures.bitmap.map((x) => x.toFixed(0)).join(', ')}), then reading its pixels back on the main thread ` +
            `${median(figures.pixels).toFixed(0)} ms (${figures.pixels.map((x) => x.toFixed(0)).join(', ')})`);
await browser.close();
server.close();
