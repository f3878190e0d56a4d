// The programs people would use instead of kslapp for a form on a terminal, dialog and
// whiptail, run on the same pseudo-terminal as kslapp for the figures beside its own.
#pragma once

#include <string>
#include <vector>

#include "pty_session.h"

namespace bench {

// What their boxes show: kslapp's prompt.
inline constexpr const char* PeerMessage = "KeSTReL - Press a tiny key on your keyboard";

struct Peer {
  std::string name;
  std::vector<std::string> command;  // a message box of about kslapp's prompt's size
  std::u32string button;             // the label that is drawn last
};

// dialog and whiptail; those not installed are named on stderr and left out.
std::vector<Peer> InstalledPeers();

// From the start to the message box drawn whole: the time, and the CPU time the peer took by
// then (the scheduler's clock, which a busy machine does not stretch), in milliseconds;
// negative when it did not show.
struct StartUp {
  double ms = -1, cpuMs = -1;
};
StartUp PeerStartUp(const Peer& peer);

// The peer's peak resident memory (VmHWM) over a whole run, the box shown and taken with
// Enter, in KiB; 0 when it did not show.
long PeerPeakKiB(const Peer& peer);

// The median of ours[i] / theirs[i] over runs made in pairs, one of each close together: how a
// figure compares with a peer's where the machine's load changes from pair to pair.
double PairedRatio(const std::vector<double>& ours, const std::vector<double>& theirs);

// Ends the session, reading its memory meanwhile: the last VmHWM it had, in KiB.
long PeakUntilGone(PtySession& session);

}  // namespace bench
