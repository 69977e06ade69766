// The preparation of the statistics graphs for the graph window: the ten settings of "STATSYS"
// (or settings given in memory) turned into ten StatPlotData records with their drawing data,
// the histogram interval asked for, and the view window written to show everything.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

class StatGraphSetting;
class StatPlotData;

class StatGraphPreparer {
 public:
  StatGraphPreparer() = default;

  // The histogram step that suits data from start to max: (max - floor(start)) / 9 rounded to 4
  // significant digits, each step normalised; a step of 0 is 1.
  static DecimalNumber DefaultHistStep(const DecimalNumber& start, const DecimalNumber& max);

  // The ten settings of "STATSYS" into plots[0..count-1] (each a cleared record). *aborted is 0
  // at the start and 1 when the preparation fails or is cancelled. The code (also in result):
  // 0, 50 nothing prepared with the "Graph Function" switch off, 134 the Set Interval dialog
  // closed, or the failing step's code.
  int Prepare(StatPlotData** plots, bool automatic, int count, uint8_t* aborted, bool showErrors,
              bool graphFunctionOn, bool closeDestroys);
  // Settings given in memory, graph i into plots[i + 1]; the view window is always written.
  int PrepareSettings(const StatGraphSetting* settings, StatPlotData** plots, int flag, int count);

  // The work lists of graph i ("sta_WKX" i and so on, 9-byte buffers); f empty without freq.
  static void WorkListNames(int i, char* x, char* y, char* f, bool withFreq);
  static void DeleteWorkLists();
  // The work lists and the drawing lists of every plot.
  static void DeleteAll();
  // The x range widened by a tenth, the y range of the shown plots 1 to count - 1 by a fifth.
  int AutoWindow(const DecimalNumber& xmin, const DecimalNumber& xmax, StatPlotData** plots, int count);
  // Graph i's data lists into its work lists where they need a copy; working names what to use.
  static int CopySettingLists(const StatGraphSetting& setting, StatGraphSetting* working, int i);
  // The drawing data of graph i from its working setting.
  int PrepareOne(int i, const StatGraphSetting& setting, StatPlotData* plot, const StatGraphSetting& working,
                 int32_t* binsOut, const DecimalNumber* maxOverride);

  int result = 0;
};

// A new array of ten cleared plots in *plots, prepared from "STATSYS" (automatic window unless
// set-up flag 24 says otherwise). quiet: no error shown; the code goes to *code (when given) and
// the graph window is told. False, with the plots freed and *plots null, when the preparation
// was aborted.
bool StaPlotArrayCreate(StatPlotData*** plots, int quiet, int* code, int closeDestroys);
// Frees every record and the array (null: nothing).
void StaPlotArrayFree(StatPlotData** plots);
// Gives plot i its drawing lists.
bool StaPlotListsFor(int i, StatPlotData* plot);
// "Previous Reg" off, then the result lists Sres11 to Sres92 deleted.
void StaClearPreviousRegGraphAndLists();
// Writes a view-window range (x: xmin, xmax and xdot; y: ymin, ymax and ydot, the dot sizes from
// the screen's size): 0, 84 a value out of the view window's range (nothing written), 4.
int StaSetViewRange(const DecimalNumber& min, const DecimalNumber& max, bool isX);

// The graph window's statistics services that the preparation and the dialogs provide.
void StatInstallPlotServices();
