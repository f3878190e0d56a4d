// The door's telnet: what a caller's client sends, split anywhere, comes out as its keys, the
// door's replies and the window size; the door's own bytes go out escaped.
#include "door/telnet.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using namespace std::string_literals;

struct Result {
  std::string data, replies;
  int columns = 0, rows = 0;
  std::string type;
};

// Feeds bytes in pieces of the given size (0: all at once), into a state that has greeted.
Result Feed(door::TelnetState& state, const std::string& bytes, std::size_t piece = 0) {
  Result result;
  if (piece == 0) piece = bytes.size() + 1;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    door::TelnetInput input;
    std::string part = bytes.substr(at, piece);
    door::TelnetFeed(state, reinterpret_cast<const uint8_t*>(part.data()), part.size(), input);
    result.data += input.data;
    result.replies += input.replies;
    if (input.columns != 0) result.columns = input.columns, result.rows = input.rows;
    if (!input.terminalType.empty()) result.type = input.terminalType;
  }
  return result;
}

door::TelnetState Greeted() {
  door::TelnetState state;
  door::TelnetGreeting(state);
  return state;
}

TEST(Telnet, GreetingOffersWhatADoorNeeds) {
  door::TelnetState state;
  EXPECT_EQ(door::TelnetGreeting(state),
            "\xff\xfb\x01\xff\xfb\x03\xff\xfb\x00"s              // WILL ECHO, SGA, BINARY
            "\xff\xfd\x00\xff\xfd\x03\xff\xfd\x1f\xff\xfd\x18"s  // DO BINARY, SGA, NAWS, TTYPE
            "\xff\xfa\x18\x01\xff\xf0"s                          // TTYPE SEND
            "\xff\xfd\x06"s);                                    // DO TIMING-MARK
  EXPECT_TRUE(door::TelnetNegotiating(state));
}

TEST(Telnet, InputTable) {
  struct Case {
    Case(const char* what, std::string in, std::string data, std::string replies, int columns = 0,
         int rows = 0, std::string type = "")
        : what(what), in(in), data(data), replies(replies), columns(columns), rows(rows), type(type) {}
    const char* what;
    std::string in, data, replies;
    int columns, rows;
    std::string type;
  } cases[] = {
      {"plain keys", "abc", "abc", ""},
      {"CR NUL is Enter", "ab\r\0cd"s, "ab\rcd", ""},
      {"CR LF is Enter", "ab\r\ncd", "ab\rcd", ""},
      {"CR alone is Enter", "ab\rcd", "ab\rcd", ""},
      {"two Enters", "\r\n\r\0"s, "\r\r", ""},
      {"LF alone stays", "a\nb", "a\nb", ""},
      {"NUL alone stays", "a\0b"s, "a\0b"s, ""},
      {"a doubled FFh is one data byte",
       "a\xff\xff"
       "b",
       "a\xff"
       "b",
       ""},
      {"NOP, GA, AYT, IP, BRK, DM, a stray SE in a field",
       "H\xff\xf1"
       "a\xff\xf9n\xff\xf6s\xff\xf4\xff\xf3\xff\xf2\xff\xf0",
       "Hans", ""},
      {"an unknown command byte",
       "a\xff\x10"
       "b",
       "ab", ""},
      {"acks of the greeting need no reply", "\xff\xfd\x01\xff\xfd\x03\xff\xfd\x00\xff\xfb\x00\xff\xfb\x03"s,
       "", ""},
      {"the window size", "\xff\xfb\x1f\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0"s, "", "", 80, 24},
      {"a window 255 wide: its FFh doubled", "\xff\xfb\x1f\xff\xfa\x1f\x00\xff\xff\x00\x1e\xff\xf0"s, "", "",
       255, 30},
      {"a size of 0 is unknown", "\xff\xfb\x1f\xff\xfa\x1f\x00\x00\x00\x18\xff\xf0"s, "", ""},
      {"the terminal type, asked with the greeting, is not asked again", "\xff\xfb\x18", "", ""},
      {"the terminal type", "\xff\xfb\x18\xff\xfa\x18\x00XTERM-256COLOR\xff\xf0"s, "", "", 0, 0,
       "XTERM-256COLOR"},
      {"a terminal type with controls is none", "\xff\xfb\x18\xff\xfa\x18\x00\x1b[2J\xff\xf0"s, "", ""},
      // A caller that agreed to the options with the board before the door started answers no DO
      // again (RFC 1143): its sizes and its type count all the same.
      {"a size from a caller that agreed before", "\xff\xfa\x1f\x00\x46\x00\x14\xff\xf0"s, "", "", 70, 20},
      {"a type from a caller that agreed before",
       "\xff\xfa\x18\x00"
       "ANSI\xff\xf0"s,
       "", "", 0, 0, "ANSI"},
      {"a later size counts",
       "\xff\xfb\x1f\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0"
       "a\xff\xfa\x1f\x00\x64\x00\x1e\xff\xf0"s,
       "a", "", 100, 30},
      {"options not offered are refused", "\xff\xfb\x05\xff\xfd\x27", "", "\xff\xfe\x05\xff\xfc\x27"},
      {"a refused echo is answered once", "\xff\xfe\x01\xff\xfe\x01", "", ""},
      {"a subnegotiation of another option is read away",
       "a\xff\xfa\x27\x01"
       "abc\xff\xf0"
       "b",
       "ab", ""},
      {"a long subnegotiation is read away",
       "a\xff\xfa\x18\x00"s + std::string(500, 'X') +
           "\xff\xf0"
           "b",
       "ab", ""},
      {"a command inside a subnegotiation ends it",
       "\xff\xfa\x1f\x00\xff\xf1"s
       "ab",
       "ab", ""},
      {"keys between negotiations",
       "H\xff\xfb\x1f"
       "a\xff\xfa\x1f\x00\x64\x00\x1e\xff\xf0n\r\ns"s,
       "Han\rs", "", 100, 30},
  };
  for (const Case& c : cases) {
    for (std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
      SCOPED_TRACE(std::string(c.what) + ", in pieces of " + std::to_string(piece));
      door::TelnetState state = Greeted();
      Result result = Feed(state, c.in, piece);
      EXPECT_EQ(result.data, c.data);
      EXPECT_EQ(result.replies, c.replies);
      EXPECT_EQ(result.columns, c.columns);
      EXPECT_EQ(result.rows, c.rows);
      EXPECT_EQ(result.type, c.type);
    }
  }
}

TEST(Telnet, NegotiationEndsWhenTheCallerHasAnsweredOrRefused) {
  door::TelnetState told = Greeted();
  Feed(told, "\xff\xfb\x1f\xff\xfb\x18");
  EXPECT_TRUE(door::TelnetNegotiating(told));  // willing, but not told yet
  Feed(told, "\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0"s);
  EXPECT_TRUE(door::TelnetNegotiating(told));
  Feed(told, "\xff\xfa\x18\x00VT100\xff\xf0"s);
  EXPECT_FALSE(door::TelnetNegotiating(told));

  door::TelnetState refused = Greeted();
  Feed(refused, "\xff\xfc\x1f\xff\xfc\x18");
  EXPECT_FALSE(door::TelnetNegotiating(refused));

  // Either answer to the timing mark, which comes after every answer before it, ends it: also
  // where the caller agreed to the options with the board and answers no DO for them again.
  for (const std::string& mark : {"\xff\xfb\x06"s, "\xff\xfc\x06"s}) {
    door::TelnetState agreed = Greeted();
    Result result = Feed(agreed, mark);
    EXPECT_FALSE(door::TelnetNegotiating(agreed));
    EXPECT_EQ(result.replies, "");  // a mark needs no reply
  }
  // Both already agreed with the board: the answers to the greeting's questions end it.
  door::TelnetState before = Greeted();
  Feed(before,
       "\xff\xfa\x18\x00"
       "ANSI\xff\xf0\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0"s);
  EXPECT_TRUE(before.sizeAnswered && before.typeAnswered);
}

// A caller's answer that says nothing usable ends the wait for it as well as a good one does.
TEST(Telnet, NegotiationEndsOnAnAnswerThatSaysNothingUsable) {
  const std::string willBoth = "\xff\xfb\x1f\xff\xfb\x18"s;
  const std::string goodSize = "\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0"s;
  const std::string goodType = "\xff\xfa\x18\x00VT100\xff\xf0"s;
  struct Case {
    const char* what;
    std::string answers;
  } cases[] = {
      {"a type with controls", goodSize + "\xff\xfa\x18\x00\x1b[2J\xff\xf0"s},
      {"a type that is a path", goodSize + "\xff\xfa\x18\x00../../tmp/x\xff\xf0"s},
      {"a type of 100 kB", goodSize + "\xff\xfa\x18\x00"s + std::string(100000, 'A') + "\xff\xf0"},
      {"an empty type", goodSize + "\xff\xfa\x18\x00\xff\xf0"s},
      {"a size of three bytes", goodType + "\xff\xfa\x1f\x00\x50\x00\xff\xf0"s},
      {"a size of 100 kB", goodType + "\xff\xfa\x1f"s + std::string(100000, 'A') + "\xff\xf0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    door::TelnetState state = Greeted();
    Result result = Feed(state, willBoth + c.answers);
    EXPECT_FALSE(door::TelnetNegotiating(state));
    EXPECT_TRUE(result.type.empty() || result.type == "VT100");
    EXPECT_TRUE(result.columns == 0 || result.columns == 80);
  }
}

TEST(Telnet, OnlyAPlainNameIsATerminalName) {
  for (const char* name : {"xterm", "XTERM-256COLOR", "vt100", "ansi-bbs", "screen.xterm-256color", "rxvt+x",
                           "a_b", "1234567890123456789012345678901234567890"})
    EXPECT_TRUE(door::PlainTerminalName(name)) << name;
  for (const char* name : {"", ".", "..", "../../../tmp/evil", "/etc/passwd", "x/y", "-x", ".hidden", "a b",
                           "x\x1b[2J", "x\r\n", "caf\xe9", "12345678901234567890123456789012345678901"})
    EXPECT_FALSE(door::PlainTerminalName(name)) << name;
}

// A subnegotiation never ended holds no more than its bounded start, however much follows,
// and takes no key; its end in a later read ends it.
TEST(Telnet, AnEndlessSubnegotiationStaysBounded) {
  door::TelnetState state = Greeted();
  Result start = Feed(state, "\xff\xfb\x1f\xff\xfa\x1f"s);
  const std::string megabyte(1 << 20, 'k');
  for (int i = 0; i < 8; ++i) {
    Result flood = Feed(state, megabyte);
    EXPECT_TRUE(flood.data.empty());
    EXPECT_TRUE(flood.replies.empty());
    ASSERT_LE(state.sub.capacity(), 1024u);
  }
  Result after = Feed(state, "\xff\xf0ok"s);
  EXPECT_EQ(after.data, "ok");
  EXPECT_EQ(after.columns, 0);
  Feed(state, "\xff\xfc\x18"s);
  EXPECT_FALSE(door::TelnetNegotiating(state));
}

// Thousands of toggles of an option: a reply for each change the caller asks for and none for
// an answer to the door's own, so that two ends never set each other off (RFC 1143).
TEST(Telnet, AnOptionStormGetsNoMoreRepliesThanItAsks) {
  door::TelnetState state = Greeted();
  Feed(state, "\xff\xfd\x01\xff\xfb\x1f"s);  // the greeting's echo and window size agreed
  std::string storm;
  for (int i = 0; i < 5000; ++i) storm += "\xff\xfe\x01\xff\xfd\x01\xff\xfc\x1f\xff\xfb\x1f\xff\xfb\x63"s;
  Result result = Feed(state, storm, 7);
  // Each DONT ECHO and WONT NAWS is a change (WONT ECHO, DONT NAWS), each DO ECHO and WILL NAWS
  // one too (WILL ECHO, DO NAWS), each WILL of an option not wanted a refusal (DONT).
  EXPECT_EQ(result.replies.size(), 5u * 5000u * 3u);
  EXPECT_TRUE(result.data.empty());
  // The replies fed back as the caller's acks get none.
  door::TelnetState mirror = Greeted();
  Feed(mirror, "\xff\xfd\x01\xff\xfb\x1f"s);
  Result acks = Feed(mirror, "\xff\xfd\x01\xff\xfd\x01\xff\xfb\x1f\xff\xfb\x1f"s);
  EXPECT_EQ(acks.replies, "");
}

TEST(Telnet, OutputDoublesFFhAndKeepsCrWhole) {
  door::TelnetState binary = Greeted();
  Feed(binary, "\xff\xfd\x00"s);
  EXPECT_EQ(door::TelnetOutput(binary,
                               "a\xff"
                               "b\r\n\r"),
            "a\xff\xff"
            "b\r\n\r");
  door::TelnetState plain = Greeted();
  Feed(plain, "\xff\xfe\x00"s);  // the caller will not take binary
  EXPECT_EQ(door::TelnetOutput(plain,
                               "a\xff"
                               "b\r\n\rc\r"),
            "a\xff\xff"
            "b\r\n\r\0c\r\0"s);
}

// Whatever a caller sends, the data bytes are those that a reference reading takes out, and
// the filter never reads a byte twice or loses one across pieces.
TEST(Telnet, RandomInputInRandomPiecesReadsAsAWhole) {
  std::mt19937 random(23);
  const uint8_t alphabet[] = {'a', '\r', '\n', 0, 0xff, 0xfa, 0xf0, 0xfb, 0xfd, 0x1f, 0x18, 0x01};
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    int length = static_cast<int>(random() % 64);
    for (int i = 0; i < length; ++i) bytes += static_cast<char>(alphabet[random() % sizeof alphabet]);
    door::TelnetState whole = Greeted(), pieces = Greeted();
    Result once = Feed(whole, bytes);
    Result split = Feed(pieces, bytes, 1 + random() % 5);
    ASSERT_EQ(once.data, split.data) << "round " << round;
    ASSERT_EQ(once.replies, split.replies) << "round " << round;
    ASSERT_LE(once.data.size(), bytes.size());
  }
}

}  // namespace
