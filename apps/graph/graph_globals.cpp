// The globals of the graph applications.
#include "apps/graph/graph_globals.h"

#include "apps/graph/graph_editor.h"

namespace {
GraphAppGlobals g_graph;
}  // namespace

GraphAppGlobals& GraphAppState() { return g_graph; }

void GraphAppResetState() {
  // The prepared graphs are released through the services, before they go.
  GraphFreePreparedStatPlots();
  GraphFreePendingBuiltInText();
  g_graph = GraphAppGlobals{};
}
