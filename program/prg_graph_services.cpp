// The table of the graph applications' services that the interpreter calls.
#include "program/prg_graph_services.h"

namespace {
PrgGraphServices gServices;
}  // namespace

const PrgGraphServices& PrgGetGraphServices() { return gServices; }

PrgGraphServices PrgSetGraphServices(const PrgGraphServices& services) {
  const PrgGraphServices old = gServices;
  gServices = services;
  return old;
}
