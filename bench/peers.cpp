// dialog and whiptail on a pseudo-terminal: start-up and peak memory of a message box.
#include "peers.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bench {
namespace {

bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  // An end index equal to the length still counts as a piece, so the last directory needs no
  // closing colon. For "/usr/bin:/bin" the pieces start at 0 and 9; the next start, 14, is past
  // the length of 13 and ends the loop.
  for (std::size_t from = 0; from <= dirs.size();) {
    std::size_t to = dirs.find(':', from);
    if (to == std::string::npos) to = dirs.size();
    std::string file = dirs.substr(from, to - from) + "/" + name;
    if (access(file.c_str(), X_OK) == 0) return true;
    from = to + 1;
  }
  return false;
}

// The two texts are sought separately because they may stand on different rows. A box with its
// message but not yet its button does not pass.
bool BoxDrawn(const Screen& screen, const Peer& peer) {
  bool message = false, button = false;
  for (int row = 0; row < Rows; ++row) {
    message = message || RowContains(screen, row, U"Press a tiny key");
    button = button || RowContains(screen, row, peer.button);
  }
  return message && button;
}

}  // namespace

std::vector<Peer> InstalledPeers() {
  std::vector<Peer> peers;
  for (Peer peer : {Peer{"dialog", {"dialog", "--msgbox", PeerMessage, "7", "50"}, U"OK"},
                    Peer{"whiptail", {"whiptail", "--msgbox", PeerMessage, "7", "50"}, U"Ok"}}) {
    if (OnPath(peer.name))
      peers.push_back(peer);
    else
      std::fprintf(stderr, "%s is not installed: no figures beside it\n", peer.name.c_str());
  }
  return peers;
}

StartUp PeerStartUp(const Peer& peer) {
  PtySession session;
  uint64_t start = NowNs();
  if (!Start(session, peer.command)) return {};
  uint64_t drawn = WaitUntil(session, [&](const Screen& s) { return BoxDrawn(s, peer); });
  StartUp result;
  // WaitUntil gives 0 on failure, which leaves both figures at -1. The CPU time has to be read
  // before Stop, which ends the process and resets the pid. A drawing read 4,200,000 ns after the
  // start gives 4.2 ms.
  if (drawn > start) result = {static_cast<double>(drawn - start) / 1e6, RunSeconds(session.pid) * 1000};
  Stop(session, SIGKILL);
  return result;
}

// Runs without a partner and pairs with a zero on their side are left out. Ours {2, 9} against
// theirs {4, 3} gives 0.5 and 3, of which Percentile takes the lower, 0.5.
double PairedRatio(const std::vector<double>& ours, const std::vector<double>& theirs) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < ours.size() && i < theirs.size(); ++i)
    if (theirs[i] > 0) ratios.push_back(ours[i] / theirs[i]);
  return Percentile(ratios, 50);
}

long PeakUntilGone(PtySession& session) {
  long hwm = 0;
  // A process that has given up its memory has no VmHWM line, so StatusKiB gives 0 and the last
  // real figure stands. Call this once the process has been told to end: the loop has no time
  // limit of its own.
  for (long now; (now = StatusKiB(session.pid, "VmHWM:")) > 0;) {
    hwm = now;
    PumpFor(session, 20);
  }
  return hwm;
}

long PeerPeakKiB(const Peer& peer) {
  PtySession session;
  if (!Start(session, peer.command)) return 0;
  if (WaitUntil(session, [&](const Screen& s) { return BoxDrawn(s, peer); }) == 0) {
    Stop(session, SIGKILL);
    return 0;
  }
  // It may be gone before its memory is read again.
  long drawn = StatusKiB(session.pid, "VmHWM:");
  Send(session, "\r");
  long hwm = std::max(drawn, PeakUntilGone(session));
  Finish(session);
  return hwm;
}

}  // namespace bench
