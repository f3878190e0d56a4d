// The report: every field written whole and unchanged after its label, so an empty field
// leaves the label alone with its closing blank.
#include "report/report_writer.h"

#include <string>

#include "common/cp437.h"
#include "forms/application_record.h"
#include "report/app_file.h"
#include "report/form_texts.h"

namespace {

void WriteRule() {
  static const std::string rule(80, "═"_cp437[0]);
  WriteAppLine(rule);
}

void WriteField(std::string_view label, std::string_view text) {
  WriteAppText(label);
  WriteAppLine(text);
}

}  // namespace

void WriteTitleBlock(std::string_view title) {
  WriteRule();
  WriteAppText("-=≡ "_cp437);
  WriteAppText(title);
  // The blanks fill positions length + 9 to 80, which leaves the line exactly 80 wide.
  for (std::size_t position = title.size() + 9; position <= 80; ++position) WriteAppText(" ");
  WriteAppLine(" ≡=-"_cp437);
  WriteRule();
  WriteAppLine();
}

void WriteIdentitySection() {
  const ApplicationRecordData& record = ApplicationRecord;
  WriteField("Handle          : ", record.Handle);
  WriteField("Real Name       : ", record.RealName);
  WriteField("Age             : ", record.Age);
  WriteField("Voice Number    : ", record.VoiceNumber);
  WriteField("Country         : ", record.Country);
  WriteField("Modem BPS       : ", record.ModemBps);
  WriteField("Type of CPU     : ", record.CpuType);
  WriteAppLine();
}

void WriteBoardsSection() {
  const ApplicationRecordData& record = ApplicationRecord;
  static constexpr std::string_view Numbers[3] = {".1. ", ".2. ", ".3. "};
  WriteAppLine();
  WriteAppLine("Best Boards On :");
  for (int i = 0; i < 3; ++i) WriteField(Numbers[i], record.BestBoards[i]);
  WriteAppLine();
  WriteAppLine("Group Affiliations :");
  for (int i = 0; i < 3; ++i) WriteField(Numbers[i], record.GroupAffiliations[i]);
  WriteAppLine();
  WriteAppLine("BBS Information :");
  WriteField(" BBS' Name      : ", record.BbsName);
  WriteField(" BBS' Number    : ", record.BbsNumber);
  WriteField(" NUP            : ", record.BbsNup);
  WriteField(" # Users        : ", record.BbsUsers);
  WriteAppLine();
}

void WriteLastWordsSection() {
  const ApplicationRecordData& record = ApplicationRecord;
  WriteAppLine();
  WriteAppLine("His Famous Last Words To Us");
  WriteField(" - ", record.LastWords1);
  WriteField(" - ", record.LastWords2);
  WriteField(" - ", record.LastWords3);
  WriteField(" - ", record.LastWords4);
  WriteAppLine();
  WriteAppLine();
}

void WriteReport(FormKind kind) {
  const ApplicationRecordData& record = ApplicationRecord;
  const FormTexts& texts = FormTextsOf(kind);
  WriteTitleBlock(texts.Title);
  WriteIdentitySection();
  WriteField(texts.UpperLabels[0], record.FormSpecific1);
  WriteField(texts.UpperLabels[1], record.FormSpecific2);
  WriteField(texts.UpperLabels[2], record.FormSpecific3);
  WriteBoardsSection();
  // The request never asks the fifth and sixth questions, whatever an earlier form left there.
  const std::string_view lower[3] = {record.FormSpecific4, record.FormSpecific5, record.FormSpecific6};
  for (int i = 0; i < texts.LowerCount; ++i) WriteField(texts.LowerLabels[i], lower[i]);
  WriteLastWordsSection();
}
