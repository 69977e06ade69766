/*
 * Keeps two process-wide hooks, both null at first, through which this library reaches the
 * spreadsheet; each setter returns the hook it replaces, so a caller can put it back.
 */
#include "apps/stat/app/stat_sheet_host.h"

namespace {

StatSheetHostHook g_hook = nullptr;
StatSheetOpenHook g_opener = nullptr;

}  // namespace

StatSheetHostHook StatSetSheetHostHook(StatSheetHostHook hook) {
  const StatSheetHostHook previous = g_hook;
  g_hook = hook;
  return previous;
}

StatSheetHost* StatSheetHostOf(AppWindow* window) { return g_hook && window ? g_hook(window) : nullptr; }

StatSheetOpenHook StatSetSheetOpenHook(StatSheetOpenHook hook) {
  const StatSheetOpenHook previous = g_opener;
  g_opener = hook;
  return previous;
}

StatSheetOpenHook StatSheetOpener() { return g_opener; }
