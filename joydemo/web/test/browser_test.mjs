// node browser_test.mjs SCENARIO: joydemo's page in the system's headless Chromium,
// driven through playwright-core, with a gamepad that an init script stands in for
// (gamepad_stand_in.js). Scenarios: no_gamepad, gamepad, keyboard_stick.
//
// WEB_SITE names the built page's folder, WEB_PICTURES the README's pictures that the
// canvas must equal pixel for pixel, WEB_SHOTS where screenshots go. CHROMIUM names the
// browser, else `chromium` on PATH. Exit status 77 (skipped) without Chromium or
// playwright-core, with the reason on standard output.
import {spawnSync} from 'node:child_process';
import {existsSync, mkdirSync, readFileSync, writeFileSync} from 'node:fs';
import {createServer} from 'node:http';
import {dirname, extname, join, normalize} from 'node:path';
import {fileURLToPath} from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const SKIPPED = 77;

function skip(reason) {
  console.log(`skipped: ${reason}`);
  process.exit(SKIPPED);
}

function findChromium() {
  if (process.env.CHROMIUM) {
    return existsSync(process.env.CHROMIUM) ? process.env.CHROMIUM : null;
  }
  for (const name of ['chromium', 'chromium-browser']) {
    const found = spawnSync('sh', ['-c', `command -v ${name}`], {encoding: 'utf8'});
    if (found.status === 0 && found.stdout.trim()) {
      return found.stdout.trim();
    }
  }
  return null;
}

const scenarioName = process.argv[2];
const site = process.env.WEB_SITE;
const pictures = process.env.WEB_PICTURES;
const shots = process.env.WEB_SHOTS;
if (!site || !pictures || !shots) {
  console.error('usage: WEB_SITE=dir WEB_PICTURES=dir WEB_SHOTS=dir node browser_test.mjs SCENARIO');
  process.exit(2);
}
const chromiumPath = findChromium();
if (!chromiumPath) {
  skip(process.env.CHROMIUM ? `no Chromium: CHROMIUM=${process.env.CHROMIUM} names no file` :
    'no Chromium: no chromium on PATH (tools/setup installs Debian\'s)');
}
let chromium;
try {
  ({chromium} = await import(join(here, 'node_modules/playwright-core/index.mjs')));
} catch (error) {
  skip(`playwright-core is not installed in ${here} (tools/setup runs npm ci there): ${error.message}`);
}

// The built folder over loopback, as `python3 -m http.server` serves it.
const TYPES = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm'};
function serve() {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(site, path === '/' ? 'index.html' : path);
    if (!file.startsWith(site) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream'});
    response.end(readFileSync(file));
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// --- What the scenarios check, a line each.
let failures = 0;
let checks = 0;
function check(what, good, detail = '') {
  checks += 1;
  if (good) {
    console.log(`ok ${what}`);
  } else {
    failures += 1;
    console.log(`FAIL ${what}${detail ? `: ${detail}` : ''}`);
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits for `predicate(argument)` in the page; false after `ms`.
async function until(page, predicate, argument, ms = 10000) {
  try {
    await page.waitForFunction(predicate, argument, {timeout: ms, polling: 20});
    return true;
  } catch {
    return false;
  }
}

const rowBytes = (page, row) => page.evaluate((r) => joydemoPage.screen.rowBytes(r), row);
const cellAt = (page, row, column) =>
  page.evaluate(([r, c]) => {
    const index = (r - 1) * 80 + (c - 1);
    return {character: joydemoPage.screen.characters[index], colour: joydemoPage.screen.colours[index]};
  }, [row, column]);
// Where the figure stands: the one cell of its colour outside the help text's rows.
const figure = (page) =>
  page.evaluate(() => {
    const screen = joydemoPage.screen;
    for (let index = 4 * 80; index < 80 * 25; ++index) {
      if (screen.characters[index] !== 0x20) {
        return {row: Math.floor(index / 80) + 1, column: (index % 80) + 1,
                character: screen.characters[index], colour: screen.colours[index]};
      }
    }
    return null;
  });
const ended = (page) => page.evaluate(() => joydemoPage.run.endStatus);

// The canvas against a picture of docs/pictures, pixel for pixel: both decoded by the
// same browser, the picture from the bytes the picture tool wrote.
async function sameAsPicture(page, name) {
  const png = readFileSync(join(pictures, `${name}.png`)).toString('base64');
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = document.getElementById('screen');
    const drawn = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const scratch = document.createElement('canvas');
    scratch.width = image.width;
    scratch.height = image.height;
    const context = scratch.getContext('2d');
    context.drawImage(image, 0, 0);
    const expected = context.getImageData(0, 0, image.width, image.height).data;
    if (image.width !== canvas.width || image.height !== canvas.height) {
      return `the picture is ${image.width}x${image.height}, the canvas ${canvas.width}x${canvas.height}`;
    }
    let differing = 0, first = -1;
    for (let at = 0; at < drawn.length; at += 4) {
      if (drawn[at] !== expected[at] || drawn[at + 1] !== expected[at + 1] ||
          drawn[at + 2] !== expected[at + 2] || drawn[at + 3] !== expected[at + 3]) {
        differing += 1;
        if (first < 0) first = at / 4;
      }
    }
    return differing === 0 ? '' :
      `${differing} pixels differ, the first at x ${first % canvas.width}, y ${Math.floor(first / canvas.width)}`;
  }, png);
}

async function shoot(page, name) {
  mkdirSync(shots, {recursive: true});
  await page.locator('#frame').screenshot({path: join(shots, `${name}.png`)});
}

// --- The gamepad, as the test moves it.
const pad = {
  set: (page, state) => page.evaluate((s) => window.testPad.set(s), state),
  unplug: (page) => page.evaluate(() => window.testPad.unplug()),
  plug: (page) => page.evaluate(() => window.testPad.plug()),
};

// Holds a button long enough for the 18.2 Hz button poll to see it, then lets it go.
async function padPress(page, buttons, axes = {}) {
  await pad.set(page, {...axes, ...buttons});
  await sleep(150);
  await pad.set(page, {a: false, b: false});
  await sleep(150);
}

async function keyPress(page, key, ms = 150) {
  await page.keyboard.down(key);
  await sleep(ms);
  await page.keyboard.up(key);
  await sleep(100);
}

const UPPER_LEFT_PROMPT = 'Bewege den Joystick in die obere linke';
const LOWER_RIGHT_PROMPT = 'Bewege den Joystick in die untere rechte';
const rowHas = (r, text) => joydemoPage.screen.rowBytes(r[0]).startsWith(r[1]);

const scenarios = {
  async no_gamepad(page) {
    const shown = await until(page, () =>
      document.getElementById('stream').textContent ===
      'Kein Joystick am Computer angeschlossen!\nBeliebige Taste dr\u00fccken...\n');
    check('without a gamepad the program\'s own two lines are on the page', shown,
          await page.evaluate(() => JSON.stringify(document.getElementById('stream').textContent)));
    check('the page says how to go on without a gamepad',
          (await page.textContent('#note')).includes('index.html?keys'));
    check('the screen is not shown', !(await page.isVisible('#screen')));
    await page.keyboard.press('x');
    check('a key ends the program, status 0',
          await until(page, () => joydemoPage.run.endStatus === 0), String(await ended(page)));
    check('the page offers a new run', (await page.textContent('#note')).includes('starts it again'));

    // The program shows no blinking cell; the page's blink is seen on a cell drawn here.
    const blink = await page.evaluate(async () => {
      const screen = joydemoPage.screen;
      const timerBefore = screen.blinkTimer;
      const lit = () => {
        const pixels = screen.context.getImageData(0, 0, 8, 16).data;
        return pixels.some((value, at) => at % 4 === 0 && value === 0xFF);
      };
      screen.draw(new Uint8Array([0, 0, 0xDB, 0x8F]), 0);
      const phases = [];
      for (let look = 0; look < 8; ++look) {
        phases.push(lit());
        await new Promise((resolve) => setTimeout(resolve, 60));
      }
      screen.draw(new Uint8Array([0, 0, 0xDB, 0x0F]), 0);
      return {timerBefore, phases, timerAfter: screen.blinkTimer, litAfter: lit()};
    });
    check('a blinking cell shows its glyph and its background by turns, with a timer only ' +
          'while it is there', blink.timerBefore === null && blink.phases.includes(true) &&
          blink.phases.includes(false) && blink.timerAfter === null && blink.litAfter,
          JSON.stringify(blink));

    // The pad that a press shows: as it is let go, the next run starts with it.
    await pad.set(page, {a: true});
    await pad.plug(page);
    await sleep(200);
    check('a pad\'s press does not start the run before it is let go',
          (await page.evaluate(() => joydemoPage.runs)) === 1);
    await pad.set(page, {a: false});
    check('let go, a new run calibrates with the pad',
          await until(page, rowHas, [6, UPPER_LEFT_PROMPT]), await rowBytes(page, 6));
  },

  async gamepad(page) {
    check('the calibration asks for the upper left corner',
          await until(page, rowHas, [6, UPPER_LEFT_PROMPT]), await rowBytes(page, 6));
    await padPress(page, {a: true}, {x: -1, y: -1});
    check('fire 1 confirms it, and the lower right corner is asked for',
          await until(page, rowHas, [11, LOWER_RIGHT_PROMPT]), await rowBytes(page, 11));
    await padPress(page, {a: true}, {x: 1, y: 1});
    await pad.set(page, {x: 0, y: 0});
    check('the calibration is done',
          await until(page, rowHas, [17, 'Kalibrierung beendet.']), await rowBytes(page, 17));
    await sleep(200);
    const calibration = await sameAsPicture(page, 'calibration');
    check('the canvas is the calibration picture, pixel for pixel', calibration === '', calibration);
    await shoot(page, 'calibration');

    await padPress(page, {b: true});
    check('fire 2 leads to the help screen',
          await until(page, rowHas, [1, 'Joystickschalter']), await rowBytes(page, 1));
    await sleep(200);
    const help = await sameAsPicture(page, 'help_screen');
    check('the canvas is the help screen picture, pixel for pixel', help === '', help);
    await shoot(page, 'help_screen');
    check('the border is brown', (await page.evaluate(() =>
      getComputedStyle(document.getElementById('frame')).backgroundColor)) === 'rgb(170, 85, 0)');

    // A push to the right: one cell a pass, each pass drawing the two cells it changed.
    const before = await page.evaluate(() => ({...joydemoPage.screen.stats}));
    await pad.set(page, {x: 1});
    const moved = await until(page, () =>
      joydemoPage.screen.rowBytes(10).indexOf('@') >= 25);
    await pad.set(page, {x: 0});
    await sleep(200);
    const after = await page.evaluate(() => ({...joydemoPage.screen.stats}));
    const stood = await figure(page);
    check('a push to the right moves the figure along row 10', moved && stood.row === 10 &&
          stood.column > 25, JSON.stringify(stood));
    const moves = stood.column - 20;
    check('each move puts only the two cells it changed on the canvas',
          after.cells - before.cells === 2 * (after.draws - before.draws) &&
          after.draws - before.draws === moves,
          `${after.draws - before.draws} draws of ${after.cells - before.cells} cells for ${moves} moves`);
    await sleep(300);
    check('the centred stick leaves the figure where it is',
          JSON.stringify(await figure(page)) === JSON.stringify(stood));
    await pad.set(page, {y: -1});
    check('a push upwards moves it up', await until(page, (c) =>
      [6, 7, 8].some((r) => joydemoPage.screen.rowBytes(r)[c - 1] === '@'), stood.column));
    await pad.set(page, {y: 0});
    await sleep(200);
    const resting = await figure(page);

    // Each pass that finds a button down takes the next colour or character.
    await padPress(page, {a: true});
    const coloured = await figure(page);
    check('fire 1 changes the figure\'s colour, not its character',
          coloured.colour !== resting.colour && coloured.character === resting.character &&
          coloured.row === resting.row && coloured.column === resting.column, JSON.stringify(coloured));
    await padPress(page, {b: true});
    const changed = await figure(page);
    check('fire 2 changes its character, not its colour',
          changed.character !== coloured.character && changed.colour === coloured.colour,
          JSON.stringify(changed));

    // Unplugged while pushed: the buttons read up, the axes keep their last values, so
    // the figure goes on to the edge; the same pad plugged in again is the stick again.
    await pad.set(page, {x: 1});
    await until(page, (c) => joydemoPage.screen.characters[(c.row - 1) * 80 + c.column] ===
                             c.character, changed);
    await pad.unplug(page);
    check('unplugged, its axes hold: the figure goes on to the right edge',
          await until(page, (c) => joydemoPage.screen.characters[(c.row - 1) * 80 + 79] ===
                                   c.character, changed),
          JSON.stringify(await figure(page)));
    const edge = await figure(page);
    await pad.set(page, {x: 0, a: true});
    await sleep(300);
    check('unplugged, its buttons read up', (await figure(page)).colour === edge.colour);
    await pad.set(page, {a: false});
    await pad.plug(page);
    await pad.set(page, {x: -1});
    check('plugged in again, it moves the figure', await until(page, (c) => {
      const column = joydemoPage.screen.rowBytes(c.row).indexOf(String.fromCharCode(c.character));
      return column >= 0 && column < 75;
    }, edge));
    await pad.set(page, {x: 0});
    check('the page names the pad', (await page.textContent('#note')).includes('Test Pad'));

    await padPress(page, {a: true, b: true});
    check('both buttons together end the program, status 0',
          await until(page, () => joydemoPage.run.endStatus === 0), String(await ended(page)));
    check('the screen is put away at the end', !(await page.isVisible('#screen')));
    await sleep(300);
    check('the buttons that ended it, let go, start no new run',
          (await page.evaluate(() => joydemoPage.runs)) === 1);
    await padPress(page, {a: true});
    check('a press after that starts the next run',
          await until(page, rowHas, [6, UPPER_LEFT_PROMPT]), await rowBytes(page, 6));
  },

  async keyboard_stick(page) {
    check('with ?keys the page says the keyboard is the stick',
          (await page.textContent('#note')).includes('the keyboard is the stick'));
    check('the calibration asks for the upper left corner',
          await until(page, rowHas, [6, UPPER_LEFT_PROMPT]), await rowBytes(page, 6));
    const corner = async (key, fire) => {
      await page.keyboard.down(key);
      await keyPress(page, fire);
      await page.keyboard.up(key);
    };
    // The same corner twice is no calibration: a tone, and the program asks again.
    await corner('Home', ' ');
    await until(page, rowHas, [11, LOWER_RIGHT_PROMPT]);
    await corner('Home', ' ');
    check('a calibration without a span is refused with the error screen',
          await until(page, rowHas, [1, 'Fehler!']), await rowBytes(page, 1));
    check('and the tone, 800 Hz for 250 ms', JSON.stringify(await page.evaluate(() =>
      joydemoPage.tones)) === '[{"frequency":800,"milliseconds":250}]');
    check('then the upper left corner is asked for again',
          await until(page, rowHas, [6, UPPER_LEFT_PROMPT]), await rowBytes(page, 6));
    await corner('Home', ' ');
    check('Home with Space confirms it',
          await until(page, rowHas, [11, LOWER_RIGHT_PROMPT]), await rowBytes(page, 11));
    await corner('PageDown', 'j');
    check('Page Down with J confirms the lower right',
          await until(page, rowHas, [17, 'Kalibrierung beendet.']), await rowBytes(page, 17));
    await keyPress(page, 'Enter');
    check('Enter is fire 2 and leads to the help screen',
          await until(page, rowHas, [1, 'Joystickschalter']), await rowBytes(page, 1));

    await page.keyboard.down('Shift');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.up('Shift');
    await sleep(300);
    let stood = await figure(page);
    check('Shift+Right moves the figure by one cell', stood.row === 10 && stood.column === 21,
          JSON.stringify(stood));
    await page.keyboard.down('ArrowDown');
    await until(page, () => joydemoPage.screen.characters[14 * 80 + 20] === 0x40);
    await page.keyboard.up('ArrowDown');
    await sleep(200);
    stood = await figure(page);
    check('a held arrow pushes until it is let go', stood.row >= 15 && stood.column === 21,
          JSON.stringify(stood));
    await sleep(300);
    check('let go, the stick is back in the middle',
          JSON.stringify(await figure(page)) === JSON.stringify(stood));

    // While nothing is output a first Ctrl+C waits; a second one ends the program at once.
    await page.keyboard.press('Control+c');
    await sleep(300);
    check('one Ctrl+C while the figure stands waits for the next output',
          (await ended(page)) === null);
    await page.keyboard.press('Control+c');
    check('a second one ends the program, status 130',
          await until(page, () => joydemoPage.run.endStatus === 130), String(await ended(page)));
  },
};

// --- The run.
const scenario = scenarios[scenarioName];
if (!scenario) {
  console.error(`no scenario ${scenarioName}: ${Object.keys(scenarios).join(', ')}`);
  process.exit(2);
}
if (!existsSync(join(site, 'joydemo.js'))) {
  console.error(`${site}/joydemo.js is missing: build the preset web first`);
  process.exit(1);
}

const server = await serve();
const origin = `http://127.0.0.1:${server.address().port}`;
// The machine may have no network: nothing but the page's own address is asked for.
const browser = await chromium.launch({
  executablePath: chromiumPath,
  headless: true,
  chromiumSandbox: process.getuid?.() !== 0,
  args: ['--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--no-first-run', '--disable-quic'],
});
const foreign = [];
const errors = [];
try {
  const context = await browser.newContext({viewport: {width: 1400, height: 900}});
  await context.addInitScript({path: join(here, 'gamepad_stand_in.js')});
  if (scenarioName === 'gamepad') {
    await context.addInitScript(() => window.testPad.plug());
  }
  await context.route('**/*', (route) =>
    route.request().url().startsWith(origin) ? route.continue() :
      (foreign.push(route.request().url()), route.abort()));
  const page = await context.newPage();
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  const query = {no_gamepad: '', gamepad: '?sample_us=20000', keyboard_stick: '?keys&sample_us=20000'};
  await page.goto(`${origin}/index.html${query[scenarioName]}`);
  await scenario(page);
  check('the page asked for nothing but its own files', foreign.length === 0, foreign.join(' '));
  check('the page reported no error', errors.length === 0, errors.join(' | '));
} finally {
  await browser.close();
  server.close();
}
console.log(`${checks - failures} passed, ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
