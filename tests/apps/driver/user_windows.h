// The application windows a user opens by number, and the script rows that open each one as
// far as its first screen (a window that asks for its set-up first is answered with OK).
#pragma once

#include <string>
#include <vector>

#include "apps/main/window_classes.h"
#include "apps/main/window_numbers.h"

// The numbers AppOpenWindow takes whose class the installed software registered, but the
// statistics' calculation view (241) and wizard (242): they show a calculation the statistics
// editor hands them and open from there.
inline std::vector<int> UserWindowNumbers() {
  std::vector<int> numbers;
  int count = 0;
  const AppWindowNumberInfo* rows = AppWindowNumbers(&count);
  for (int i = 0; i < count; ++i)
    if ((rows[i].openedBy & kAppOpenedByOpenWindow) && AppWindowClassMaker(rows[i].number) &&
        rows[i].number != 241 && rows[i].number != 242)
      numbers.push_back(rows[i].number);
  return numbers;
}

inline std::string OpenWindowScript(int number) {
  std::string script = "open\t" + std::to_string(number) + "\n";
  if (number == 231) script += "press\t0\t1002\n";  // the probability set-up: its defaults
  return script;
}
