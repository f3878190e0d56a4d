// The answers of the form being filled, and the editing state the editors and the form
// filling share. Never cleared during a run.
#pragma once

#include <cstdint>

#include "common/bounded_string.h"

struct ApplicationRecordData {
  BoundedString<22> Handle;
  BoundedString<22> RealName;
  BoundedString<2> Age;
  BoundedString<22> VoiceNumber;
  BoundedString<22> Country;
  BoundedString<22> ModemBps;
  BoundedString<22> CpuType;
  BoundedString<33> BestBoards[3];
  BoundedString<36> GroupAffiliations[3];
  BoundedString<27> BbsName;
  BoundedString<27> BbsNumber;
  BoundedString<27> BbsNup;
  BoundedString<27> BbsUsers;
  BoundedString<78> LastWords1;
  BoundedString<78> LastWords2;
  BoundedString<76> LastWords3;
  BoundedString<76> LastWords4;
  BoundedString<34> FormSpecific1;
  BoundedString<34> FormSpecific2;
  BoundedString<34> FormSpecific3;
  BoundedString<40> FormSpecific4;
  BoundedString<34> FormSpecific5;
  BoundedString<34> FormSpecific6;
};

extern ApplicationRecordData ApplicationRecord;

inline constexpr uint8_t ConfirmStep = 28;
inline constexpr uint8_t FormDone = 29;

extern uint8_t CurrentField;
extern uint8_t LastEndKey;
extern BoundedString<255> CarryOver;
