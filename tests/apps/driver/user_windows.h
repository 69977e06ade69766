// The application windows a user opens by number, and the script rows that open each one as
// far as its first screen (a window that asks for its set-up first is answered with OK); and
// the windows a user reaches only from another window, with the rows that bring each up.
#pragma once

#include <string>
#include <vector>

#include "apps/main/window_classes.h"
#include "apps/main/window_numbers.h"

// The numbers AppOpenWindow takes whose class the installed software registered, but the
// statistics' calculation view (241) and wizard (242): they show a calculation the statistics
// editor hands them and open from there (OwnedWindowOpenings).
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

// A window that only another window opens, and the way a user gets there from a fresh start:
// the owner opened, then its menus and tool buttons tapped where drawn, keys and typed text.
struct OwnedWindowOpening {
  int number;     // the window table's number, which names the window
  int shown;      // the number the open window carries (a conics graph is a graph window)
  const char* rows;
};

inline const std::vector<OwnedWindowOpening>& OwnedWindowOpenings() {
  static const std::vector<OwnedWindowOpening> openings = {
      // The program output window: a program that prints, called on Main's entry line.
      {215, 215,
       "program\tmain\\p\tPrint 1+2\\x0DPrint \"Hello\"\n"
       "open\t203\ntype\tp(\nkey\tEXE\n"},
      // The conics graph: an ellipse typed into the conics editor and drawn by its first tool.
      {222, 204, "open\t211\ntype\tx^2/4+y^2=1\nkey\tEXE\ntool\t1\n"},
      // Geometry's animation table (a plain application window, 150): a point on a circle
      // animated along it, the point chosen alone and the animation indicator tapped.
      {219, 150,
       "open\t206\nmenu\tDraw>Circle\npen\t80,100\npen\t100,100\nmenu\tDraw>Point\npen\t80,80\n"
       "menu\tView>Select\npen\t80,80\npen\t60,100\nmenu\tEdit>Animate>Add Animation\n"
       "pen\t30,200\npen\t80,80\npen\t124,20\n"},
      // The spreadsheet's graph: two columns typed, selected and drawn as a scatter graph.
      {227, 227,
       "open\t228\ntype\t3\nkey\tEXE\ntype\t1\nkey\tEXE\ntype\t2\nkey\tEXE\nkey\tUP\nkey\tUP\nkey\tUP\n"
       "key\tRIGHT\ntype\t10\nkey\tEXE\ntype\t30\nkey\tEXE\ntype\t20\nkey\tEXE\n"
       "menu\tEdit>Select Range\nkey\tBS\nkey\tBS\nkey\tBS\nkey\tBS\nkey\tBS\nkey\tBS\ntype\tA1:B3\ntap\t0\t1002\n"
       "menu\tGraph>Scatter\n"},
      // The spreadsheet's cell viewer, over a cell with a number and one with a formula.
      {229, 229, "open\t228\ntype\t3\nkey\tEXE\ntype\t=A1*2\nkey\tEXE\nkey\tUP\nmenu\tEdit>Cell Viewer\n"},
      // The statistics calculation view: two lists typed into the list editor, a linear
      // regression drawn beside it, and the graph's Calc > DispStat.
      {241, 241,
       "open\t212\npress\t212\t261\ntype\t1\nkey\tEXE\ntype\t2\nkey\tEXE\ntype\t3\nkey\tEXE\n"
       "key\tRIGHT\nkey\tUP\nkey\tUP\nkey\tUP\ntype\t2\nkey\tEXE\ntype\t4\nkey\tEXE\ntype\t5\nkey\tEXE\n"
       "menu\tCalc>Linear Reg\ntap\t0\t100\t1\ntap\t0\t101\t2\ntap\t0\t1002\ntap\t0\t1002\n"
       "menu\tCalc>DispStat\n"},
      // The statistics calculation wizard, from the list editor's Calc menu.
      {242, 242, "open\t212\nmenu\tCalc>Test\n"},
  };
  return openings;
}

inline std::vector<int> OwnedWindowNumbers() {
  std::vector<int> numbers;
  for (const OwnedWindowOpening& o : OwnedWindowOpenings()) numbers.push_back(o.number);
  return numbers;
}

inline std::string OpenWindowScript(int number) {
  for (const OwnedWindowOpening& o : OwnedWindowOpenings())
    if (o.number == number) return o.rows;
  std::string script = "open\t" + std::to_string(number) + "\n";
  if (number == 231) script += "press\t0\t1002\n";  // the probability set-up: its defaults
  return script;
}
