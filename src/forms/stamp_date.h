// Today's date stamped into a form's stored screen, which is then shown whole.
#pragma once

#include "common/form_kind.h"

extern const char MonthNames[12][4];

void StampDate(FormKind kind);
