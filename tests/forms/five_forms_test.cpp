// All five forms in one run, compared byte for byte with a KSL.APP built here from the report
// layout and the form tables alone: this file's own copy of the fields' lengths, the slots'
// capacities, the titles and the labels, and of what the line editor makes of typed keys. The
// record is never cleared, so each form starts from the answers of the one before, and an
// answer longer than the field it comes to (the artist's years drawing in the DistSite's field
// of 8 and the request's of 1, the request's way of paying in the artist's field of 22) is saved
// whole.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "support/program.h"
#include "support/scratch_directory.h"

namespace {

enum Kind { AnsiArtist, Coder, VgaArtist, DistSite, AnsiRequest };

// Slots of the record, in report order; the field numbers are those of the form filling.
enum Slot {
  Handle,
  RealName,
  Age,
  VoiceNumber,
  Country,
  ModemBps,
  CpuType,
  Specific1,
  Specific2,
  Specific3,
  Board1,
  Board2,
  Board3,
  Group1,
  Group2,
  Group3,
  BbsName,
  BbsNumber,
  BbsNup,
  BbsUsers,
  Specific4,
  Specific5,
  Specific6,
  Words1,
  Words2,
  Words3,
  Words4,
  SlotCount
};

constexpr std::array<std::size_t, SlotCount> Capacity = {22, 22, 2,  22, 22, 22, 22, 34, 34,
                                                         34, 33, 33, 33, 36, 36, 36, 27, 27,
                                                         27, 27, 40, 34, 34, 78, 78, 76, 76};

// The length a field is edited to on each form (0: never edited).
std::size_t Limit(Kind kind, Slot slot) {
  switch (slot) {
    case Age: return 2;
    case Specific1:
    case Specific2:
    case Specific3: return kind == DistSite ? 8 : kind == AnsiRequest ? 1 : 18;
    case Specific4: return kind == DistSite ? 26 : kind == AnsiRequest ? 38 : 22;
    case Specific5:
    case Specific6: return kind == DistSite ? 26 : kind == AnsiRequest ? 0 : 22;
    case Board1:
    case Board2:
    case Board3: return 33;
    case Group1:
    case Group2:
    case Group3: return 36;
    case BbsName:
    case BbsNumber:
    case BbsNup:
    case BbsUsers: return 27;
    case Words1:
    case Words2:
    case Words3:
    case Words4: return 76;
    default: return 22;
  }
}

bool LastWords(Slot slot) { return slot >= Words1; }

const char* const Titles[] = {"ANSi Application Form", "Coder Application Form", "VGArtist Application Form",
                              "DiSTSite Application Form", "ANSi Request Form"};
const char* const Upper[][3] = {
    {"Years Drawing   : ", "Expert At       : ", "Disaster At     : "},
    {"Years Coding    : ", "Expert At       : ", "Disaster At     : "},
    {"Years Drawing   : ", "Expert At       : ", "Disaster At     : "},
    {"Years BBS'ing   : ", "Pay for LD calls: ", "Call's a day    : "},
    {"Logo (Y/N)      : ", "Drawing (Y/N)   : ", "Poem (Y/N)      : "},
};
const char* const Lower[][3] = {
    {"Logo's Drawn    : ", "ASCii Drawn     : ", "ANSi Drawn      : "},
    {"Intro's Done    : ", "Demo's Done     : ", "Others Done     : "},
    {"Logo's Done     : ", "Drawigs Done    : ", "Resolution      : "},
    {"WHQ for         : ", "DiST for        : ", "Nets            : "},
    {"Way of paying   : ", nullptr, nullptr},
};

using Record = std::array<std::string, SlotCount>;

std::string Report(Kind kind, const Record& r) {
  std::vector<std::string> lines;
  const std::string rule(80, '\xCD');
  const std::string title = Titles[kind];
  lines = {rule, "-=\xF0 " + title + std::string(72 - title.size(), ' ') + " \xF0=-", rule, ""};
  const char* identity[] = {
      "Handle          : ", "Real Name       : ", "Age             : ", "Voice Number    : ",
      "Country         : ", "Modem BPS       : ", "Type of CPU     : "};
  for (int i = 0; i < 7; ++i) lines.push_back(identity[i] + r[i]);
  lines.push_back("");
  for (int i = 0; i < 3; ++i) lines.push_back(Upper[kind][i] + r[Specific1 + i]);
  lines.insert(lines.end(), {"", "Best Boards On :"});
  for (int i = 0; i < 3; ++i) lines.push_back("." + std::to_string(i + 1) + ". " + r[Board1 + i]);
  lines.insert(lines.end(), {"", "Group Affiliations :"});
  for (int i = 0; i < 3; ++i) lines.push_back("." + std::to_string(i + 1) + ". " + r[Group1 + i]);
  lines.insert(lines.end(), {"", "BBS Information :", " BBS' Name      : " + r[BbsName],
                             " BBS' Number    : " + r[BbsNumber], " NUP            : " + r[BbsNup],
                             " # Users        : " + r[BbsUsers], ""});
  for (int i = 0; i < (kind == AnsiRequest ? 1 : 3); ++i) lines.push_back(Lower[kind][i] + r[Specific4 + i]);
  lines.insert(lines.end(), {"", "His Famous Last Words To Us"});
  for (int i = 0; i < 4; ++i) lines.push_back(" - " + r[Words1 + i]);
  lines.insert(lines.end(), {"", ""});
  EXPECT_EQ(lines.size(), kind == AnsiRequest ? 41u : 43u);
  EXPECT_EQ(lines[1].size(), 80u);
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// What is done in one field: that many Backspaces, then the text typed; then Enter.
struct Edit {
  std::size_t erase = 0;
  std::string type;
};
Edit Keep() { return {}; }
Edit Retype(const Record& r, Slot slot, std::string text) { return {r[slot].size(), std::move(text)}; }

// The line editor's rules for plain characters: Backspace takes the last character; a typed one
// goes in while the text is shorter than the field (a longer answer from another form refuses
// every key until it is), a letter up-cased while the text is empty or everywhere in CPU Type,
// never on the last-words lines. None of these texts fill a last-words line, so none wraps.
void Apply(Kind kind, Slot slot, const Edit& edit, Record& r, std::string& keys) {
  std::string& answer = r[slot];
  for (std::size_t i = 0; i < edit.erase; ++i) {
    if (!answer.empty()) answer.pop_back();
    keys += '\b';
  }
  for (char c : edit.type) {
    const bool upper = !LastWords(slot) && (answer.empty() || slot == CpuType);
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (answer.size() < Limit(kind, slot)) answer += c;
    keys += c;
  }
  EXPECT_TRUE(!LastWords(slot) || answer.size() < 76u) << "a full last-words line would wrap";
  answer = answer.substr(0, Capacity[slot]);
  keys += '\r';
}

// One form from its menu key to the confirmation's Enter; fields not named are kept.
template <class Edits>
std::string Fill(Kind kind, Record& r, Edits edits) {
  std::string keys(1, static_cast<char>('1' + kind));
  for (int s = 0; s < SlotCount; ++s) {
    const Slot slot = static_cast<Slot>(s);
    if (Limit(kind, slot) == 0) continue;  // the request's fields 22 and 23
    Apply(kind, slot, edits(slot), r, keys);
  }
  return keys + "\r";
}

class FiveForms : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgram();
    scratch_.emplace("kslfive.");
  }
  void TearDown() override { scratch_.reset(); }
  std::optional<ScratchDirectory> scratch_;
};

TEST_F(FiveForms, ByteForByteWithTheReportsOfTheirAnswers) {
  Record r;
  std::string keys = "x", expected;

  // The artist's form, every field typed; the years are typed longer than their 18 cells.
  keys += Fill(AnsiArtist, r, [&](Slot slot) -> Edit {
    const char* typed[SlotCount] = {"nightowl",
                                    "john smith",
                                    "19",
                                    "+49 30 1234567",
                                    "germany",
                                    "28800",
                                    "486dx2-66",
                                    "twenty years drawing",
                                    "shading",
                                    "fonts",
                                    "Dreamland BBS +49-30-1111 Bob",
                                    "Outer Limits +1-212-555 Sue",
                                    "Mystic Sky +44-20-777 Al",
                                    "KsL artist since 1994",
                                    "ACiD member, two years",
                                    "iCE trial",
                                    "Nightowl's Nest",
                                    "+49-30-9999",
                                    "Enter",
                                    "42",
                                    "12",
                                    "30",
                                    "about 100",
                                    "greetings to the whole staff",
                                    "second line",
                                    "third line.",
                                    ""};
    return {0, typed[slot]};
  });
  EXPECT_EQ(r[Specific1], "Twenty years drawi");
  expected += Report(AnsiArtist, r);

  // The coder's: some answers added to, some retyped, the rest kept; field 21 typed full.
  keys += Fill(Coder, r, [&](Slot slot) -> Edit {
    switch (slot) {
      case Handle: return {0, "2"};
      case Age: return Retype(r, slot, "20");
      case Specific2: return Retype(r, slot, "assembler");
      case Specific4: return Retype(r, slot, "four intros and a demo!");  // one too many
      case Words1: return Retype(r, slot, "coding is my life");
      default: return Keep();
    }
  });
  EXPECT_EQ(r[Specific4], "Four intros and a demo");
  expected += Report(Coder, r);

  // The VGA artist's: CPU Type retyped in lower case; Backspace past the start of a field.
  keys += Fill(VgaArtist, r, [&](Slot slot) -> Edit {
    switch (slot) {
      case CpuType: return Retype(r, slot, "pentium 90");
      case Specific3: return {10, "x"};  // "Fonts" and five Backspaces more
      case Words2: return {0, " and more"};
      default: return Keep();
    }
  });
  EXPECT_EQ(r[CpuType], "PENTIUM 90");
  expected += Report(VgaArtist, r);

  // The DistSite's: the years (18 characters) kept in a field of 8, and saved whole; one erased
  // from its end, so the field is still full and refuses the typed letter.
  keys += Fill(DistSite, r, [&](Slot slot) -> Edit {
    switch (slot) {
      case Specific2: return {1, "z"};  // "Assembler": one off, "z" refused
      case Specific3: return Retype(r, slot, "3");
      case Specific6: return Retype(r, slot, "fidonet, zyxelnet");
      default: return Keep();
    }
  });
  EXPECT_EQ(r[Specific1], "Twenty years drawi");
  EXPECT_EQ(r[Specific2], "Assemble");
  expected += Report(DistSite, r);

  // The request: one-cell fields that hold longer answers, kept; field 21 typed to its 38.
  keys += Fill(AnsiRequest, r, [&](Slot slot) -> Edit {
    switch (slot) {
      case Specific3: return Retype(r, slot, "y");
      case Specific4: return Retype(r, slot, "money, source code, art and uploads...");
      default: return Keep();
    }
  });
  EXPECT_EQ(r[Specific1], "Twenty years drawi");
  EXPECT_EQ(r[Specific4].size(), 38u);
  expected += Report(AnsiRequest, r);

  // The artist's again: the way of paying (38) in a field of 22, and the request's one-letter
  // answer, saved as they stand.
  keys += Fill(AnsiArtist, r, [&](Slot) { return Keep(); });
  expected += Report(AnsiArtist, r);

  vpc::PushKeys(keys + "\x1b");
  RunResult result = RunWholeProgram();
  ASSERT_TRUE(result.halted) << "keys left: " << vpc::KeysLeft();
  EXPECT_EQ(result.exitCode, 0);
  std::ifstream in("KSL.APP", std::ios::binary);
  const std::string file{std::istreambuf_iterator<char>(in), {}};
  ASSERT_EQ(file.size(), expected.size());
  // Line by line first, so that a difference is shown where it is.
  for (std::size_t at = 0, line = 1; at < expected.size(); ++line) {
    const std::size_t end = expected.find("\r\n", at) + 2;
    ASSERT_EQ(file.substr(at, end - at), expected.substr(at, end - at)) << "line " << line;
    at = end;
  }
  EXPECT_EQ(file, expected);
}

}  // namespace
