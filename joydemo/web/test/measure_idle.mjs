// node measure_idle.mjs [SECONDS]: what joydemo's page costs the browser while nothing
// changes, beside an empty page, from Chromium's own counters (the DevTools protocol's
// Performance.getMetrics: TaskDuration, the main thread's busy time, and ScriptDuration,
// the part of it in scripts), over SECONDS (default 10) each; then what one move of the
// figure draws. A measurement to read, not a test: it asserts nothing.
//
// WEB_SITE names the built page's folder; CHROMIUM the browser, else `chromium` on PATH.
import {spawnSync} from 'node:child_process';
import {existsSync, readFileSync} from 'node:fs';
import {createServer} from 'node:http';
import {dirname, extname, join, normalize} from 'node:path';
import {fileURLToPath} from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const {chromium} = await import(join(here, 'node_modules/playwright-core/index.mjs'));
const site = process.env.WEB_SITE;
const seconds = Number(process.argv[2] ?? 10);
const chromiumPath = process.env.CHROMIUM ??
  spawnSync('sh', ['-c', 'command -v chromium'], {encoding: 'utf8'}).stdout.trim();

const TYPES = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm'};
const server = createServer((request, response) => {
  const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
  if (path === '/empty.html') {
    response.writeHead(200, {'Content-Type': 'text/html'}).end('<!DOCTYPE html><title>empty</title>');
    return;
  }
  const file = join(site, path);
  if (!file.startsWith(site) || !existsSync(file)) {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, {'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream'});
  response.end(readFileSync(file));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await chromium.launch({
  executablePath: chromiumPath, headless: true, chromiumSandbox: process.getuid?.() !== 0,
  args: ['--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--no-first-run', '--disable-quic'],
});
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function metrics(session) {
  const {metrics: list} = await session.send('Performance.getMetrics');
  return Object.fromEntries(list.map(({name, value}) => [name, value]));
}

// Opens `address` and brings it where `prepare` leaves it, then reads the counters over
// the quiet time.
async function idle(label, address, prepare = async () => {}, withPad = false) {
  const context = await browser.newContext();
  await context.addInitScript({path: join(here, 'gamepad_stand_in.js')});
  if (withPad) {
    await context.addInitScript(() => window.testPad.plug());
  }
  const page = await context.newPage();
  await page.goto(`${origin}${address}`);
  await prepare(page);
  await sleep(1000);
  const session = await context.newCDPSession(page);
  await session.send('Performance.enable');
  const draws = () => page.evaluate(() => window.joydemoPage?.screen.stats.draws ?? 0);
  const before = await metrics(session);
  const drawsBefore = await draws();
  await sleep(seconds * 1000);
  const after = await metrics(session);
  const drawn = (await draws()) - drawsBefore;
  const ms = (name) => ((after[name] - before[name]) * 1000).toFixed(1);
  console.log(`${label.padEnd(44)} task ${ms('TaskDuration').padStart(7)} ms  script ` +
              `${ms('ScriptDuration').padStart(7)} ms  draws ${drawn}`);
  return {page, context};
}

const press = async (page, change) => {
  await page.evaluate((c) => window.testPad.set(c), change);
  await sleep(150);
  await page.evaluate(() => window.testPad.set({a: false, b: false}));
  await sleep(150);
};
const onScreen = (page, row, text) => page.waitForFunction(
  ([r, t]) => window.joydemoPage.screen.rowBytes(r).startsWith(t), [row, text]);

async function toHelpScreen(page) {
  await onScreen(page, 6, 'Bewege');
  await press(page, {x: -1, y: -1, a: true});
  await press(page, {x: 1, y: 1, a: true});
  await page.evaluate(() => window.testPad.set({x: 0, y: 0}));
  await onScreen(page, 17, 'Kalibrierung');
  await press(page, {b: true});
  await onScreen(page, 1, 'Joystickschalter');
}

console.log(`The main thread's busy time over ${seconds} s of nothing changing:`);
await idle('an empty page', '/empty.html');
await idle('joydemo, no gamepad, waiting for a key', '/index.html');
await idle('joydemo, calibration, gamepad still', '/index.html', (page) => onScreen(page, 6, 'Bewege'),
           true);
const {page} = await idle('joydemo, figure standing, gamepad still', '/index.html', toHelpScreen, true);
await idle('joydemo, figure standing, keyboard stick', '/index.html?keys', async (keys) => {
  await onScreen(keys, 6, 'Bewege');
  for (const [corner, fire] of [['Home', ' '], ['PageDown', ' ']]) {
    await keys.keyboard.down(corner);
    await keys.keyboard.down(fire);
    await sleep(150);
    await keys.keyboard.up(fire);
    await keys.keyboard.up(corner);
    await sleep(150);
  }
  await onScreen(keys, 17, 'Kalibrierung');
  await keys.keyboard.down('Enter');
  await sleep(150);
  await keys.keyboard.up('Enter');
  await onScreen(keys, 1, 'Joystickschalter');
});

// One push to the right edge at the default pace: what each move put on the canvas.
const before = await page.evaluate(() => ({...window.joydemoPage.screen.stats}));
await page.evaluate(() => window.testPad.set({x: 1}));
await page.waitForFunction(() => window.joydemoPage.screen.rowBytes(10)[79] === '@');
const after = await page.evaluate(() => ({...window.joydemoPage.screen.stats}));
const draws = after.draws - before.draws;
console.log(`A push from column 20 to 80: ${draws} draws of ${after.cells - before.cells} cells ` +
            `(${((after.cells - before.cells) / draws).toFixed(2)} a draw)`);
await browser.close();
server.close();
