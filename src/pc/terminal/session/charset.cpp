// The character set the terminal is drawn in, with the colours and sequences that go with it:
// chosen at start-up from the probe's answer or, while that is out, the locale's guess, and
// switched, the whole screen drawn anew, when a late answer over a slow line says otherwise;
// so are the colours where the terminal says it shows more than terminfo does.
#include "pc/terminal/session/environment.h"
#include "pc/terminal/session/session.h"
#include "pc/terminal/session/tty.h"

namespace term {
namespace {

void SwitchCharset(ProbedCharset charset) {
  bool utf8 = Utf8Charset(charset);
  const RenderMode& mode = terminal.screen.mode;
  if (utf8 == Utf8() && (charset == ProbedCharset::Utf8AmbiguousWide) == mode.ambiguousWide) return;
  if (!utf8) LeaveUtf8Modes(terminal.screen, terminal.pending);
  ChooseCharset(charset);
  EnterScreen();
  Present();
}

}  // namespace

bool Utf8Charset(ProbedCharset charset) {
  return charset == ProbedCharset::Utf8 || charset == ProbedCharset::Utf8AmbiguousWide ||
         (charset == ProbedCharset::Unknown && LocaleIsUtf8());
}

void ChooseCharset(ProbedCharset charset, bool probeScreenUp) {
  bool utf8 = Utf8Charset(charset);
  int out = OutputFd();
  RenderMode mode = ComposeRenderMode(utf8, charset == ProbedCharset::Utf8AmbiguousWide,
                                      LookUpModeFacts(utf8, out), terminal.coloursAnswered);
  // What a code page 437 terminal has said of its control glyphs stays said.
  mode.controlGlyphs = terminal.screen.mode.controlGlyphs;
  Choose(terminal.screen, mode, ChooseSequences(utf8, out), HasAlternateScreen(utf8, out) || probeScreenUp,
         terminal.mouse.installed && utf8, TakesCursorColour(utf8) && mode.colours != Colours::Monochrome);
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
    PlaceUserCursor(terminal.screen, report.column, report.row);
    // Now the probe character's question, unless it went out with the first: on the program's
    // screen, whose cells and cursor there are drawn again with the next frame.
    if (terminal.probe.charsetAsked) return;
    terminal.probe.charsetAsked = true;
    terminal.pending += ProbeCharacterQuestion(terminal.probe.sizeOut);
    Send(terminal.pending);
    ForgetProbeCells(terminal.screen, ProbeRow);
    Present();
  } else if (before.charsetOut) {
    SwitchCharset(terminal.probe.charset);
  } else if (terminal.probe.columns > 0 && terminal.probe.rows > 0) {
    Resize(terminal.screen, terminal.probe.columns, terminal.probe.rows);
    Redraw();
  }
}

void ExpectColourAnswers() {
  terminal.decoder.ExpectAnswerStrings(terminal.coloursAsked && terminal.probe.charsetOut);
}

bool TakeColourAnswer(ColourDepth depth) {
  if (!terminal.coloursAsked || depth <= terminal.coloursAnswered) return false;
  terminal.coloursAnswered = depth;
  const Colours colours = WithAnsweredColours(ChooseColours(Utf8(), OutputFd()), depth, Utf8());
  return Recolour(terminal.screen, colours);
}

}  // namespace term
