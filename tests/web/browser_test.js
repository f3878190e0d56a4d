// The web page in a real browser: headless Chromium, driven over its DevTools protocol by
// playwright-core, against a real `kslapp --web`. What a visitor sees is read from the terminal
// component's own buffer and from screenshots; what is saved, from KSL.APP.
//
//   node browser_test.js KSLAPP EXPECTED_REPORTS [SCREENSHOT_DIR]
//
// Exit 77 (skipped) where Chromium or playwright-core is missing, Chromium cannot start, or this
// Node.js is older than playwright-core takes (Debian 12's own is 18).
'use strict';
const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [kslapp, expectedReports, screenshots] = process.argv.slice(2).map((p) => p && path.resolve(p));
const Skip = 77;

function skip(why) {
  console.log(`skipped: ${why}`);
  process.exit(Skip);
}

const NodeNeeded = 20;
if (Number(process.versions.node.split('.')[0]) < NodeNeeded)
  skip(`playwright-core needs Node.js ${NodeNeeded} or later; this is ${process.version}`);

let chromium;
try {
  ({ chromium } = require('playwright-core'));
} catch (e) {
  skip('playwright-core is not installed (cd tests/web && npm ci)');
}

// Chromium from the setting, else from PATH.
function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch (e) { /* the next one */ }
  }
  return null;
}

// The first report of the expected file: 43 lines of CR LF.
function firstReport(file) {
  const bytes = fs.readFileSync(file);
  let at = 0;
  for (let lines = 0; lines < 43; lines++) at = bytes.indexOf('\r\n', at) + 2;
  return bytes.subarray(0, at);
}

// How long a screen is waited for: long, for a loaded machine with 2 cores and 20 tabs at once.
const Patience = 120000;

async function waitFor(what, check, ms = Patience) {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`waited ${ms} ms for ${what}`);
    await new Promise((r) => setTimeout(r, 25));
  }
}

class Server {
  constructor(...options) {
    this.dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kslapp-web-'));
    this.log = '';
    this.process = spawn(kslapp, ['--web', '127.0.0.1:0', ...options], { cwd: this.dir });
    this.process.stderr.on('data', (d) => { this.log += d; });
    this.address = new Promise((resolve) => {
      let out = '';
      this.process.stdout.on('data', (d) => {
        out += d;
        if (out.includes('\n')) resolve(out.split('\n')[0]);
      });
    });
  }
  async url() { return `http://${await this.address}/`; }
  endings() { return [...this.log.matchAll(/ended: (exit \d+|signal \d+)/g)].map((m) => m[1]); }
  report() { return fs.existsSync(path.join(this.dir, 'KSL.APP')) ? fs.readFileSync(path.join(this.dir, 'KSL.APP')) : Buffer.alloc(0); }
  async stop() {
    if (this.process.exitCode !== null) return;
    const ended = new Promise((r) => this.process.on('exit', r));
    this.process.kill('SIGTERM');
    await ended;
  }
}

// A visitor's tab, and what it shows.
class Visitor {
  // browser: a browser or one of its contexts (where many tabs share one).
  static async open(browser, server) {
    const v = new Visitor();
    v.page = await browser.newPage(browser.newContext ? { viewport: { width: 1100, height: 800 } } : undefined);
    await v.page.goto(await server.url());
    return v;
  }
  row(n) {
    return this.page.evaluate((n) => window.kslapp.term.buffer.active.getLine(n - 1).translateToString(true), n);
  }
  screen() {
    return this.page.evaluate(() => {
      const buffer = window.kslapp.term.buffer.active;
      return Array.from({ length: 25 }, (_, y) => buffer.getLine(y).translateToString(true)).join('\n');
    });
  }
  // Waited for in the page, where the terminal's buffer is: one call, not one for each look.
  async waitRow(n, text, ms = Patience) {
    try {
      await this.page.waitForFunction(([n, text]) => {
        const line = window.kslapp && window.kslapp.term.buffer.active.getLine(n - 1);
        return line && line.translateToString(true).includes(text);
      }, [n, text], { timeout: ms, polling: 50 });
    } catch (e) {
      e.message = `waited ${ms} ms for row ${n} to show "${text}"; the screen:\n` + (await this.screen());
      throw e;
    }
  }
  // The pixel at the middle of the cell at column, row (1-based), in page coordinates.
  async cellCentre(column, row) {
    const box = await this.page.locator('.xterm-screen').boundingBox();
    return { x: box.x + (column - 0.5) * (box.width / 80), y: box.y + (row - 0.5) * (box.height / 25) };
  }
  // A whole string as one input to the page's terminal, as a fast typist's keys come in one
  // read; keys that are no text (Enter, Backspace, Alt, F-keys) go one by one.
  async type(text) { await this.page.keyboard.insertText(text); }
  async press(key) { await this.page.keyboard.press(key); }
  async field(text) {
    await this.type(text);
    await this.press('Enter');
  }
}

// The ANSi artist's form as forms_all_five.sh fills it, Backspace and Alt keys on the way.
const AnsiArtistAnswers = ['nightowl', 'john smith', '19', '+49 30 1234567', 'germany', '28800', '486dx2-66',
  '6 years', 'shading', 'fonts', 'Dreamland BBS +49-30-1111 Bob', 'Outer Limits +1-212-555 Sue',
  'Mystic Sky +44-20-777 Al', 'KsL artist since 1994', 'ACiD member, two years', 'iCE trial', "Nightowl's Nest",
  '+49-30-9999', 'Enter', '42', '12', '30', 'about 100',
  'greetings to the whole KeSTReL staff, I would love to draw for the group and then more of it', 'third line.'];

async function fillAnsiArtistForm(v, extras) {
  await v.waitRow(2, 'KsL ANSi Application Form');
  for (const [i, answer] of AnsiArtistAnswers.entries()) {
    if (extras && i === 0) {
      // Backspace erases as the program takes it; Alt with a key and F1 are extended keys,
      // which a field ignores.
      await v.type(answer + 'xy');
      await v.waitRow(2, answer.slice(1) + 'xy');  // its first letter in upper case
      await v.press('Backspace');
      await v.press('Backspace');
      await v.press('Alt+k');
      await v.press('F1');
      await v.press('F10');
      await v.press('Enter');
      continue;
    }
    await v.field(answer);
  }
  await v.press('Enter');  // the last line of the last words kept as it is
  await v.waitRow(23, 'Press <Return> to proceed');
  await v.press('Enter');
  await v.waitRow(23, 'Hit <ESC> to Quit');
}

const tests = {
  async 'the intro drawn, the brown of the art exact, a form typed and saved byte for byte'(browser) {
    const server = new Server();
    try {
      const v = await Visitor.open(browser, server);
      await v.waitRow(25, '══( Press a tiny key on your keyboard )══');
      const renderer = await v.page.evaluate(() => window.kslapp.renderer);
      if (renderer !== 'webgl') throw new Error(`renderer ${renderer}: box and block glyphs drawn from the font`);
      // A cell of the art whose foreground is the VGA brown, drawn as a full block or shaded.
      const cell = await v.page.evaluate(() => {
        const buffer = window.kslapp.term.buffer.active;
        for (let y = 0; y < 25; y++) {
          const line = buffer.getLine(y);
          for (let x = 0; x < 80; x++) {
            const c = line.getCell(x);
            if (c.isFgRGB() && c.getFgColor() === 0xaa5500 && c.getChars() === '█') return { x: x + 1, y: y + 1 };
            if (c.isBgRGB() && c.getBgColor() === 0xaa5500 && c.getChars() === ' ') return { x: x + 1, y: y + 1 };
          }
        }
        return null;
      });
      if (!cell) throw new Error('no cell of the intro is drawn in brown');
      if (screenshots) await v.page.screenshot({ path: path.join(screenshots, 'web_intro.png') });
      const at = await v.cellCentre(cell.x, cell.y);
      const png = await v.page.screenshot({ clip: { x: Math.floor(at.x) - 1, y: Math.floor(at.y) - 1, width: 3, height: 3 } });
      const rgb = await v.page.evaluate(async (bytes) => {
        const image = await createImageBitmap(new Blob([new Uint8Array(bytes)], { type: 'image/png' }));
        const canvas = document.createElement('canvas');
        canvas.width = image.width;
        canvas.height = image.height;
        const g = canvas.getContext('2d');
        g.drawImage(image, 0, 0);
        return Array.from(g.getImageData(1, 1, 1, 1).data.slice(0, 3));
      }, Array.from(png));
      const hex = '#' + rgb.map((c) => c.toString(16).padStart(2, '0')).join('').toUpperCase();
      if (hex !== '#AA5500') throw new Error(`the brown of cell ${cell.x},${cell.y} is ${hex} in the screenshot`);
      console.log(`   the brown of cell ${cell.x},${cell.y} in the screenshot: ${hex}`);

      await v.press('x');
      await v.waitRow(4, '[1] Apply as ANSi-artist');
      await v.press('1');
      await fillAnsiArtistForm(v, true);
      const expected = firstReport(expectedReports);
      await waitFor('the report', () => server.report().length >= expected.length);
      if (!server.report().equals(expected)) throw new Error('KSL.APP is not the expected report, byte for byte');
      // A click on "[2] Apply as Coder" starts that form.
      const entry = await v.cellCentre(60, 5);
      await v.page.mouse.click(entry.x, entry.y);
      await v.waitRow(2, 'KsL Coder Application Form');
      if (screenshots) await v.page.screenshot({ path: path.join(screenshots, 'web_coder_form.png') });
      await v.page.close();
      await waitFor('the session to end', () => server.endings().length === 1);
      if (server.endings()[0] !== 'exit 129') throw new Error(`a closed tab: ${server.endings()[0]}`);
    } finally {
      await server.stop();
    }
  },

  async 'resizes followed; Alt+] at the intro quits, the tab told that the session has ended'(browser) {
    const server = new Server();
    try {
      const v = await Visitor.open(browser, server);
      await v.waitRow(25, 'Press a tiny key');
      // The page's terminal made smaller: the session is told, and asks for more room.
      await v.page.evaluate(() => window.kslapp.term.resize(70, 20));
      await waitFor('the notice', async () => (await v.screen()).includes('(it is 70 x 20)'));
      await v.page.evaluate(() => window.kslapp.term.resize(80, 25));
      await v.waitRow(25, 'Press a tiny key');
      await v.press('Alt+BracketRight');
      await waitFor('the session to end', () => server.endings().length === 1);
      if (server.endings()[0] !== 'exit 0') throw new Error(`Alt+]: ${server.endings()[0]}`);
      await waitFor('the page to say so', async () =>
        (await v.page.locator('#status').textContent()).includes('The session has ended'));
    } finally {
      await server.stop();
    }
  },

  async '20 visitors at once leave 20 whole reports'(browser) {
    const server = new Server('--web-max', '20', '--web-max-per-address', '20');
    // One context for the 20 tabs, as one browser's tabs are.
    const context = await browser.newContext({ viewport: { width: 1100, height: 800 } });
    try {
      const visitors = await Promise.all(Array.from({ length: 20 }, () => Visitor.open(context, server)));
      await Promise.all(visitors.map(async (v) => {
        await v.waitRow(25, 'Press a tiny key');
        await v.press('x');
        await v.waitRow(4, '[1] Apply as ANSi-artist');
        await v.press('1');
        await fillAnsiArtistForm(v, false);
      }));
      // One more is told that every line is busy.
      const late = await Visitor.open(browser, server);
      if (!(await late.page.content()).includes('All lines are busy')) throw new Error('no busy page past --web-max');
      const one = firstReport(expectedReports);
      await waitFor('20 reports', () => server.report().length >= 20 * one.length);
      if (!server.report().equals(Buffer.concat(Array(20).fill(one)))) throw new Error('KSL.APP is not 20 whole reports');
      await Promise.all(visitors.map((v) => v.page.close()));
      await waitFor('20 sessions to end', () => server.endings().length === 20);
      const codes = server.endings().filter((c) => c !== 'exit 129');
      if (codes.length) throw new Error(`closed tabs ended with ${codes}`);
    } finally {
      await context.close();
      await server.stop();
    }
  },
};

(async () => {
  const executablePath = findChromium();
  if (!executablePath) skip('no Chromium (Debian: apt-get install chromium), nor CHROMIUM set');
  let browser;
  try {
    // No connections of Chromium's own: the page is the only site it talks to.
    browser = await chromium.launch({
      executablePath,
      args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
        '--disable-component-update', '--disable-sync'],
    });
  } catch (e) {
    skip(`Chromium cannot start here: ${e.message.split('\n')[0]}`);
  }
  let failed = 0;
  const names = Object.keys(tests).filter((n) => !process.env.ONLY || n.includes(process.env.ONLY));
  for (const name of names) {
    try {
      await tests[name](browser);
      console.log(`ok   ${name}`);
    } catch (e) {
      failed++;
      console.log(`FAIL ${name}: ${e.stack}`);
    }
  }
  await browser.close();
  console.log(`${names.length - failed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})();
