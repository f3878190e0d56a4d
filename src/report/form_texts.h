// The title and the form's own labels of each report, by form.
#pragma once

#include <string_view>

#include "common/form_kind.h"

struct FormTexts {
  std::string_view Title;
  std::string_view UpperLabels[3];  // before FormSpecific1-3
  std::string_view LowerLabels[3];  // before FormSpecific4-6
  int LowerCount;                   // the request asks one lower question only
};

const FormTexts& FormTextsOf(FormKind kind);
