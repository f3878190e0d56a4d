// Drop files: what a board tells a door about its caller (DOOR32.SYS, DOOR.SYS, DORINFO1.DEF,
// CHAIN.TXT, SFDOORS.DAT, CALLINFO.BBS), parsed as a value with no I/O, and read from a path
// with every failure named.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace door {

// Exit codes when the drop file cannot be used (as sysexits.h names them).
inline constexpr int DropFileUnreadableExitCode = 66;
inline constexpr int DropFileMalformedExitCode = 65;
// Larger than any drop file a board writes.
inline constexpr std::size_t MaxDropFileBytes = 64 * 1024;

enum class DropKind { Door32, DoorSys, DorInfo, Chain, SfDoors, CallInfo };
enum class CommType { Local = 0, Serial = 1, Telnet = 2 };

struct Caller {
  DropKind kind = DropKind::Door32;
  CommType commType = CommType::Local;
  int socket = -1;  // CommType::Telnet: the connected socket's descriptor; -1: standard input
  // The board itself speaks telnet with the caller and hands the door a socket of plain data
  // (Synchronet since 2019: its DOOR32.SYS names the board on line 4).
  bool boardSpeaksTelnet = false;
  unsigned node = 0;             // the board's node, 0: not told
  std::string realName, handle;  // code page 437 bytes as the board wrote them
  uint32_t secondsLeft = 0;      // of the call
  bool cursorAddressing = true;  // false: the caller's emulation is plain ASCII
};

struct DropFile {
  enum Failure { None, Unreadable, Malformed } failure = None;
  std::string error;  // the failure, for a line on stderr (no newline)
  Caller caller;
  int ExitCode() const {
    return failure == Unreadable ? DropFileUnreadableExitCode : DropFileMalformedExitCode;
  }
};

// The kind comes from the file's name (door32.sys, door.sys, dorinfo*.def, chain.txt,
// sfdoors.dat, callinfo.bbs in any case), else from its first lines.
DropFile ParseDropFile(std::string_view fileName, std::string_view bytes);
DropFile ReadDropFile(const std::string& path);

}  // namespace door
