// The services of higher subsystems that the geometry window uses, as hooks
// that geometry owns and those subsystems fill at start-up: the Function
// dialog of the differential-equation graph (new function, edit a curve's
// definition) and the spreadsheet's number-format dialog. With nothing
// installed a call answers as a cancelled dialog.
#pragma once

#include <cstdint>

class GeoFigure;

struct GeoDiffEqFunctionHooks {
  // A new function figure of the type (17, 19 or 20), or null.
  GeoFigure* (*functionNew)(int32_t type, bool showTypeSelector) = nullptr;
  // A changed copy of the figure whose definition the caller takes, or null.
  GeoFigure* (*functionEdit)(GeoFigure* figure, bool showTypeSelector) = nullptr;
};

// Installs both entries (null ones uninstall) and returns the previous pair.
GeoDiffEqFunctionHooks GeoSetDiffEqFunctionHooks(const GeoDiffEqFunctionHooks& hooks);
GeoFigure* DiffEqFunctionNew(int32_t type, bool showTypeSelector);
GeoFigure* DiffEqFunctionEdit(GeoFigure* figure, bool showTypeSelector);

// The number-format dialog on a format value (in and out); 1002 on OK.
using GeoNumberFormatDialogFn = int (*)(int32_t* format, int32_t options);
GeoNumberFormatDialogFn GeoSetNumberFormatDialog(GeoNumberFormatDialogFn dialog);
// 1003 (cancelled) without an installed dialog.
int NumberFormatDialogRun(int32_t* format, int32_t options);
