/*
 * Keeps one process-wide copy of each table in a function-local static, built on first use; a
 * setter replaces the whole table, and getters return live references.
 */
#include "program/prg_stat_services.h"

namespace {

PrgStatKernels& Kernels() {
  static PrgStatKernels kernels;
  return kernels;
}

PrgStatHooks& Hooks() {
  static PrgStatHooks hooks;
  return hooks;
}

}  // namespace

void PrgSetStatKernels(const PrgStatKernels& kernels) { Kernels() = kernels; }
const PrgStatKernels& PrgGetStatKernels() { return Kernels(); }
void PrgSetStatHooks(const PrgStatHooks& hooks) { Hooks() = hooks; }
const PrgStatHooks& PrgGetStatHooks() { return Hooks(); }
