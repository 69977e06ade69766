// Day numbers and day counts for 1901 to 2099, where every fourth year is a leap year.
#include "apps/finance/fin_routines.h"

#include <initializer_list>

#include "numtext/decimal_round.h"

namespace {

// Converts dates to running day numbers and back, with 1 January 1901 as day 1, and builds day
// counts and date shifts on them. A count is the difference of two day numbers, after the
// month-end adjustments of the 360-day basis. A shift adds to or subtracts from a day number in
// decimal arithmetic, then checks the sum before turning it back into a date. The simple leap rule
// holds because 1900 and 2100 lie outside the range.
bool IsLeap(int year) { return year % 4 == 0; }

// The last day of February of that year, or later.
bool IsFebruaryEnd(int year, int month, int day) { return month == 2 && day >= (IsLeap(year) ? 29 : 28); }

}  // namespace

int32_t FinDaysInMonth(int month) {
  if (month == 2) return 28;
  if (month == 4 || month == 6 || month == 9 || month == 11) return 30;
  return 31;
}

int32_t FinDateSerial(int year, int month, int day) {
  // (year - 1901) x 365.25 in hundredths: its remainder is 75 exactly in leap years.
  const int32_t hundredths = (year - 1901) * 36525;
  // For 1 March 1904: 109575 hundredths give 1095 days and remainder 75, so 1095 + 31 + 29 + 1 =
  // 1156.
  int32_t serial = hundredths / 100;
  const bool leap = hundredths % 100 == 75;
  for (int m = 1; m < month; ++m) serial += FinDaysInMonth(m) + (m == 2 && leap ? 1 : 0);
  return serial + day;
}

int32_t FinDateSerial360(int year, int month, int day, int basis) {
  if (basis != kFinYear360) return FinDateSerial(year, month, day);
  return (year - 1901) * 360 + (month - 1) * 30 + day;
}

void FinSerialToDate(int32_t serial, int* year, int* month, int* day) {
  int32_t rest = serial * 100;
  int32_t years = 0;
  for (int32_t step : {3652500, 365250, 36525}) {
    years *= 10;
    // The steps are 100, 10 and 1 years. The strict comparison keeps 31 December in its year:
    // serial 1461 stops at three years with 36525 left, day 366 of 1904.
    while (rest - step > 0) {
      rest -= step;
      ++years;
    }
  }
  *year = 1901 + years;
  int32_t dayOfYear = (rest + 99) / 100;
  const bool leap = rest % 100 == 25;
  int m = 1;
  for (; m < 12; ++m) {
    const int32_t length = FinDaysInMonth(m) + (m == 2 && leap ? 1 : 0);
    if (dayOfYear <= length) break;
    dayOfYear -= length;
  }
  *month = m;
  *day = dayOfYear;
}

uint16_t FinDaysBetween(DecimalNumber* result, int y1, int m1, int d1, int y2, int m2, int d2, int basis) {
  if (basis == kFinYear360) {
    if (IsFebruaryEnd(y1, m1, d1)) {
      if (IsFebruaryEnd(y2, m2, d2)) d2 = 30;
      d1 = 30;
    }
    // Must follow the February step and precede the cut of d1: a first date at the end of February
    // then counts as 30 and also pulls a second 31 to 30.
    if (d2 == 31 && d1 >= 30) d2 = 30;
    if (d1 == 31) d1 = 30;
  }
  const int32_t days = FinDateSerial360(y2, m2, d2, basis) - FinDateSerial360(y1, m1, d1, basis);
  return BcdFromInt(days, result);
}

uint16_t FinDateShift(uint8_t selector, int basis, int* y1, int* m1, int* d1, int* y2, int* m2, int* d2,
                      DecimalNumber days) {
  if (basis == kFinYear360) return kFinNoResult;
  const bool forward = selector == kFinShiftForward;
  DecimalNumber sum;
  if (BcdFromInt(forward ? FinDateSerial(*y1, *m1, *d1) : FinDateSerial(*y2, *m2, *d2), &sum)) return kFinNoResult;
  sum = forward ? sum + days : sum - days;
  if (BcdGetError(&sum)) return kFinNoResult;
  DecimalNumber whole = sum;
  // A fractional day number is refused, not rounded.
  if (BcdIntPart(&whole) || whole != sum) return kFinNoResult;
  int32_t serial = 0;
  // The range is tested before the conversion to int; on failure no date is written.
  if (sum < DecimalNumber(1) || sum > DecimalNumber(kFinLastSerial) || BcdToInt(&sum, &serial)) return kFinNoResult;
  if (forward) {
    FinSerialToDate(serial, y2, m2, d2);
  } else {
    FinSerialToDate(serial, y1, m1, d1);
  }
  return 0;
}
