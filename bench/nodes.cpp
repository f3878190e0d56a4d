// Fifty nodes of a board at once: 50 copies of kslapp on pseudo-terminals of their own, all in
// one directory, each filling the ANSi artist form and saving it into the one KSL.APP. Each
// looks at the intro for a second and reads the menu for two, types its handle at a person's pace (20 to 100
// ms between keys), its real name back to back (the next key as soon as the last one shows), pastes the rest
// of the form in one piece, saves and quits. The figures: the CPU all of them took from start to end, the
// echo times at both paces, the slowest paste and save, and whether KSL.APP holds exactly one whole report of
// each node.
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "forms/field_table.h"
#include "pty_session.h"

namespace {

constexpr int Nodes = 50;
constexpr int TimeoutMs = 60000;
constexpr int ReportLines = 43;

// A caller looks at the intro and reads the menu before going on.
constexpr int IntroLookMs = 1000, MenuReadMs = 2000;

enum class Phase { Intro, Menu, Handle, Paced, Name, BackToBack, Paste, Confirmation, Save, End, Done };

struct Node {
  bench::PtySession session;
  Phase phase = Phase::Intro;
  std::string number, handle, name;
  std::size_t typed = 0;  // characters of the field being typed that were sent
  std::string later;      // keys to send at dueNs
  uint64_t sentNs = 0, dueNs = 0;
  double cpuSeconds = 0;
};

// Every answer after the real name, short of each field's length, Enter after each.
std::string Paste(const std::string& number) {
  std::string keys;
  for (int field = 3; field <= 27; ++field) {
    std::string answer = field == 3 ? "7" : "f" + std::to_string(field) + " of node " + number;
    FieldSpec spec = FieldOf(FormKind::AnsiArtist, static_cast<uint8_t>(field));
    keys += answer.substr(0, std::min<std::size_t>(answer.size(), spec.maxLen - (spec.wrapped ? 2 : 1)));
    keys += '\r';
  }
  return keys;
}

bool InField(const bench::Screen& screen, int field, std::size_t typed) {
  int column, row;
  bench::FieldCell(0, field, column, row);
  return bench::CursorAt(screen, column + static_cast<int>(typed), row);
}

// The character typed last shows at its place (the editor may change its case) and the cursor
// after it.
bool Echoed(const bench::Screen& screen, int field, const std::string& text, std::size_t typed) {
  int column, row;
  bench::FieldCell(0, field, column, row);
  char32_t shown = screen.cells[row][column + static_cast<int>(typed) - 1].character;
  char32_t sent = static_cast<unsigned char>(text[typed - 1]);
  return shown < 0x80 && std::tolower(static_cast<int>(shown)) == std::tolower(static_cast<int>(sent)) &&
         InField(screen, field, typed);
}

double Ms(uint64_t from, uint64_t to) { return static_cast<double>(to - from) / 1e6; }

struct Figures {
  std::vector<double> startUp, paced, backToBack, paste, save;
};

void SendNow(Node& node, const std::string& keys) {
  bench::Send(node.session, keys);
  node.sentNs = bench::NowNs();
}

void SendLater(Node& node, const std::string& keys, int ms) {
  node.later = keys;
  node.dueNs = bench::NowNs() + static_cast<uint64_t>(ms) * 1000000;
}

// Moves a node on as far as what it shows allows.
void Advance(Node& node, Figures& figures, std::mt19937& random) {
  if (!node.later.empty()) return;  // it waits for its time to send
  const bench::Screen& screen = node.session.screen;
  uint64_t shownNs = node.session.lastReadNs;
  std::uniform_int_distribution<int> gapMs(20, 100);
  switch (node.phase) {
    case Phase::Intro:
      if (!bench::IntroDrawn(screen)) return;
      figures.startUp.push_back(Ms(node.sentNs, shownNs));
      SendLater(node, " ", IntroLookMs);
      node.phase = Phase::Menu;
      return;
    case Phase::Menu:
      if (!bench::MenuDrawn(screen)) return;
      SendLater(node, "1", MenuReadMs);
      node.phase = Phase::Handle;
      return;
    case Phase::Handle:
      if (!InField(screen, 1, 0)) return;
      node.phase = Phase::Paced;
      node.typed = 1;
      SendLater(node, node.handle.substr(0, 1), gapMs(random));
      return;
    case Phase::Paced:
      if (!Echoed(screen, 1, node.handle, node.typed)) return;
      figures.paced.push_back(Ms(node.sentNs, shownNs));
      if (node.typed < node.handle.size()) {
        SendLater(node, node.handle.substr(node.typed++, 1), gapMs(random));
        return;
      }
      SendLater(node, "\r", gapMs(random));
      node.phase = Phase::Name;
      return;
    case Phase::Name:
      if (!InField(screen, 2, 0)) return;
      node.phase = Phase::BackToBack;
      node.typed = 1;
      SendNow(node, node.name.substr(0, 1));
      return;
    case Phase::BackToBack:
      if (!Echoed(screen, 2, node.name, node.typed)) return;
      figures.backToBack.push_back(Ms(node.sentNs, shownNs));
      if (node.typed < node.name.size()) {
        SendNow(node, node.name.substr(node.typed++, 1));
        return;
      }
      SendNow(node, "\r");
      node.phase = Phase::Paste;
      return;
    case Phase::Paste:
      if (!InField(screen, 3, 0)) return;
      SendNow(node, Paste(node.number));
      node.phase = Phase::Confirmation;
      return;
    case Phase::Confirmation:
      // The confirmation window hides the cursor.
      if (screen.cursorVisible) return;
      figures.paste.push_back(Ms(node.sentNs, shownNs));
      SendNow(node, "\r");
      node.phase = Phase::Save;
      return;
    case Phase::Save:
      if (!bench::MenuDrawn(screen)) return;
      figures.save.push_back(Ms(node.sentNs, shownNs));
      SendNow(node, "\x1b");
      node.phase = Phase::End;
      return;
    case Phase::End:
    case Phase::Done: return;
  }
}

// What KSL.APP must hold: one whole report of every node, one after the other, each the same
// as the first but for the node's own answers.
std::string CheckReports(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::string> lines;
  for (std::size_t from = 0; from < text.size();) {
    std::size_t end = text.find("\r\n", from);
    if (end == std::string::npos) return "the file does not end with CR LF";
    lines.push_back(text.substr(from, end - from));
    from = end + 2;
  }
  if (lines.size() != static_cast<std::size_t>(Nodes * ReportLines))
    return std::to_string(lines.size()) + " lines, not " + std::to_string(Nodes * ReportLines);
  std::set<std::string> handles;
  std::vector<std::string> first;
  for (int report = 0; report < Nodes; ++report) {
    std::vector<std::string> own(lines.begin() + report * ReportLines,
                                 lines.begin() + (report + 1) * ReportLines);
    // The editor capitalises answers its own way: they are compared in lower case, with the
    // node's number made a mark wherever its answers hold it.
    for (std::string& line : own)
      for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string handle = own[4];
    std::size_t at = handle.find("node ");
    if (at == std::string::npos) return "report " + std::to_string(report + 1) + " has no node's handle";
    std::string number = handle.substr(at + 5, 2);
    handles.insert(number);
    for (std::string& line : own)
      for (std::size_t p; (p = line.find("node " + number)) != std::string::npos;)
        line.replace(p, 7, "node ##");
    if (report == 0)
      first = own;
    else if (own != first)
      return "report " + std::to_string(report + 1) + " is not whole";
  }
  if (handles.size() != static_cast<std::size_t>(Nodes)) return "a node's report is missing or doubled";
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  std::string program = bench::ProgramPath(argc, argv);
  char directory[] = "/tmp/kslnodes.XXXXXX";
  if (mkdtemp(directory) == nullptr) return 1;
  std::mt19937 random(1995);
  Figures figures;
  std::vector<Node> nodes(Nodes);
  char number[8];
  for (int i = 0; i < Nodes; ++i) {
    std::snprintf(number, sizeof number, "%02d", i);
    nodes[i].number = number;
    nodes[i].handle = std::string("node ") + number + " by hand";
    nodes[i].name = std::string("Sysop Of Node ") + number;
    nodes[i].sentNs = bench::NowNs();
    if (!bench::Start(nodes[i].session, {program}, directory)) return 1;
  }

  uint64_t deadline = bench::NowNs() + static_cast<uint64_t>(TimeoutMs) * 1000000;
  int left = Nodes;
  while (left > 0 && bench::NowNs() < deadline) {
    std::vector<pollfd> fds;
    std::vector<int> which;
    uint64_t now = bench::NowNs(), wake = now + 100000000;
    for (int i = 0; i < Nodes; ++i) {
      if (nodes[i].phase == Phase::Done) continue;
      fds.push_back({nodes[i].session.master, POLLIN, 0});
      which.push_back(i);
      if (!nodes[i].later.empty()) wake = std::min(wake, nodes[i].dueNs);
    }
    int timeoutMs = wake > now ? static_cast<int>((wake - now) / 1000000) + 1 : 0;
    poll(fds.data(), fds.size(), timeoutMs);
    for (std::size_t k = 0; k < fds.size(); ++k) {
      Node& node = nodes[which[k]];
      if (!node.later.empty() && bench::NowNs() >= node.dueNs) {
        SendNow(node, node.later);
        node.later.clear();
      }
      if (fds[k].revents != 0 && !bench::Pump(node.session, 0)) {
        rusage usage{};
        int status = bench::Finish(node.session, &usage);
        if (status != 0 || node.phase != Phase::End) {
          std::fprintf(stderr, "nodes: node %d ended with %d before its end\n", which[k], status);
          return 1;
        }
        node.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                          static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        node.phase = Phase::Done;
        --left;
        continue;
      }
      Advance(node, figures, random);
    }
  }
  if (left > 0) {
    for (Node& node : nodes)
      if (node.phase != Phase::Done) {
        std::fprintf(stderr, "nodes: a node got stuck (phase %d)\n", static_cast<int>(node.phase));
        bench::Stop(node.session, SIGKILL);
      }
    return 1;
  }
  std::string fault = CheckReports(std::string(directory) + "/KSL.APP");
  if (fault.empty()) std::system((std::string("rm -rf ") + directory).c_str());

  double cpu = 0;
  for (const Node& node : nodes) cpu += node.cpuSeconds;
  std::printf("nodes: %d nodes\n", Nodes);
  std::printf("nodes total cpu: %.3f s\n", cpu);
  std::printf("nodes cpu per node: %.1f ms\n", cpu / Nodes * 1000);
  std::printf("nodes start-up to intro drawn max: %.2f ms\n", bench::Percentile(figures.startUp, 100));
  std::printf("nodes echo at a person's pace median: %.3f ms\n", bench::Percentile(figures.paced, 50));
  std::printf("nodes echo at a person's pace p99: %.3f ms\n", bench::Percentile(figures.paced, 99));
  std::printf("nodes echo back to back median: %.3f ms\n", bench::Percentile(figures.backToBack, 50));
  std::printf("nodes echo back to back p99: %.3f ms\n", bench::Percentile(figures.backToBack, 99));
  std::printf("nodes paste to confirmation drawn max: %.2f ms\n", bench::Percentile(figures.paste, 100));
  std::printf("nodes save to menu drawn median: %.2f ms\n", bench::Percentile(figures.save, 50));
  std::printf("nodes slowest save to menu drawn: %.2f ms\n", bench::Percentile(figures.save, 100));
  std::printf("nodes whole reports in KSL.APP: %d reports\n", fault.empty() ? Nodes : 0);
  if (!fault.empty()) {
    std::fprintf(stderr, "nodes: %s/KSL.APP, left for a look: %s\n", directory, fault.c_str());
    return 1;
  }
  return 0;
}
