// Drop files as boards write them, and as they go wrong: each kind, CR LF and LF line ends,
// short, long, garbage, huge, unreadable.
#include "door/drop_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_directory.h"

namespace {

using door::Caller;
using door::CommType;
using door::DropFile;
using door::DropKind;

std::string Join(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

const std::vector<std::string> Door32 = {"2",
                                         "7",
                                         "38400",
                                         "Synchronet 3.20",
                                         "12",
                                         "Hans M\x94ller",
                                         "Sp\x84"
                                         "ceDog",
                                         "50",
                                         "42",
                                         "1",
                                         "3"};

std::vector<std::string> DoorSys() {
  std::vector<std::string> lines(52, "");
  lines[0] = "COM0:";
  lines[1] = "38400";
  lines[9] = "Hans M\x94ller";
  lines[17] = "2520";
  lines[18] = "42";
  lines[19] = "GR";
  lines[35] =
      "Sp\x84"
      "ceDog";
  return lines;
}

const std::vector<std::string> DorInfo = {"KsL WHQ",          "Jan", "Sysop", "COM0",
                                          "38400 BAUD,N,8,1", "0",   "HANS",  "MUELLER",
                                          "Hamburg",          "1",   "50",    "42"};

struct Good {
  const char* what;
  std::string name, bytes;
  DropKind kind;
  CommType comm;
  int socket;
  std::string realName, handle;
  uint32_t secondsLeft;
  bool cursorAddressing;
};

void ExpectParsed(const Good& c) {
  SCOPED_TRACE(c.what);
  DropFile file = door::ParseDropFile(c.name, c.bytes);
  ASSERT_EQ(file.failure, DropFile::None) << file.error;
  const Caller& caller = file.caller;
  EXPECT_EQ(caller.kind, c.kind);
  EXPECT_EQ(caller.commType, c.comm);
  EXPECT_EQ(caller.socket, c.socket);
  EXPECT_EQ(caller.realName, c.realName);
  EXPECT_EQ(caller.handle, c.handle);
  EXPECT_EQ(caller.secondsLeft, c.secondsLeft);
  EXPECT_EQ(caller.cursorAddressing, c.cursorAddressing);
}

TEST(DropFile, EachKindWithEitherLineEnd) {
  std::vector<std::string> ascii32 = Door32;
  ascii32[9] = "0";
  ascii32[0] = "0";
  std::vector<std::string> doorSysNg = DoorSys();
  doorSysNg[19] = "NG";
  std::vector<std::string> doorSysShort = DoorSys();
  doorSysShort.resize(31);
  doorSysShort[17] = "";  // no seconds: the minutes count
  std::vector<std::string> noSeconds = DoorSys();
  noSeconds[17] = "0";
  std::vector<std::string> longDoor32 = Door32;
  for (int i = 0; i < 30; ++i) longDoor32.push_back("extra line " + std::to_string(i));
  std::vector<std::string> padded = Door32;
  padded[5] = "  Hans M\x94ller  ";
  padded[8] = " 42 ";
  padded.pop_back();  // no node line
  std::vector<std::string> unlimited = Door32;
  unlimited[8] = "99999999999999999999";
  // Names with what a board may let in: a title-setting escape, a CR in mid-line, a NUL, a tab.
  std::vector<std::string> controls = Door32;
  controls[5] = "Hans\x1b]2;PWNED\x07 M\x94ller\r";
  controls[6] = std::string("\x1b[2J\x1b[1;1HSp\x84\0ce\tDog", 20);
  std::vector<std::string> doorSysControls = DoorSys();
  doorSysControls[9] = "\x1b[31mHans M\x94ller";
  doorSysControls[35] =
      "Sp\x84"
      "ce\rDog\x1b";
  std::vector<std::string> dorInfoControls = DorInfo;
  dorInfoControls[6] = "HA\x08NS";
  dorInfoControls[7] = "\x1b\x1b";
  const Good cases[] = {
      {"DOOR32.SYS, socket", "DOOR32.SYS", Join(Door32, "\r\n"), DropKind::Door32, CommType::Telnet, 7,
       "Hans M\x94ller",
       "Sp\x84"
       "ceDog",
       42 * 60, true},
      {"door32.sys with LF", "/bbs/node3/door32.sys", Join(Door32, "\n"), DropKind::Door32, CommType::Telnet,
       7, "Hans M\x94ller",
       "Sp\x84"
       "ceDog",
       42 * 60, true},
      {"DOOR32.SYS, local, ASCII", "DOOR32.SYS", Join(ascii32, "\r\n"), DropKind::Door32, CommType::Local, -1,
       "Hans M\x94ller",
       "Sp\x84"
       "ceDog",
       42 * 60, false},
      {"DOOR32.SYS, long, a DOS end mark", "DOOR32.SYS", Join(longDoor32, "\r\n") + "\x1a", DropKind::Door32,
       CommType::Telnet, 7, "Hans M\x94ller",
       "Sp\x84"
       "ceDog",
       42 * 60, true},
      {"DOOR32.SYS, padded, no node, no last line end", "DOOR32.SYS",
       Join(padded, "\r\n").substr(0, Join(padded, "\r\n").size() - 2), DropKind::Door32, CommType::Telnet, 7,
       "Hans M\x94ller",
       "Sp\x84"
       "ceDog",
       42 * 60, true},
      {"DOOR32.SYS, a board's unlimited", "DOOR32.SYS", Join(unlimited, "\n"), DropKind::Door32,
       CommType::Telnet, 7, "Hans M\x94ller",
       "Sp\x84"
       "ceDog",
       7 * 24 * 3600, true},
      {"DOOR.SYS, 52 lines", "DOOR.SYS", Join(DoorSys(), "\r\n"), DropKind::DoorSys, CommType::Local, -1,
       "Hans M\x94ller",
       "Sp\x84"
       "ceDog",
       2520, true},
      {"DOOR.SYS with LF, NG", "door.sys", Join(doorSysNg, "\n"), DropKind::DoorSys, CommType::Local, -1,
       "Hans M\x94ller",
       "Sp\x84"
       "ceDog",
       2520, false},
      {"DOOR.SYS, 31 lines: no alias", "DOOR.SYS", Join(doorSysShort, "\r\n"), DropKind::DoorSys,
       CommType::Local, -1, "Hans M\x94ller", "", 42 * 60, true},
      {"DOOR.SYS, 0 seconds beside 42 minutes", "DOOR.SYS", Join(noSeconds, "\r\n"), DropKind::DoorSys,
       CommType::Local, -1, "Hans M\x94ller",
       "Sp\x84"
       "ceDog",
       42 * 60, true},
      {"DORINFO1.DEF", "DORINFO1.DEF", Join(DorInfo, "\r\n"), DropKind::DorInfo, CommType::Local, -1,
       "HANS MUELLER", "", 42 * 60, true},
      {"dorinfo3.def with LF", "dorinfo3.def", Join(DorInfo, "\n"), DropKind::DorInfo, CommType::Local, -1,
       "HANS MUELLER", "", 42 * 60, true},
      {"DOOR32.SYS, controls in the names", "DOOR32.SYS", Join(controls, "\r\n"), DropKind::Door32,
       CommType::Telnet, 7, "Hans]2;PWNED M\x94ller",
       "[2J[1;1HSp\x84"
       "ceDog",
       42 * 60, true},
      {"DOOR.SYS, controls in the names", "DOOR.SYS", Join(doorSysControls, "\r\n"), DropKind::DoorSys,
       CommType::Local, -1, "[31mHans M\x94ller",
       "Sp\x84"
       "ceDog",
       2520, true},
      {"DORINFO1.DEF, controls in the names", "DORINFO1.DEF", Join(dorInfoControls, "\r\n"),
       DropKind::DorInfo, CommType::Local, -1, "HANS", "", 42 * 60, true},
      {"a name of the sysop's: DOOR.SYS by its first line", "caller.txt", Join(DoorSys(), "\r\n"),
       DropKind::DoorSys, CommType::Local, -1, "Hans M\x94ller",
       "Sp\x84"
       "ceDog",
       2520, true},
      {"a name of the sysop's: DOOR32.SYS by its first line", "caller.txt", Join(Door32, "\r\n"),
       DropKind::Door32, CommType::Telnet, 7, "Hans M\x94ller",
       "Sp\x84"
       "ceDog",
       42 * 60, true},
  };
  for (const Good& c : cases) ExpectParsed(c);
}

// As ENiGMA½ wrote it for a stdio door (recorded/enigma/README.md): comm type 2 with handle -1.
TEST(DropFile, EnigmasDoor32AsRecordedIsAStdioDoor) {
  DropFile file = door::ReadDropFile(TEST_SOURCE_DIR "/door/recorded/enigma/door32.sys");
  ASSERT_EQ(file.failure, DropFile::None) << file.error;
  const Caller& caller = file.caller;
  EXPECT_EQ(caller.kind, DropKind::Door32);
  EXPECT_EQ(caller.commType, CommType::Telnet);
  EXPECT_EQ(caller.socket, -1);  // standard input and output
  EXPECT_FALSE(caller.boardSpeaksTelnet);
  EXPECT_EQ(caller.handle, "SpaceDog");
  EXPECT_EQ(caller.realName, "Hans Mueller");
  EXPECT_EQ(caller.secondsLeft, 546u * 60);
  EXPECT_EQ(caller.node, 1u);
  // A handle of 0 (no descriptor a board hands over: it is standard input) is the same.
  std::vector<std::string> zero = Door32;
  zero[1] = "0";
  EXPECT_EQ(door::ParseDropFile("DOOR32.SYS", Join(zero, "\r\n")).caller.socket, -1);
}

// Synchronet (since 2019) hands a socket door a socket of plain data: it names itself on line 4.
TEST(DropFile, SynchronetSpeaksTelnetItself) {
  std::vector<std::string> synchronet = Door32;
  synchronet[3] = "Synchronet BBS for Linux  Version 3.21a";
  EXPECT_TRUE(door::ParseDropFile("door32.sys", Join(synchronet, "\n")).caller.boardSpeaksTelnet);
  std::vector<std::string> mystic = Door32;
  mystic[3] = "Mystic BBS v1.12 A48";
  EXPECT_FALSE(door::ParseDropFile("door32.sys", Join(mystic, "\n")).caller.boardSpeaksTelnet);
}

// CHAIN.TXT, SFDOORS.DAT and CALLINFO.BBS, line for line as Synchronet's xtrn_sec.cpp writes them.
std::vector<std::string> Chain() {
  return {"12",
          "SPACEDOG",
          "HANS M\x99LLER",
          "",
          "36",
          "M",
          "0",
          "12/24/26",
          "80",
          "25",
          "50",
          "0",
          "0",
          "1",
          "1",
          "2520",
          "/sbbs/node1/",
          "/sbbs/data/",
          "node.log",
          "38400",
          "1",
          "KsL WHQ",
          "Jan",
          "3600",
          "12",
          "0",
          "0",
          "0",
          "0",
          "8N1"};
}
std::vector<std::string> SfDoors() {
  return {"12",    "SpaceDog", "secret", "SpaceDog", "38400",    "1",      "42", "3600",  "/sbbs/node1/",
          "TRUE",  "50",       "0",      "0",        "60",       "3500",   "0",  "FALSE", "FALSE",
          "FALSE", "38400",    "FALSE",  "0",        "0",        "3",      "3",  "10",    "0",
          "0",     "0",        "0",      "0",        "555-1234", "Hamburg"};
}
std::vector<std::string> CallInfo() {
  return {"SpaceDog",
          "6",
          "Hamburg",
          "50",
          "42",
          "COLOR",
          "secret",
          "12",
          "2520",
          "01:00",
          "01:00 01/01/27",
          "",
          "0",
          "10",
          "0",
          "0",
          "555-1234",
          "12/24/26 23:00",
          "NOVICE",
          "All"};
}

TEST(DropFile, TextFormsOfOtherBoards) {
  std::vector<std::string> chainAscii = Chain();
  chainAscii[13] = "0";
  std::vector<std::string> mono = CallInfo();
  mono[5] = "MONO";
  std::vector<std::string> noSeconds = CallInfo();
  noSeconds[8] = "";
  std::vector<std::string> sfAscii = SfDoors();
  sfAscii[9] = "FALSE";
  const Good cases[] = {
      {"CHAIN.TXT", "CHAIN.TXT", Join(Chain(), "\r\n"), DropKind::Chain, CommType::Local, -1,
       "HANS M\x99LLER", "SPACEDOG", 2520, true},
      {"chain.txt with LF, no ANSI", "/bbs/chain.txt", Join(chainAscii, "\n"), DropKind::Chain,
       CommType::Local, -1, "HANS M\x99LLER", "SPACEDOG", 2520, false},
      {"SFDOORS.DAT", "SFDOORS.DAT", Join(SfDoors(), "\r\n"), DropKind::SfDoors, CommType::Local, -1, "",
       "SpaceDog", 42 * 60, true},
      {"sfdoors.dat, no ANSI", "sfdoors.dat", Join(sfAscii, "\n"), DropKind::SfDoors, CommType::Local, -1, "",
       "SpaceDog", 42 * 60, false},
      {"CALLINFO.BBS", "CALLINFO.BBS", Join(CallInfo(), "\r\n"), DropKind::CallInfo, CommType::Local, -1, "",
       "SpaceDog", 2520, true},
      {"callinfo.bbs, MONO", "callinfo.bbs", Join(mono, "\r\n"), DropKind::CallInfo, CommType::Local, -1, "",
       "SpaceDog", 2520, false},
      {"CALLINFO.BBS, no seconds: the minutes", "CALLINFO.BBS", Join(noSeconds, "\r\n"), DropKind::CallInfo,
       CommType::Local, -1, "", "SpaceDog", 42 * 60, true},
  };
  for (const Good& c : cases) ExpectParsed(c);
  EXPECT_EQ(door::ParseDropFile("SFDOORS.DAT", Join(SfDoors(), "\n")).caller.node, 3u);

  auto set = [](std::vector<std::string> lines, std::size_t index, std::string value) {
    lines[index] = value;
    return lines;
  };
  auto with = [&](std::vector<std::string> lines, std::size_t index, std::string value) {
    return Join(set(lines, index, value), "\r\n");
  };
  std::vector<std::string> shortChain = Chain();
  shortChain.resize(15);
  struct Bad {
    const char* what;
    std::string name, bytes, error;
  } bad[] = {
      {"short CHAIN.TXT", "CHAIN.TXT", Join(shortChain, "\n"),
       "not a valid CHAIN.TXT: line 16 (seconds left) is missing; the file ends after line 15, and the door "
       "needs lines 1 to 16"},
      {"CHAIN.TXT ANSI 2", "CHAIN.TXT", with(Chain(), 13, "2"),
       "not a valid CHAIN.TXT: line 14 (ANSI) is not 1 or 0"},
      {"CHAIN.TXT time", "CHAIN.TXT", with(Chain(), 15, "lots"),
       "not a valid CHAIN.TXT: line 16 (seconds left) is not a number"},
      {"empty SFDOORS.DAT", "SFDOORS.DAT", "",
       "not a valid SFDOORS.DAT: line 1 (user number) is missing; the file is empty, and the door needs "
       "lines 1 to 10"},
      {"SFDOORS.DAT minutes", "SFDOORS.DAT", with(SfDoors(), 6, "x"),
       "not a valid SFDOORS.DAT: line 7 (minutes left) is not a number"},
      {"SFDOORS.DAT ANSI", "SFDOORS.DAT", with(SfDoors(), 9, "1"),
       "not a valid SFDOORS.DAT: line 10 (ANSI) is not TRUE or FALSE"},
      {"CALLINFO.BBS colour", "CALLINFO.BBS", with(CallInfo(), 5, "ANSI"),
       "not a valid CALLINFO.BBS: line 6 (colour) is not COLOR or MONO"},
      {"CALLINFO.BBS time", "CALLINFO.BBS", Join(set(set(CallInfo(), 4, ""), 8, "x"), "\r\n"),
       "not a valid CALLINFO.BBS: line 9 (seconds left) is not a number"},
  };
  for (const Bad& c : bad) {
    SCOPED_TRACE(c.what);
    DropFile file = door::ParseDropFile(c.name, c.bytes);
    EXPECT_EQ(file.failure, DropFile::Malformed);
    EXPECT_EQ(file.error, c.error);
  }
}

TEST(DropFile, MalformedOnesAreNamedWithTheirLine) {
  auto with = [](std::vector<std::string> lines, std::size_t index, std::string value) {
    lines[index] = value;
    return Join(lines, "\r\n");
  };
  std::vector<std::string> shortDoor32(Door32.begin(), Door32.begin() + 6);
  std::vector<std::string> shortDoorSys = DoorSys();
  shortDoorSys.resize(15);
  std::vector<std::string> shortDorInfo(DorInfo.begin(), DorInfo.begin() + 8);
  std::vector<std::string> noTime = DoorSys();
  noTime[17] = noTime[18] = "lots";
  std::string garbage;
  for (int i = 0; i < 3000; ++i) garbage += static_cast<char>((i * 7919) % 256);
  struct Bad {
    const char* what;
    std::string name, bytes, error;
  } cases[] = {
      {"empty", "DOOR32.SYS", "",
       "not a valid DOOR32.SYS: line 1 (comm type) is missing; the file is empty, and the door needs lines 1 "
       "to 10"},
      {"short DOOR32.SYS", "DOOR32.SYS", Join(shortDoor32, "\r\n"),
       "not a valid DOOR32.SYS: line 7 (handle) is missing; the file ends after line 6, and the door needs "
       "lines 1 to 10"},
      {"comm type 3", "DOOR32.SYS", with(Door32, 0, "3"),
       "not a valid DOOR32.SYS: line 1 (comm type) is not 0, 1 or 2"},
      {"comm type a word", "DOOR32.SYS", with(Door32, 0, "telnet"),
       "not a valid DOOR32.SYS: line 1 (comm type) is not 0, 1 or 2"},
      {"socket handle not a number", "DOOR32.SYS", with(Door32, 1, "socket"),
       "not a valid DOOR32.SYS: line 2 (socket handle) is not a descriptor number"},
      {"socket handle too large", "DOOR32.SYS", with(Door32, 1, "4294967295"),
       "not a valid DOOR32.SYS: line 2 (socket handle) is not a descriptor number"},
      {"minutes a word", "DOOR32.SYS", with(Door32, 8, "many"),
       "not a valid DOOR32.SYS: line 9 (minutes left) is not a number"},
      {"emulation empty", "DOOR32.SYS", with(Door32, 9, ""),
       "not a valid DOOR32.SYS: line 10 (emulation) is not a number"},
      {"short DOOR.SYS", "DOOR.SYS", Join(shortDoorSys, "\r\n"),
       "not a valid DOOR.SYS: line 16 (times on) is missing; the file ends after line 15, and the door needs "
       "lines 1 to 20"},
      {"DOOR.SYS port", "DOOR.SYS", with(DoorSys(), 0, "LPT1:"),
       "not a valid DOOR.SYS: line 1 (port) is not COM0: to COM99:"},
      {"DOOR.SYS time", "DOOR.SYS", Join(noTime, "\r\n"),
       "not a valid DOOR.SYS: line 18 (seconds left) is not a number"},
      {"short DORINFO1.DEF", "DORINFO1.DEF", Join(shortDorInfo, "\n"),
       "not a valid DORINFO1.DEF: line 9 (location) is missing; the file ends after line 8, and the door "
       "needs lines 1 to 12"},
      {"DORINFO1.DEF port", "DORINFO1.DEF", with(DorInfo, 3, "38400"),
       "not a valid DORINFO1.DEF: line 4 (port) is not COM0 to COM99"},
      {"DORINFO1.DEF graphics", "DORINFO1.DEF", with(DorInfo, 9, "ANSI"),
       "not a valid DORINFO1.DEF: line 10 (graphics) is not a number"},
      {"garbage under its name", "DOOR32.SYS", garbage, ""},
      {"garbage under another name", "caller.txt", garbage,
       "not a drop file (none of DOOR32.SYS, DOOR.SYS and DORINFO1.DEF)"},
      {"a text under another name", "notes.txt", "Hello\r\nWorld\r\n",
       "not a drop file (none of DOOR32.SYS, DOOR.SYS and DORINFO1.DEF)"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.what);
    DropFile file = door::ParseDropFile(c.name, c.bytes);
    EXPECT_EQ(file.failure, DropFile::Malformed);
    EXPECT_EQ(file.ExitCode(), door::DropFileMalformedExitCode);
    if (!c.error.empty()) {
      EXPECT_EQ(file.error, c.error);
    }
  }
}

TEST(DropFile, ReadFromAPathOrRefusedWithTheReason) {
  ScratchDirectory scratch("kslapp-dropfile-");
  auto write = [](const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  };
  write("DOOR32.SYS", Join(Door32, "\r\n"));
  DropFile good = door::ReadDropFile("DOOR32.SYS");
  ASSERT_EQ(good.failure, DropFile::None) << good.error;
  EXPECT_EQ(good.caller.handle,
            "Sp\x84"
            "ceDog");

  // Huge: a drop file's lines with megabytes after them.
  std::filesystem::create_directory("huge");
  write("huge/DOOR32.SYS", Join(Door32, "\r\n") + std::string(3 << 20, 'x'));
  DropFile huge = door::ReadDropFile("huge/DOOR32.SYS");
  EXPECT_EQ(huge.failure, DropFile::Malformed);
  EXPECT_EQ(huge.error, "huge/DOOR32.SYS: larger than 64 KiB, which no drop file is");

  DropFile missing = door::ReadDropFile("nowhere/DOOR32.SYS");
  EXPECT_EQ(missing.failure, DropFile::Unreadable);
  EXPECT_EQ(missing.ExitCode(), door::DropFileUnreadableExitCode);
  EXPECT_EQ(missing.error, "nowhere/DOOR32.SYS: No such file or directory");

  std::filesystem::create_directory("DOOR.SYS");
  DropFile directory = door::ReadDropFile("DOOR.SYS");
  EXPECT_EQ(directory.failure, DropFile::Unreadable);
  EXPECT_EQ(directory.error, "DOOR.SYS: is a directory");

  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  DropFile fifo = door::ReadDropFile("fifo");  // would block a reader that opened it plainly
  EXPECT_EQ(fifo.failure, DropFile::Unreadable);
  EXPECT_EQ(fifo.error, "fifo: is not a regular file");

  write("locked.sys", Join(Door32, "\r\n"));
  ::chmod("locked.sys", 0);
  if (::access("locked.sys", R_OK) != 0) {  // as root every file is readable
    DropFile locked = door::ReadDropFile("locked.sys");
    EXPECT_EQ(locked.failure, DropFile::Unreadable);
    EXPECT_EQ(locked.error, "locked.sys: Permission denied");
  }

  write("DORINFO1.DEF", "KsL\r\n");
  DropFile malformed = door::ReadDropFile("DORINFO1.DEF");
  EXPECT_EQ(malformed.failure, DropFile::Malformed);
  EXPECT_EQ(malformed.error,
            "DORINFO1.DEF: not a valid DORINFO1.DEF: line 2 (sysop's first name) is missing; the file ends "
            "after line 1, and the door needs lines 1 to 12");
}

}  // namespace
