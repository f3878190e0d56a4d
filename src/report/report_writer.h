// Writing the ApplicationRecord to the open application file as a report of fixed layout.
#pragma once

#include <string_view>

#include "common/form_kind.h"

// One whole report: 43 lines, 41 for the request, each ended with CR LF.
void WriteReport(FormKind kind);

// The pieces, in the order WriteReport calls them.
void WriteTitleBlock(std::string_view title);
void WriteIdentitySection();
void WriteBoardsSection();
void WriteLastWordsSection();
