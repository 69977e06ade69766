// The status bar of the graph-family windows.
#include "apps/graph/app_status_bar.h"

#include "cas/core/cas_settings.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "ui/ui_screen.h"

namespace {

constexpr uint16_t kAngleField = 2;
constexpr uint16_t kComplexField = 3;
constexpr uint16_t kAutoField = 4;
constexpr int kAngleFlag = 2, kComplexFlag = 3, kAutoFlag = 24;
constexpr int kMsgDeg = 67, kMsgRad = 68, kMsgGra = 1526;
constexpr int kMsgCplx = 75, kMsgReal = 76, kMsgAuto = 114, kMsgRangeHint = 1544;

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
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  s->Invalidate(realRect);
  s->BeginDraw(this);
  Draw();
  s->EndDraw();
}

void AppStatusBar::Refresh() {
  const int unit = StupGetFlag(kAngleFlag);
  if (autoField_) {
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
