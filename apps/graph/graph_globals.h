// The globals of the graph applications in one place, with their reset for tests.
#pragma once

#include <cstdint>

#include "apps/graph/graph_settings.h"
#include "apps/graph/stat_graph_plot.h"
#include "apps/main/window_classes.h"

// One saved view window: the record, the two logarithmic-axis flags and whether it holds one.
struct SavedViewWindow {
  ViewWindowRecord record{};
  int logX = 0;
  int logY = 0;
  int hasValue = 0;
};

struct GraphAppGlobals {
  // The program-wide "Original" and "Previous" view windows of every graph window.
  SavedViewWindow original;
  SavedViewWindow previous;
  // The statistics application's services, filled by its installers.
  StatGraphServices stat;
  // Makers of the graph window's modes 3000 to 3002 (sequence, conics, statistics graphs);
  // null where no library has offered its class.
  AppWindowMaker modeMakers[3] = {};
};

GraphAppGlobals& GraphAppState();
// Every global back to its start value: no saved view windows, no statistics services, no
// mode makers.
void GraphAppResetState();
