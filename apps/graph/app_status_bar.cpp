// The status bar of the graph-family windows.
#include "apps/graph/app_status_bar.h"

#include <algorithm>
#include <string>

#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_window.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"

#include "cas/core/cas_settings.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "ui/ui_screen.h"

namespace {

// Turns the set-up flags into the bar's texts, and taps on those texts back into settings. A tap
// changes the setting first and the common refresh then reads the flags again, so the bar keeps no
// copy of a setting. The text mode swaps the standard fields for one wide field, and the inherited
// id records which set of fields exists, so hints and coordinates are accepted in that mode alone.
constexpr uint16_t kAngleField = 2;
constexpr uint16_t kComplexField = 3;
constexpr uint16_t kAutoField = 4;
constexpr int kAngleFlag = 2, kComplexFlag = 3, kAutoFlag = 24;
constexpr int kMsgDeg = 67, kMsgRad = 68, kMsgGra = 1526;
constexpr int kMsgCplx = 75, kMsgReal = 76, kMsgAuto = 114, kMsgRangeHint = 1544;

constexpr int kPointerDigits = 9;

std::string NineDigits(const DecimalNumber& value) {
  char out[kNumTextSize] = {};
  // Only finite values are rounded; a value of another class goes to the text conversion
  // unchanged.
  const DecimalNumber rounded = BcdClassify(&value) == kDecimalFinite ? DecRoundToDigits(value, kPointerDigits) : value;
  BcdToTextStandard(&rounded, out);
  return out;
}

const char* Text(int number) {
  const char* t = MsgGetText(number);
  return t ? t : "";
}

}  // namespace

AppStatusBar::AppStatusBar(int autoVariant) : autoField_(autoVariant ? 1 : 0) {
  AddStandardFields();
  Refresh();
}

void AppStatusBar::AddStandardFields() {
  AddField(25, kAngleField, "");
  if (autoField_) {
    AddField(30, kAutoField, "");
  } else {
    AddField(26, kComplexField, "");
  }
}

void AppStatusBar::Redraw() {
  RepaintNow();
}

bool AppStatusBar::RefreshIfBar(UiObject* statusLine) {
  // The cast also yields null for a null statusLine, so that case answers false too.
  auto* bar = dynamic_cast<AppStatusBar*>(statusLine);
  if (bar) bar->Refresh();
  return bar != nullptr;
}

void AppStatusBar::Refresh() {
  const int unit = StupGetFlag(kAngleFlag);
  if (autoField_) {
    // Units 0, 1 and 2 read the same in both variants, but another value falls to the radian text
    // here and to the degree text in the standard variant.
    SetItemText(kAngleField, Text(unit == 0 ? kMsgDeg : unit == 2 ? kMsgGra : kMsgRad));
    SetItemText(kAutoField, StupGetFlag(kAutoFlag) == 0 ? Text(kMsgAuto) : "");
  } else {
    SetItemText(kAngleField, Text(unit == 1 ? kMsgRad : unit == 2 ? kMsgGra : kMsgDeg));
    SetItemText(kComplexField, Text(StupGetFlag(kComplexFlag) == 2 ? kMsgCplx : kMsgReal));
  }
  Redraw();
}

int16_t AppStatusBar::HandleMessage(UiMessage& m) {
  if (m.type == StatusFieldTap(kAngleField)) {
    CasSetAngleUnit(StatusNextAngleUnit(CasGetAngleUnit()));
    // The angle-valued system variables follow the unit.
    CasConvertAngleVariables();
  } else if (m.type == StatusFieldTap(kComplexField)) {
    CasSetComplexFormat(StatusNextComplexFormat(CasGetComplexFormat()));
  } else {
    return LabeledFieldPanel::HandleMessage(m);
  }
  // Only the two handled taps get here, since other messages have already returned through the
  // base class.
  StatusPostModesNotice();
  Refresh();
  StatusInvalidateAndPostRedraw(this);
  return 0;
}

int AppStatusBar::EnterTextMode() {
  if (id != 0) return 0;
  id = kTextMode;
  DestroyFields();
  AddField(180, kTextField, "");
  // The line is narrower than the field asks: it ends at the line's end, as a last item does.
  Layout();
  return 1;
}

void AppStatusBar::LeaveTextMode() {
  if (id != kTextMode) return;
  id = 0;
  DestroyFields();
  AddStandardFields();
  Refresh();
}

void AppStatusBar::ShowRangeHint(int flag) {
  if (id != kTextMode || !flag) return;
  SetItemText(kTextField, Text(kMsgRangeHint));
  Redraw();
}

void AppStatusBar::ShowPointerCoordinates(UiPoint pen, const GraphWindow* window) {
  if (id != kTextMode || !window || !window->Plotter() || !window->Canvas()) return;
  const GraphPlotter* plotter = window->Plotter();
  const PlotArea& a = plotter->area;
  const UiPoint origin = window->Canvas()->Origin();
  const int lowest = window->FullHeight() ? a.bottom : a.bottom - 1;
  // The left limit moves one column in when the screen width minus 5 is odd: a width of 320 gives
  // 315, so the first usable column is left + 1.
  const int column = std::clamp(pen.x - origin.x, a.left + ((GraphScreenWidth() - 5) & 1), static_cast<int>(a.right));
  // The inner max keeps the upper limit from falling below the lower one on a very low area, as
  // std::clamp requires.
  const int row = std::clamp(pen.y - origin.y, static_cast<int>(a.top), std::max(lowest, static_cast<int>(a.top)));
  // The offsets from the area's left and top edges, converted by the window's plotter.
  DecimalNumber x, y;
  plotter->ColumnToX(&x, a.left + (column - a.left));
  plotter->RowToY(&y, a.top + (row - a.top));
  const std::string text = "(" + NineDigits(x) + "," + NineDigits(y) + ")";
  SetItemText(kTextField, text.c_str());
  Redraw();
}
