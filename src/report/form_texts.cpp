// The report texts of the five forms. The spellings are those of the reports the group has
// always received ("Drawigs Done", "Call's a day"); they stay as they are.
#include "report/form_texts.h"

namespace {

constexpr FormTexts Texts[FormKindCount] = {
    {"ANSi Application Form",
     {"Years Drawing   : ", "Expert At       : ", "Disaster At     : "},
     {"Logo's Drawn    : ", "ASCii Drawn     : ", "ANSi Drawn      : "},
     3},
    {"Coder Application Form",
     {"Years Coding    : ", "Expert At       : ", "Disaster At     : "},
     {"Intro's Done    : ", "Demo's Done     : ", "Others Done     : "},
     3},
    {"VGArtist Application Form",
     {"Years Drawing   : ", "Expert At       : ", "Disaster At     : "},
     {"Logo's Done     : ", "Drawigs Done    : ", "Resolution      : "},
     3},
    {"DiSTSite Application Form",
     {"Years BBS'ing   : ", "Pay for LD calls: ", "Call's a day    : "},
     {"WHQ for         : ", "DiST for        : ", "Nets            : "},
     3},
    {"ANSi Request Form",
     {"Logo (Y/N)      : ", "Drawing (Y/N)   : ", "Poem (Y/N)      : "},
     {"Way of paying   : "},
     1},
};

// Every label is 18 characters and the title line has room for a title of up to 71.
constexpr bool TextsFit() {
  for (const FormTexts& texts : Texts) {
    if (texts.Title.empty() || texts.Title.size() > 71) return false;
    for (std::string_view label : texts.UpperLabels)
      if (label.size() != 18) return false;
    for (int i = 0; i < texts.LowerCount; ++i)
      if (texts.LowerLabels[i].size() != 18) return false;
  }
  return true;
}
static_assert(TextsFit());

}  // namespace

const FormTexts& FormTextsOf(FormKind kind) { return Texts[static_cast<int>(kind)]; }
