// The terminal device: its modes, writing to it, and the signals that concern it. Whatever a
// signal handler does here is async-signal-safe and allocates nothing.
#pragma once

#include <string>
#include <string_view>

namespace term {

// Remembers the terminal's modes and puts it into raw mode. False when in is not a terminal.
bool TakeTerminal(int in, int out);
// Raw mode again (after a stop), or the modes as they were at TakeTerminal.
void SetRawMode();
void RestoreModes();
int InputFd();
int OutputFd();

// Takes a connected socket as the terminal, for input and output: it has no modes.
void TakeSocket(int socket);

// Writes all of data, retrying short writes; false once the terminal has hung up. Through the
// line's filter when there is one (telnet's escaping); WriteRaw writes the line's own bytes.
bool WriteAll(std::string_view data);
bool WriteRaw(std::string_view data);
using WriteFilter = std::string (*)(std::string_view data);
// The longest a write waits for a socket line to take more (a caller who reads nothing, or whose
// network has gone, is then a hang-up); until set, a write waits as long as the line takes, or
// a second where the line was handed over non-blocking.
void SetLineWait(int ms);
void SetWriteFilter(WriteFilter filter);

// Reads what the terminal sent, through the line's filter when there is one (telnet's protocol
// read out and answered): the count of data bytes, 0 when all were the line's own, or -1 when
// the line is gone (errno says why) or nothing was there (errno EAGAIN).
long ReadInput(uint8_t* buffer, std::size_t size);
// Leaves the data bytes of count bytes at the start of buffer and returns their count.
using ReadFilter = std::size_t (*)(uint8_t* buffer, std::size_t count);
void SetReadFilter(ReadFilter filter);
// Keys that came before anything could take them (in the middle of a line's negotiation): kept,
// and taken first by the start-up probe, as keys typed ahead of it are.
void KeepTypedAhead(std::string_view bytes);
std::string TakeTypedAhead();

// The bytes that give the terminal back its screen and modes when the program dies by a
// signal (mouse off, cursor on, primary screen). Set from the main flow, read by handlers.
void SetEmergencySequence(std::string_view bytes);
std::string_view EmergencySequence();  // what a fault would write now

// The ending signals (SIGTERM, SIGHUP, SIGQUIT and every other whose default action ends the
// program without a core: SIGXCPU, SIGUSR1, the real-time signals, ...), the stops (SIGTSTP,
// and SIGTTIN and SIGTTOU in the foreground), SIGCONT and SIGWINCH are queued for the main flow; the read end
// of this pipe becomes readable when one arrives. SIGINT, SIGPIPE and SIGXFSZ are ignored. Fault signals
// restore the terminal and end the program at once.
void InstallSignalHandlers();
int SignalFd();
// The next queued signal, or 0: ending signals first. Whatever TakeSignal returns other than
// the stops, SIGCONT and SIGWINCH ends the program.
int TakeSignal();
// Puts a signal back to its default action and raises it (for a stop).
void StopWithDefault(int signal);

}  // namespace term
