// The field tables: shared fields first, then the six whose place differs by form.
#include "forms/field_table.h"

#include "forms/application_record.h"

namespace {

constexpr FieldSpec Line(uint8_t x, uint8_t y, uint8_t maxLen, bool upCaseAll = false) {
  return {x, y, maxLen, upCaseAll, false};
}

// Index 0 is unused; fields 8-10 and 21-23 come from the per-form table.
constexpr FieldSpec SharedFields[28] = {
    {},
    Line(16, 2, 22),
    Line(16, 3, 22),
    Line(16, 4, 2),
    Line(16, 5, 22),
    Line(16, 6, 22),
    Line(16, 7, 22),
    Line(16, 8, 22, true),
    {},
    {},
    {},
    Line(5, 15, 33),
    Line(5, 16, 33),
    Line(5, 17, 33),
    Line(43, 5, 36),
    Line(43, 6, 36),
    Line(43, 7, 36),
    Line(52, 10, 27),
    Line(52, 11, 27),
    Line(52, 12, 27),
    Line(52, 13, 27),
    {},
    {},
    {},
    {3, 20, 76, false, true},
    {3, 21, 76, false, true},
    {3, 22, 76, false, true},
    {3, 23, 76, false, true},
};

// Fields 8, 9, 10, 21, 22, 23 of each form, in menu order.
constexpr FieldSpec FormFields[FormKindCount][6] = {
    {Line(20, 10, 18), Line(20, 11, 18), Line(20, 12, 18), Line(57, 15, 22), Line(57, 16, 22),
     Line(57, 17, 22)},
    {Line(20, 10, 18), Line(20, 11, 18), Line(20, 12, 18), Line(57, 15, 22), Line(57, 16, 22),
     Line(57, 17, 22)},
    {Line(20, 10, 18), Line(20, 11, 18), Line(20, 12, 18), Line(57, 15, 22), Line(57, 16, 22),
     Line(57, 17, 22)},
    {Line(30, 10, 8), Line(30, 11, 8), Line(30, 12, 8), Line(53, 15, 26), Line(53, 16, 26), Line(53, 17, 26)},
    {Line(17, 10, 1), Line(17, 11, 1), Line(17, 12, 1), Line(41, 17, 38), {}, {}},
};

// Calls use(slot) with the record's slot of a field.
template <class Use>
void WithSlot(uint8_t field, Use use) {
  ApplicationRecordData& r = ApplicationRecord;
  switch (field) {
    case 1: return use(r.Handle);
    case 2: return use(r.RealName);
    case 3: return use(r.Age);
    case 4: return use(r.VoiceNumber);
    case 5: return use(r.Country);
    case 6: return use(r.ModemBps);
    case 7: return use(r.CpuType);
    case 8: return use(r.FormSpecific1);
    case 9: return use(r.FormSpecific2);
    case 10: return use(r.FormSpecific3);
    case 11:
    case 12:
    case 13: return use(r.BestBoards[field - 11]);
    case 14:
    case 15:
    case 16: return use(r.GroupAffiliations[field - 14]);
    case 17: return use(r.BbsName);
    case 18: return use(r.BbsNumber);
    case 19: return use(r.BbsNup);
    case 20: return use(r.BbsUsers);
    case 21: return use(r.FormSpecific4);
    case 22: return use(r.FormSpecific5);
    case 23: return use(r.FormSpecific6);
    case 24: return use(r.LastWords1);
    case 25: return use(r.LastWords2);
    case 26: return use(r.LastWords3);
    case 27: return use(r.LastWords4);
  }
}

}  // namespace

FieldSpec FieldOf(FormKind kind, uint8_t field) {
  if (field >= 8 && field <= 10) return FormFields[static_cast<int>(kind)][field - 8];
  if (field >= 21 && field <= 23) return FormFields[static_cast<int>(kind)][field - 21 + 3];
  return field < 28 ? SharedFields[field] : FieldSpec{};
}

std::string_view StoredAnswer(uint8_t field) {
  std::string_view text;
  WithSlot(field, [&](const auto& slot) { text = slot.View(); });
  return text;
}

void StoreAnswer(uint8_t field, std::string_view text) {
  WithSlot(field, [&](auto& slot) { slot.Set(text); });
}
