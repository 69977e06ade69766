/*
 * Keeps function pointers in two function-local statics that start out null. Each setter swaps in
 * a new value and returns the old one, so a caller can put it back. The calling functions read the
 * pointer at each call and answer null or 1003 while it is empty.
 */
#include "apps/geometry/window/geo_window_hooks.h"

namespace {

constexpr int kCancelled = 1003;

GeoDiffEqFunctionHooks& DiffEqHooks() {
  static GeoDiffEqFunctionHooks hooks;
  return hooks;
}

GeoNumberFormatDialogFn& FormatDialog() {
  static GeoNumberFormatDialogFn dialog = nullptr;
  return dialog;
}

}  // namespace

GeoDiffEqFunctionHooks GeoSetDiffEqFunctionHooks(const GeoDiffEqFunctionHooks& hooks) {
  const GeoDiffEqFunctionHooks previous = DiffEqHooks();
  DiffEqHooks() = hooks;
  return previous;
}

GeoFigure* DiffEqFunctionNew(int32_t type, bool showTypeSelector) {
  auto fn = DiffEqHooks().functionNew;
  return fn ? fn(type, showTypeSelector) : nullptr;
}

GeoFigure* DiffEqFunctionEdit(GeoFigure* figure, bool showTypeSelector) {
  auto fn = DiffEqHooks().functionEdit;
  // A null figure is answered like a cancelled dialog and never reaches the hook.
  return fn && figure ? fn(figure, showTypeSelector) : nullptr;
}

GeoNumberFormatDialogFn GeoSetNumberFormatDialog(GeoNumberFormatDialogFn dialog) {
  const GeoNumberFormatDialogFn previous = FormatDialog();
  FormatDialog() = dialog;
  return previous;
}

int NumberFormatDialogRun(int32_t* format, int32_t options) {
  GeoNumberFormatDialogFn fn = FormatDialog();
  return fn && format ? fn(format, options) : kCancelled;
}
