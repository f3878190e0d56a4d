// The page's side of a session: the terminal component in the page, 80 x 25, joined to the
// session's terminal on the server by a WebSocket. Binary messages carry the terminal's bytes
// both ways (UTF-8); a text message "resize COLUMNS ROWS" tells the session of a new size.
(function () {
  'use strict';
  const Columns = 80, Rows = 25;
  // The VGA palette, in the terminal's ANSI order (black, red, green, brown, blue, magenta,
  // cyan, light grey, then the bright ones).
  const Vga = ['#000000', '#AA0000', '#00AA00', '#AA5500', '#0000AA', '#AA00AA', '#00AAAA', '#AAAAAA',
    '#555555', '#FF5555', '#55FF55', '#FFFF55', '#5555FF', '#FF55FF', '#55FFFF', '#FFFFFF'];
  const names = ['black', 'red', 'green', 'yellow', 'blue', 'magenta', 'cyan', 'white'];
  const theme = { foreground: Vga[7], background: Vga[0], cursor: Vga[7], cursorAccent: Vga[0],
    selectionBackground: '#5555FF80' };
  names.forEach((name, i) => {
    theme[name] = Vga[i];
    theme['bright' + name[0].toUpperCase() + name.slice(1)] = Vga[i + 8];
  });

  // The largest whole font size at which 80 x 25 cells fit the window (a cell is about 0.6 by
  // 1.17 of the size in a monospaced font).
  function fontSize() {
    const byWidth = (window.innerWidth - 16) / (Columns * 0.61);
    const byHeight = (window.innerHeight - 48) / (Rows * 1.17);
    return Math.max(8, Math.min(32, Math.floor(Math.min(byWidth, byHeight))));
  }

  const term = new Terminal({
    cols: Columns, rows: Rows, scrollback: 0, theme,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace',
    fontSize: fontSize(), lineHeight: 1, letterSpacing: 0,
    customGlyphs: true, drawBoldTextInBrightColors: false, minimumContrastRatio: 1,
    macOptionIsMeta: true, cursorBlink: true,
  });
  term.open(document.getElementById('terminal'));
  // The WebGL renderer draws the box and block glyphs itself, joined without gaps; where the
  // browser has no WebGL2 the DOM renderer draws them from the font.
  let renderer = 'dom';
  try {
    const webgl = new WebglAddon.WebglAddon();
    webgl.onContextLoss(() => webgl.dispose());
    term.loadAddon(webgl);
    renderer = 'webgl';
  } catch (e) { /* the DOM renderer stays */ }
  term.focus();

  const status = document.getElementById('status');
  const scheme = location.protocol === 'https:' ? 'wss:' : 'ws:';
  const socket = new WebSocket(scheme + '//' + location.host + '/session');
  socket.binaryType = 'arraybuffer';
  let opened = false;
  const encoder = new TextEncoder();
  function send(data) { if (socket.readyState === WebSocket.OPEN) socket.send(data); }

  socket.onopen = () => { opened = true; status.textContent = ''; };
  socket.onmessage = (event) => { if (typeof event.data !== 'string') term.write(new Uint8Array(event.data)); };
  socket.onclose = () => {
    term.options.disableStdin = true;
    term.options.cursorBlink = false;
    status.textContent = opened ? 'The session has ended. Reload the page for a new one.'
      : 'All lines are busy just now, or the server cannot be reached. Please try again in a few minutes.';
  };
  term.onData((data) => send(encoder.encode(data)));
  // Mouse reports of the X10 kind are bytes, not text.
  term.onBinary((data) => send(Uint8Array.from(data, (c) => c.charCodeAt(0) & 0xff)));
  term.onResize(({ cols, rows }) => send('resize ' + cols + ' ' + rows));
  window.addEventListener('resize', () => { term.options.fontSize = fontSize(); });

  // For the tests, and for a curious visitor's console.
  window.kslapp = { term, socket, renderer };
})();
