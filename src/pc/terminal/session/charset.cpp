// The character set the terminal is drawn in, with the colours and sequences that go with it:
// chosen at start-up from the probe's answer or, while that is out, the locale's guess, and
// switched, the whole screen drawn anew, when a late answer over a slow line says otherwise.
#include "pc/terminal/session/environment.h"
#include "pc/terminal/session/session.h"
#include "pc/terminal/session/tty.h"

namespace term {
namespace {

void SwitchCharset(ProbedCharset charset) {
  bool utf8 = charset != ProbedCharset::Cp437;
  if (utf8 == Utf8() && (charset == ProbedCharset::Utf8AmbiguousWide) == terminal.mode.ambiguousWide) return;
  if (!utf8) {
    // What only UTF-8 terminals get goes, the alternate screen too: a code page 437 terminal
    // is drawn on its one screen.
    terminal.pending += GiveBackSequence();
    terminal.alternateScreen = false;
    terminal.cursorColourSet = false;
    // And the question whether it shows the glyphs of control codes (see PowerOn).
    terminal.pending += "\x1b[c";
  }
  ChooseCharset(charset);
  EnterScreen();
  Present();
}

}  // namespace

void ChooseCharset(ProbedCharset charset) {
  bool utf8 = charset == ProbedCharset::Utf8 || charset == ProbedCharset::Utf8AmbiguousWide ||
              (charset == ProbedCharset::Unknown && LocaleIsUtf8());
  int out = OutputFd();
  RenderMode& mode = terminal.mode;
  mode.charset = utf8 ? Charset::Utf8 : Charset::Cp437;
  mode.ambiguousWide = charset == ProbedCharset::Utf8AmbiguousWide;
  mode.colours = ChooseColours(utf8, out);
  mode.cursorShapes = TakesCursorShapes(utf8, out);
  mode.dim = TakesDim(out);
  mode.offByReset = !EndsAttributesSingly(out);
  ChooseErasing(mode, out);
  terminal.alternateAvailable = HasAlternateScreen(utf8, out);
  terminal.cursorColour = TakesCursorColour(utf8) && mode.colours != Colours::Monochrome;
  DecoderOptions options;
  options.utf8 = utf8;
  options.escapeDelayMs = EscapeDelay();
  terminal.decoder.SetOptions(options);
}

void TakeLateAnswer(const CursorReport& report) {
  ProbeAnswers before = terminal.probe;
  if (!TakeReport(terminal.probe, report)) return;
  if (before.startOut) {
    // Where the user's cursor goes back to; the program has taken the top-left corner for it.
    terminal.userCursorColumn = report.column - 1;
    terminal.userCursorRow = report.row - 1;
    // Now the probe character's question, unless it went out with the first: on the program's
    // screen, whose cells and cursor there are drawn again with the next frame.
    if (terminal.probe.charsetAsked) return;
    terminal.probe.charsetAsked = true;
    terminal.pending += ProbeCharacterQuestion(terminal.probe.sizeOut);
    Send(terminal.pending);
    ForgetCells(terminal.shown, (ProbeRow - 1) * Columns, 3);
    terminal.shown.pen.column = terminal.shown.pen.row = -1;
    terminal.last.valid = false;
    Present();
  } else if (before.charsetOut) {
    SwitchCharset(terminal.probe.charset);
  } else if (terminal.probe.columns > 0 && terminal.probe.rows > 0) {
    terminal.columns = terminal.probe.columns;
    terminal.rows = terminal.probe.rows;
    Redraw();
  }
}

}  // namespace term
