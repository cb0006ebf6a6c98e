// joydemo's page: what the program's devices find in a browser (joydemo/web/page_devices.h
// asks for it through Module.page). The screen is drawn on the canvas by the cells that
// changed; keys, the gamepad and the sound come from the page's events and the Gamepad
// API. Nothing here runs while the program waits and nothing changes, but the look at a
// gamepad, which has no events for its axes and buttons.
'use strict';

const COLUMNS = 80;
const ROWS = 25;
const GLYPH_WIDTH = 8;
const GLYPH_HEIGHT = 16;
const SCREEN_WIDTH = COLUMNS * GLYPH_WIDTH;
const SCREEN_HEIGHT = ROWS * GLYPH_HEIGHT;
// The overscan border around the cells, in the canvas's pixels, on every side.
const BORDER = 8;

// The VGA's 16 text colours in the PC's order, as tools/pictures draws them.
const PALETTE = [
  [0x00, 0x00, 0x00], [0x00, 0x00, 0xAA], [0x00, 0xAA, 0x00], [0x00, 0xAA, 0xAA],
  [0xAA, 0x00, 0x00], [0xAA, 0x00, 0xAA], [0xAA, 0x55, 0x00], [0xAA, 0xAA, 0xAA],
  [0x55, 0x55, 0x55], [0x55, 0x55, 0xFF], [0x55, 0xFF, 0x55], [0x55, 0xFF, 0xFF],
  [0xFF, 0x55, 0x55], [0xFF, 0x55, 0xFF], [0xFF, 0xFF, 0x55], [0xFF, 0xFF, 0xFF],
];
// The VGA shows a blinking cell's glyph for 16 frames at 70 Hz, then only its background
// for as long.
const BLINK_PHASE_MS = 16 * 1000 / 70;
// How often a gamepad is looked at while it seems to hold still: about a frame, so that
// a push shows no later than the screen could show it anyway.
const PAD_LOOK_MS = 16;

function cssColour(index) {
  const [red, green, blue] = PALETTE[index];
  return `rgb(${red}, ${green}, ${blue})`;
}

// The 80x25 cells on the canvas. Only the cells sent are drawn, into one image of the
// whole screen, and only the rectangle around them is put on the canvas.
class Screen {
  constructor(canvas, frame) {
    this.canvas = canvas;
    this.frame = frame;
    this.context = canvas.getContext('2d');
    this.image = this.context.createImageData(SCREEN_WIDTH, SCREEN_HEIGHT);
    this.characters = new Uint8Array(COLUMNS * ROWS).fill(0x20);
    this.colours = new Uint8Array(COLUMNS * ROWS).fill(0x07);
    this.font = new Uint8Array(256 * GLYPH_HEIGHT);
    this.blinking = new Set();
    this.blinkShown = true;
    this.blinkTimer = null;
    // What the tests and the measurements read: how often cells were put on the canvas,
    // and how many.
    this.stats = {draws: 0, cells: 0, lastCells: 0};
  }

  setFont(glyphs) {
    this.font.set(glyphs);
  }

  setBorder(border) {
    this.frame.style.background = cssColour(border & 0x0F);
  }

  // `cells`: four bytes a cell, its index (low byte first), character and colour.
  draw(cells, border) {
    this.setBorder(border);
    const count = cells.length / 4;
    if (count === 0) {
      return;
    }
    let left = COLUMNS, top = ROWS, right = -1, bottom = -1;
    for (let at = 0; at < cells.length; at += 4) {
      const index = cells[at] | (cells[at + 1] << 8);
      this.characters[index] = cells[at + 2];
      this.colours[index] = cells[at + 3];
      if (cells[at + 3] & 0x80) {
        this.blinking.add(index);
      } else {
        this.blinking.delete(index);
      }
      this.paint(index);
      const row = Math.floor(index / COLUMNS), column = index % COLUMNS;
      left = Math.min(left, column);
      right = Math.max(right, column);
      top = Math.min(top, row);
      bottom = Math.max(bottom, row);
    }
    this.put(left, top, right, bottom);
    this.stats.draws += 1;
    this.stats.cells += count;
    this.stats.lastCells = count;
    this.keepBlinking();
  }

  paint(index) {
    const colour = this.colours[index];
    const foreground = PALETTE[colour & 0x0F];
    const background = PALETTE[(colour >> 4) & 0x07];
    const glyphShown = !(colour & 0x80) || this.blinkShown;
    const glyph = this.characters[index] * GLYPH_HEIGHT;
    const x0 = (index % COLUMNS) * GLYPH_WIDTH;
    const y0 = Math.floor(index / COLUMNS) * GLYPH_HEIGHT;
    const pixels = this.image.data;
    for (let y = 0; y < GLYPH_HEIGHT; ++y) {
      const bits = glyphShown ? this.font[glyph + y] : 0;
      let at = ((y0 + y) * SCREEN_WIDTH + x0) * 4;
      for (let x = 0; x < GLYPH_WIDTH; ++x, at += 4) {
        const [red, green, blue] = (bits >> (7 - x)) & 1 ? foreground : background;
        pixels[at] = red;
        pixels[at + 1] = green;
        pixels[at + 2] = blue;
        pixels[at + 3] = 255;
      }
    }
  }

  put(left, top, right, bottom) {
    this.context.putImageData(this.image, 0, 0, left * GLYPH_WIDTH, top * GLYPH_HEIGHT,
                              (right - left + 1) * GLYPH_WIDTH,
                              (bottom - top + 1) * GLYPH_HEIGHT);
  }

  // A timer only while a blinking cell is on the screen.
  keepBlinking() {
    if (this.blinking.size !== 0 && this.blinkTimer === null) {
      this.blinkTimer = setInterval(() => this.blink(), BLINK_PHASE_MS);
    } else if (this.blinking.size === 0 && this.blinkTimer !== null) {
      clearInterval(this.blinkTimer);
      this.blinkTimer = null;
      this.blinkShown = true;
    }
  }

  blink() {
    this.blinkShown = !this.blinkShown;
    for (const index of this.blinking) {
      this.paint(index);
      const row = Math.floor(index / COLUMNS), column = index % COLUMNS;
      this.put(column, row, column, row);
    }
  }

  stop() {
    this.blinking.clear();
    this.keepBlinking();
  }

  // The row's characters as code page 437 bytes in a string, for the tests.
  rowBytes(row) {
    return String.fromCharCode(...this.characters.subarray((row - 1) * COLUMNS, row * COLUMNS));
  }
}

// joypad's keys (joypad/key_bindings.h), by the browser's names for them: what each does
// to the stick while it is held. y grows downwards, as joydemo's rows do.
const STICK_KEYS = new Map([
  ...['ArrowUp', 'w', 'W', '8'].map((key) => [key, {y: -1}]),
  ...['ArrowDown', 's', 'S', '2'].map((key) => [key, {y: 1}]),
  ...['ArrowLeft', 'a', 'A', '4'].map((key) => [key, {x: -1}]),
  ...['ArrowRight', 'd', 'D', '6'].map((key) => [key, {x: 1}]),
  // The corners, for calibrating, as on the numeric keypad.
  ...['Home', '7'].map((key) => [key, {x: -1, y: -1}]),
  ...['PageUp', '9'].map((key) => [key, {x: 1, y: -1}]),
  ...['End', '1'].map((key) => [key, {x: -1, y: 1}]),
  ...['PageDown', '3'].map((key) => [key, {x: 1, y: 1}]),
  ...[' ', 'j', 'J'].map((key) => [key, {fire1: true}]),
  ...['k', 'K', 'Enter'].map((key) => [key, {fire2: true}]),
  ...['b', 'B'].map((key) => [key, {fire1: true, fire2: true}]),
  ...['c', 'C', '5', 'Clear'].map((key) => [key, {centre: true}]),
]);
// Shift with a cursor key: one step of the stick that way, for moving the figure by one
// cell. The step pushes for every sample within STEP_MS of the first that saw it: a
// button poll just before a pass's axis sample must not take it from the pass, and the
// next pass's sample comes at least a sample's window later.
const STEP_MS = 0.5;
const STEP_KEYS = new Map([
  ['ArrowUp', {y: -1}], ['ArrowDown', {y: 1}], ['ArrowLeft', {x: -1}], ['ArrowRight', {x: 1}],
]);

// The keyboard as a stick: each key pushes while it is held, and is let go of by its own
// release (by the physical key, whatever Shift did to its name meanwhile).
class KeyStick {
  constructor() {
    this.held = new Map();
    this.step = null;
  }

  press(event) {
    const step = event.shiftKey ? STEP_KEYS.get(event.key) : undefined;
    if (step) {
      this.step = {pull: step, since: null};
      return true;
    }
    const pull = STICK_KEYS.get(event.key);
    if (!pull) {
      return false;
    }
    if (pull.centre) {
      this.held.clear();
    } else {
      this.held.set(event.code, pull);
    }
    return true;
  }

  release(event) {
    return this.held.delete(event.code);
  }

  releaseAll() {
    this.held.clear();
  }

  // Whether a step is under way, which changes the stick at a later sample.
  stepping() {
    return this.step !== null;
  }

  // Writes x, y (-1, 0 or 1) and the two buttons into `values`.
  sample(values) {
    let x = 0, y = 0, fire1 = false, fire2 = false;
    for (const pull of this.held.values()) {
      x = pull.x ?? x;
      y = pull.y ?? y;
      fire1 ||= !!pull.fire1;
      fire2 ||= !!pull.fire2;
    }
    const now = performance.now();
    if (this.step && this.step.since !== null && now - this.step.since >= STEP_MS) {
      this.step = null;
    }
    if (this.step) {
      this.step.since ??= now;
      x = this.step.pull.x ?? x;
      y = this.step.pull.y ?? y;
    }
    values[0] = x;
    values[1] = y;
    values[2] = fire1 ? 1 : 0;
    values[3] = fire2 ? 1 : 0;
  }
}

// The gamepads the program can use: two axes and a button at least.
function usablePads() {
  const pads = navigator.getGamepads ? Array.from(navigator.getGamepads()) : [];
  return pads.filter((pad) => pad && pad.connected !== false && pad.axes.length >= 2 &&
                              pad.buttons.length >= 1);
}

function pressed(button) {
  return !!button && (button.pressed || button.value > 0.5);
}

// The names a key without a character has in code page 437, as the PC's keyboard gave
// them.
const NAMED_KEYS = new Map([['Enter', 13], ['Escape', 27], ['Backspace', 8], ['Tab', 9]]);
const KEY_BUFFER_SIZE = 15;
const MODIFIERS = new Set(['Shift', 'Control', 'Alt', 'Meta', 'AltGraph', 'CapsLock',
                           'NumLock', 'ScrollLock', 'OS', 'Fn']);

// A run's end when its instance aborted, as a program killed by SIGABRT ends.
const ABORTED_STATUS = 134;

// Where the note offers the keyboard stick as a link.
const KEYS_LINK = Symbol('keys link');

const STICK_NONE = 0, STICK_PAD = 1, STICK_KEYS_KIND = 2;

// One run of the program: what its devices ask of the page, until it ends.
class Run {
  constructor(view, options) {
    this.view = view;
    this.screen = view.screen;
    this.keysAsStick = options.keysAsStick;
    this.sampleUs = options.sampleUs;
    this.keyStick = new KeyStick();
    this.keys = [];
    this.breakRequested = false;
    this.secondBreak = false;
    this.padId = null;
    this.lastKind = STICK_NONE;
    this.lastPad = null;
    this.stickNews = true;
    this.wakeUp = null;
    this.endStatus = null;
    this.screenShown = false;
  }

  // Everything that may end a wait: a key, a release, a gamepad that comes or goes.
  news() {
    this.stickNews = true;
    if (this.wakeUp) {
      this.wakeUp();
    }
  }

  wait(milliseconds) {
    if (this.endStatus !== null) {
      return new Promise(() => {});
    }
    return new Promise((resolve) => {
      const timer = Number.isFinite(milliseconds) ? setTimeout(() => done(), milliseconds)
                                                  : null;
      const done = () => {
        if (timer !== null) {
          clearTimeout(timer);
        }
        this.wakeUp = null;
        resolve();
      };
      this.wakeUp = done;
    });
  }

  keyDown(event) {
    if (event.ctrlKey && (event.key === 'c' || event.key === 'C')) {
      // Ctrl+C stands for Ctrl+Break; one that comes while the first still waits to be
      // taken ends the program at once.
      if (this.breakRequested) {
        this.secondBreak = true;
      }
      this.breakRequested = true;
      this.news();
      return true;
    }
    if (event.ctrlKey || event.altKey || event.metaKey) {
      return false;
    }
    let taken = false;
    // A held key's repeats change nothing; a step's repeat is one more step.
    if (this.keysAsStick && (!event.repeat || event.shiftKey)) {
      taken = this.keyStick.press(event);
    }
    if (!MODIFIERS.has(event.key)) {
      const named = NAMED_KEYS.get(event.key);
      const character = [...event.key].length === 1;
      // As the PC's keyboard buffer, which held 15 keys and let the next ones go.
      if (this.keys.length < KEY_BUFFER_SIZE) {
        this.keys.push(named ?? (character ? event.key.codePointAt(0) : 0));
      }
      taken = taken || character || named !== undefined;
    }
    this.news();
    return taken;
  }

  keyUp(event) {
    if (this.keysAsStick && this.keyStick.release(event)) {
      this.news();
    }
  }

  blur() {
    this.keyStick.releaseAll();
    this.news();
  }

  takeKey() {
    return this.keys.length !== 0 ? this.keys.shift() : -1;
  }

  takeBreak() {
    const requested = this.breakRequested;
    this.breakRequested = false;
    return requested;
  }

  discardKeys() {
    this.keys.length = 0;
  }

  // The pad taken, the same one again after it went, else the first there.
  pad() {
    const pads = usablePads();
    return pads.find((pad) => pad.id === this.padId) ?? pads[0] ?? null;
  }

  // Writes x, y and the two buttons into `values`; gives the kind of stick sampled.
  sampleStick(values) {
    this.stickNews = false;
    const pad = this.pad();
    if (pad) {
      if (this.padId !== pad.id) {
        this.padId = pad.id;
        this.view.tell();
      }
      values[0] = pad.axes[0];
      values[1] = pad.axes[1];
      values[2] = pressed(pad.buttons[0]) ? 1 : 0;
      values[3] = pressed(pad.buttons[1]) ? 1 : 0;
      this.lastPad = Array.from(values);
      this.lastKind = STICK_PAD;
    } else if (this.keysAsStick && this.padId === null) {
      this.keyStick.sample(values);
      this.lastKind = STICK_KEYS_KIND;
    } else {
      this.lastKind = STICK_NONE;
    }
    return this.lastKind;
  }

  // -1 where the stick may have changed since its last sample, else for how long it
  // holds still as far as the page can tell (Infinity: until an event says otherwise).
  stickStillFor() {
    if (this.stickNews || (this.lastKind === STICK_KEYS_KIND && this.keyStick.stepping())) {
      return -1;
    }
    const pad = this.pad();
    if (!pad) {
      return this.lastKind === STICK_PAD ? -1 : Infinity;
    }
    const now = [pad.axes[0], pad.axes[1], pressed(pad.buttons[0]) ? 1 : 0,
                 pressed(pad.buttons[1]) ? 1 : 0];
    if (this.lastKind !== STICK_PAD || now.some((value, i) => value !== this.lastPad[i])) {
      return -1;
    }
    return PAD_LOOK_MS;
  }

  sound(frequency, milliseconds) {
    this.view.sound(frequency, milliseconds);
  }

  sampleMicroseconds() {
    return this.sampleUs;
  }

  setFont(glyphs) {
    this.screen.setFont(glyphs);
  }

  streamText(text) {
    this.view.stream.textContent += text;
  }

  enterScreen() {
    this.screenShown = true;
    this.view.showScreen(true);
  }

  drawCells(cells, border) {
    this.screen.draw(cells, border);
  }

  restore() {
    this.screenShown = false;
    this.screen.stop();
    this.view.showScreen(false);
  }

  ended(status) {
    this.endStatus = status;
    this.view.runEnded(this);
  }
}

// The page around the runs: the text stream, the screen, the notes, the sound, the keys
// and the gamepads' comings and goings, and a new run after one ended.
class View {
  constructor() {
    this.stream = document.getElementById('stream');
    this.frame = document.getElementById('frame');
    this.canvas = document.getElementById('screen');
    this.note = document.getElementById('note');
    this.screen = new Screen(this.canvas, this.frame);
    this.audio = null;
    // The tones sounded, for the tests.
    this.tones = [];
    this.run = null;
    this.runs = 0;
    const address = new URLSearchParams(location.search);
    this.keysAsStick = address.has('keys');
    const sampleUs = Number(address.get('sample_us'));
    this.sampleUs = address.has('sample_us') && Number.isInteger(sampleUs) && sampleUs >= 0 &&
                    sampleUs <= 1000000 ? sampleUs : -1;
    this.restartWatch = null;
    this.restartPhase = null;

    addEventListener('keydown', (event) => this.keyDown(event));
    addEventListener('keyup', (event) => this.run?.keyUp(event));
    addEventListener('blur', () => this.run?.blur());
    addEventListener('pointerdown', () => this.unlockSound());
    addEventListener('gamepadconnected', () => this.padCame());
    addEventListener('gamepaddisconnected', () => {
      this.run?.news();
      this.tell();
    });
    addEventListener('resize', () => this.scale());
  }

  start() {
    this.restartPhase = null;
    this.stream.textContent = '';
    this.screen.stats = {draws: 0, cells: 0, lastCells: 0};
    this.runs += 1;
    this.run = new Run(this, {keysAsStick: this.keysAsStick, sampleUs: this.sampleUs});
    this.tell();
    // A fresh instance for every run: the program starts from a clean memory. One that
    // aborts (an exception thrown, which the build does not catch) ends its run as an
    // error.
    const run = this.run;
    createJoydemo({page: run, onAbort: () => run.ended(ABORTED_STATUS)});
  }

  keyDown(event) {
    this.unlockSound();
    if (this.run && this.run.endStatus === null) {
      if (this.run.keyDown(event)) {
        event.preventDefault();
      }
    } else if (event.key === 'Enter') {
      event.preventDefault();
      this.start();
    }
  }

  // Browsers let a page sound only after a key or a click on it.
  unlockSound() {
    if (!this.audio && window.AudioContext) {
      this.audio = new AudioContext();
    }
    if (this.audio && this.audio.state === 'suspended') {
      this.audio.resume();
    }
  }

  sound(frequency, milliseconds) {
    if (!this.audio || this.audio.state !== 'running') {
      return;
    }
    const oscillator = this.audio.createOscillator();
    const gain = this.audio.createGain();
    oscillator.type = 'square';
    oscillator.frequency.value = frequency;
    gain.gain.value = 0.1;
    oscillator.connect(gain).connect(this.audio.destination);
    const start = this.audio.currentTime;
    oscillator.start(start);
    oscillator.stop(start + milliseconds / 1000);
    this.tones.push({frequency, milliseconds});
  }

  // A browser shows a gamepad only once one of its buttons was pressed on the page, so a
  // run that started before may have found none. Once a run has ended, a press of a
  // pad's button starts the next one as it is let go, so that the press does not also
  // confirm the calibration's first corner; buttons still down from the run (both, which
  // ended it) must be let go first. The pad is looked at only meanwhile.
  padCame() {
    this.tell();
    if (this.run && this.run.endStatus === null) {
      this.run.news();
      return;
    }
    // The press that showed the pad is the one to start with.
    this.watchPadsForRestart('pressed');
  }

  watchPadsForRestart(phase) {
    if (phase === 'pressed' || !this.restartPhase) {
      this.restartPhase = phase;
    }
    if (this.restartWatch !== null) {
      return;
    }
    const look = () => {
      this.restartWatch = null;
      const pad = usablePads()[0];
      if (!pad || (this.run && this.run.endStatus === null)) {
        return;
      }
      const down = pad.buttons.some(pressed);
      if (this.restartPhase === 'settling' && !down) {
        this.restartPhase = 'armed';
      } else if (this.restartPhase === 'armed' && down) {
        this.restartPhase = 'pressed';
      } else if (this.restartPhase === 'pressed' && !down) {
        this.restartPhase = null;
        this.start();
        return;
      }
      this.restartWatch = setTimeout(look, 50);
    };
    look();
  }

  showScreen(shown) {
    this.frame.classList.toggle('shown', shown);
    this.stream.style.display = shown ? 'none' : '';
    this.scale();
  }

  // The largest whole number of device pixels per canvas pixel that fits the window.
  scale() {
    const ratio = window.devicePixelRatio || 1;
    const room = this.note.offsetHeight + 32;
    const fit = Math.min(innerWidth * ratio / (SCREEN_WIDTH + 2 * BORDER),
                         (innerHeight - room) * ratio / (SCREEN_HEIGHT + 2 * BORDER));
    const factor = Math.max(1, Math.floor(fit));
    this.canvas.style.width = `${SCREEN_WIDTH * factor / ratio}px`;
    this.canvas.style.height = `${SCREEN_HEIGHT * factor / ratio}px`;
    this.frame.style.padding = `${BORDER * factor / ratio}px`;
  }

  runEnded(run) {
    if (run !== this.run) {
      return;
    }
    this.tell();
    this.restartPhase = null;
    this.watchPadsForRestart('settling');
  }

  // The note under the screen: which stick the run has, and what to do without one.
  tell() {
    const run = this.run;
    const lines = [];
    const pad = usablePads()[0];
    if (run && run.padId !== null) {
      lines.push(`Gamepad: ${run.padId}`);
    } else if (pad) {
      lines.push(`Gamepad: ${pad.id}`);
    } else if (this.keysAsStick) {
      lines.push('No gamepad: the keyboard is the stick. Arrows, WASD or the numeric keypad ' +
                 'push it, Home, Page Up, End and Page Down push it into the corners, ' +
                 'Shift with an arrow moves it one step, C centres it; Space or J is fire ' +
                 'button 1, K or Enter fire button 2, B both.');
    } else {
      lines.push('No gamepad. A browser shows one only after one of its buttons was pressed ' +
                 'on this page. Without one, the keyboard can be the stick: ' +
                 'open this page as index.html?keys', KEYS_LINK);
    }
    if (run && run.endStatus !== null) {
      const how = run.endStatus === 130 ? 'ended by Ctrl+C' :
                  run.endStatus === ABORTED_STATUS ? 'stopped by an error' :
                  `ended (status ${run.endStatus})`;
      lines.push(`joydemo ${how}. Enter or a gamepad's button starts it again.`);
    }
    this.note.replaceChildren();
    for (const line of lines) {
      if (line === KEYS_LINK) {
        const link = document.createElement('a');
        link.href = '?keys';
        link.textContent = 'keyboard as the stick';
        this.note.append(' (', link, ')');
      } else {
        this.note.append(this.note.childNodes.length ? '\n' : '', line);
      }
    }
  }
}

function startJoydemo() {
  const view = new View();
  window.joydemoPage = view;
  view.start();
}
