// The keys of a PC keyboard that terminals send as sequences or with an Esc before them, as
// data: scan codes, their codes with Shift, Ctrl or Alt held, and what names them.
#pragma once

#include <cstdint>

namespace term::keys {

// PC scan codes of the extended keys.
enum Scan : uint8_t {
  ScanAltEsc = 0x01,
  ScanCtrlAt = 0x03,  // NUL alone: Ctrl+@
  ScanShiftTab = 0x0F,
  ScanF1 = 0x3B,
  ScanF2 = 0x3C,
  ScanF3 = 0x3D,
  ScanF4 = 0x3E,
  ScanF5 = 0x3F,
  ScanF6 = 0x40,
  ScanF7 = 0x41,
  ScanF8 = 0x42,
  ScanF9 = 0x43,
  ScanF10 = 0x44,
  ScanHome = 0x47,
  ScanUp = 0x48,
  ScanPgUp = 0x49,
  ScanLeft = 0x4B,
  ScanCentre = 0x4C,  // the keypad's 5 without Num Lock
  ScanRight = 0x4D,
  ScanEnd = 0x4F,
  ScanDown = 0x50,
  ScanPgDn = 0x51,
  ScanInsert = 0x52,
  ScanDelete = 0x53,
  ScanF11 = 0x85,
  ScanF12 = 0x86,
};

// The modifiers held with a key, as xterm's modifier parameter (1 + these bits, Meta 8 read
// as Alt) or urxvt's final byte says.
enum Modifier : uint8_t { NoModifier = 0, Shift = 1, Alt = 2, Ctrl = 4 };

// The scan codes that a key gives on a PC with Shift, Ctrl or Alt held (0: the PC has none; with
// Shift or Ctrl that is the plain key). The keys that a sequence names and that are not here
// (Shift+Tab) have no modified codes.
struct ModifiedScanCode {
  uint8_t scan;
  uint8_t shift, ctrl, alt;
};
inline constexpr ModifiedScanCode ModifiedScanCodes[] = {
    {ScanF1, 0x54, 0x5E, 0x68},  {ScanF2, 0x55, 0x5F, 0x69},  {ScanF3, 0x56, 0x60, 0x6A},
    {ScanF4, 0x57, 0x61, 0x6B},  {ScanF5, 0x58, 0x62, 0x6C},  {ScanF6, 0x59, 0x63, 0x6D},
    {ScanF7, 0x5A, 0x64, 0x6E},  {ScanF8, 0x5B, 0x65, 0x6F},  {ScanF9, 0x5C, 0x66, 0x70},
    {ScanF10, 0x5D, 0x67, 0x71}, {ScanF11, 0x87, 0x89, 0x8B}, {ScanF12, 0x88, 0x8A, 0x8C},
    {ScanHome, 0, 0x77, 0x97},   {ScanUp, 0, 0x8D, 0x98},     {ScanPgUp, 0, 0x84, 0x99},
    {ScanLeft, 0, 0x73, 0x9B},   {ScanCentre, 0, 0x8F, 0},    {ScanRight, 0, 0x74, 0x9D},
    {ScanEnd, 0, 0x75, 0x9F},    {ScanDown, 0, 0x91, 0xA0},   {ScanPgDn, 0, 0x76, 0xA1},
    {ScanInsert, 0, 0x92, 0xA2}, {ScanDelete, 0, 0x93, 0xA3},
};

// The keys that a final byte names after ESC [ (plain, or with xterm's 1;modifier) and after
// ESC O. ESC [ R is not here: it is also a cursor report.
enum Introducer : uint8_t { AfterCsi = 1, AfterSs3 = 2, AfterEither = AfterCsi | AfterSs3 };
struct FinalByteKey {
  uint8_t final;
  uint8_t scan;
  uint8_t after;                   // Introducer bits
  uint8_t modifiers = NoModifier;  // held with the key, as the final byte itself says
};
inline constexpr FinalByteKey FinalByteKeys[] = {
    {'A', ScanUp, AfterEither},
    {'B', ScanDown, AfterEither},
    {'C', ScanRight, AfterEither},
    {'D', ScanLeft, AfterEither},
    {'H', ScanHome, AfterEither},
    {'F', ScanEnd, AfterEither},
    {'K', ScanEnd, AfterCsi},
    {'V', ScanPgUp, AfterCsi},
    {'U', ScanPgDn, AfterCsi},
    {'@', ScanInsert, AfterCsi},
    {'Z', ScanShiftTab, AfterCsi},
    {'P', ScanF1, AfterEither},
    {'Q', ScanF2, AfterEither},
    {'R', ScanF3, AfterSs3},
    {'S', ScanF4, AfterEither},
    {'E', ScanCentre, AfterEither},
    {'G', ScanCentre, AfterCsi},
    // urxvt's Shift and Ctrl arrows; lower-case, so only whole in one read (see TypedAfter).
    {'a', ScanUp, AfterCsi, Shift},
    {'b', ScanDown, AfterCsi, Shift},
    {'c', ScanRight, AfterCsi, Shift},
    {'d', ScanLeft, AfterCsi, Shift},
    {'a', ScanUp, AfterSs3, Ctrl},
    {'b', ScanDown, AfterSs3, Ctrl},
    {'c', ScanRight, AfterSs3, Ctrl},
    {'d', ScanLeft, AfterSs3, Ctrl},
};

// The number of ESC [ n ~ (VT220, xterm, the Linux console, urxvt) and the key it names.
struct TildeNumberKey {
  uint8_t number;
  uint8_t scan;
};
inline constexpr TildeNumberKey TildeNumberKeys[] = {
    {1, ScanHome}, {7, ScanHome}, {2, ScanInsert}, {3, ScanDelete}, {4, ScanEnd},
    {8, ScanEnd},  {5, ScanPgUp}, {6, ScanPgDn},   {11, ScanF1},    {12, ScanF2},
    {13, ScanF3},  {14, ScanF4},  {15, ScanF5},    {17, ScanF6},    {18, ScanF7},
    {19, ScanF8},  {20, ScanF9},  {21, ScanF10},   {23, ScanF11},   {24, ScanF12},
};

// Alt with a key of the typewriter block comes from a terminal as ESC and the key's character,
// shifted or not. On a PC, Alt with a letter, a key of the digit row or of the punctuation
// beside the letters is an extended key, its scan code that of the key with Alt held; Alt with
// a space is a space.
struct AltKeyRow {
  const char* keys;
  uint8_t firstScan;
};
inline constexpr AltKeyRow AltKeyRows[] = {
    {"qwertyuiop[]", 0x10}, {"QWERTYUIOP{}", 0x10}, {"asdfghjkl;'`", 0x1E}, {"ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", 0x2B}, {"|ZXCVBNM<>?", 0x2B},  {"1234567890-=", 0x78}, {"!@#$%^&*()_+", 0x78},
};

// Alt with a key that sends a control code: Backspace (DEL or BS), Enter (CR, or LF as some
// terminals send Enter) and Tab.
struct AltControlKey {
  uint8_t byte;
  uint8_t scan;
};
inline constexpr AltControlKey AltControlKeys[] = {
    {0x7F, 0x0E}, {0x08, 0x0E}, {0x0D, 0x1C}, {0x0A, 0x1C}, {0x09, 0xA5}};

}  // namespace term::keys
