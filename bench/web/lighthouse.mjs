// Lighthouse's mobile audit (its default: a Moto G Power's screen, slow 4G, CPU slowed 4×,
// simulated) of the served build, brotli as a CDN serves it. Prints the performance and
// accessibility scores, the figures behind the first, and every audit that does not pass.
//   node bench/web/lighthouse.mjs [RUNS]     (after cmake --build --preset web; npm ci in bench/web)
import * as chromeLauncher from 'chrome-launcher';
import lighthouse from 'lighthouse';
import {startServer} from '../../scripts/serve-web.mjs';
import {distDir} from '../../tests/web/harness.mjs';

const runs = Number(process.argv[2] || 1);
const server = await startServer(distDir, {port: 0});
const url = `http://127.0.0.1:${server.address().port}/`;
const FIGURES = ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time', 'cumulative-layout-shift', 'speed-index', 'interactive'];

try {
  for (let i = 0; i < runs; ++i) {
    const chrome = await chromeLauncher.launch({chromePath: process.env.CHROMIUM || '/usr/bin/chromium',
                                                chromeFlags: ['--headless=new', '--no-sandbox']});
    try {
      const result = await lighthouse(url, {port: chrome.port, output: 'json', logLevel: 'error',
                                            onlyCategories: ['performance', 'accessibility', 'best-practices']});
      const lhr = result.lhr;
      const score = (c) => (lhr.categories[c].score === null ? 'n/a' : Math.round(100 * lhr.categories[c].score));
      console.log(`run ${i + 1}: performance ${score('performance')}, accessibility ${score('accessibility')}, ` +
                  `best practices ${score('best-practices')}`);
      console.log('  ' + FIGURES.map((id) => `${id} ${lhr.audits[id].displayValue || lhr.audits[id].score}`).join('; '));
      if (lhr.runWarnings.length) console.log('  warnings: ' + lhr.runWarnings.join(' | '));
      for (const [name, category] of Object.entries(lhr.categories)) {
        for (const ref of category.auditRefs) {
          const audit = lhr.audits[ref.id];
          if (audit.score === null || audit.score >= 0.9 || audit.scoreDisplayMode === 'informative' ||
              audit.scoreDisplayMode === 'notApplicable' || audit.scoreDisplayMode === 'manual') continue;
          console.log(`  not passed (${name}): ${ref.id} — ${audit.title}${audit.displayValue ? ` (${audit.displayValue})` : ''}`);
        }
      }
    } finally {
      await chrome.kill();
    }
  }
} finally {
  server.close();
}
