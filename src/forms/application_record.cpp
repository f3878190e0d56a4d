// The record and the editing state, empty and zero at program start.
#include "forms/application_record.h"

ApplicationRecordData ApplicationRecord;
uint8_t CurrentField = 0;
uint8_t LastEndKey = 0;
BoundedString<255> CarryOver;
