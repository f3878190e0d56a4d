// The stamp writes character bytes only, so the title's colours stay as stored.
#include "forms/stamp_date.h"

#include "app/screen_images.h"
#include "common/cell_offset.h"
#include "console/adapter.h"
#include "console/console.h"

const char MonthNames[12][4] = {"Jan", "Feb", "Mar", "Apr", "Mai", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

namespace {

// The first month cell of row 2; day and year follow after one blank each.
int MonthColumn(FormKind kind) {
  return kind == FormKind::AnsiArtist || kind == FormKind::AnsiRequest ? 69 : 70;
}

void PutChar(uint8_t* image, int column, char c) { image[CellOffset(column, 2)] = static_cast<uint8_t>(c); }

void PutTwoDigits(uint8_t* image, int column, int value) {
  PutChar(image, column, static_cast<char>('0' + value / 10 % 10));
  PutChar(image, column + 1, static_cast<char>('0' + value % 10));
}

}  // namespace

void StampDate(FormKind kind) {
  pc::Date today = ReadDate();
  uint8_t* image = FormScreen(kind);
  int column = MonthColumn(kind);
  int month = today.month >= 1 && today.month <= 12 ? today.month : 1;
  for (int i = 0; i < 3; ++i) PutChar(image, column + i, MonthNames[month - 1][i]);
  PutTwoDigits(image, column + 4, today.day);
  PutTwoDigits(image, column + 7, today.year % 100);
  ShowScreenImage(image, 0, ScreenImageBytes);
}
