// One filling of one form, from its dated screen to its saved report.
#pragma once

#include "common/form_kind.h"

void RunForm(FormKind kind);
