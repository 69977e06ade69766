// The "Edit Animations" window: its rows, their ids, removal and apply.
#include "apps/geometry/animation/geo_animation_edit_window.h"

#include <cstdlib>
#include <new>
#include <string>

#include "apps/geometry/document/geo_animation.h"
#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_valued_relations.h"
#include "cas/core/cas_settings.h"
#include "storage/setup_flags.h"
#include "ui/ui_controls.h"
#include "ui/ui_message.h"
#include "ui/ui_string_field.h"

namespace {

constexpr uint16_t kFieldStyle = 258;  // editable, thin frame
constexpr int16_t kFieldLimit = 32;
constexpr int kFieldWidth = 40;

UiObject* Label(int x, int y, const char* text, uint16_t id) {
  return new UiTextButton(x, y, text, id, 0, GeoAnimationEditWindow::kFont);
}

UiStringField* Entry(int x, int y, const MbString& text, uint16_t id) {
  return new UiStringField(x, y, kFieldWidth, text.Text(), id, kFieldStyle, kFieldLimit, true);
}

// The engine's angle unit from the set-up's for one scope.
class EngineAngleUnit {
 public:
  // The unit in force is read by the initializer before the body changes it, so the destructor can
  // put it back on every way out of the scope. Copying is deleted because a second object would
  // restore the unit twice.
  EngineAngleUnit() : saved_(CasGetAngleUnit()) { CasSetAngleUnit(StupGetEffectiveAngleUnitB()); }
  ~EngineAngleUnit() { CasSetAngleUnit(saved_); }
  EngineAngleUnit(const EngineAngleUnit&) = delete;
  EngineAngleUnit& operator=(const EngineAngleUnit&) = delete;

 private:
  int saved_;
};

}  // namespace

GeoAnimationEditWindow::GeoAnimationEditWindow(const UiRect& rect, AppWindow* geoWindow, GeoDocument* document,
                                               AppFrame* frame)
    : AppWindow(rect, geoWindow, document, frame), geoWindow_(geoWindow) {
  SetScrollMode(kUiScrollVerticalAuto);
  if (document) document->Animation().SetEditorDirty(true);
  Build();
}

GeoAnimationEditWindow* GeoAnimationEditWindow::Open(AppFrame* frame, AppWindow* geoWindow, GeoDocument* document) {
  if (!frame || !document) return nullptr;
  const UiRect rect = frame->OtherPaneRect(geoWindow);
  auto* window = new (std::nothrow) GeoAnimationEditWindow(rect, geoWindow, document, frame);
  if (!window) return nullptr;
  window->SetDependent(true);
  frame->SetPaneWindow(geoWindow, window, true);
  return window;
}

// Null when there is no model or it is not a GeoDocument; callers test for this before touching
// the animation.
GeoDocument* GeoAnimationEditWindow::Document() const { return dynamic_cast<GeoDocument*>(Model()); }

// Null when no child has the id or the child is not a string field, which is how Apply detects a
// row without its fields.
UiStringField* GeoAnimationEditWindow::Field(uint16_t id) { return dynamic_cast<UiStringField*>(Find(id, true)); }

void GeoAnimationEditWindow::ClearRows() {
  // Every child but the bars' objects (type 7) goes.
  UiObject* child = firstChild;
  while (child) {
    // The successor is read first because child may be deleted below.
    UiObject* next = child->next;
    if (child->type != 7) {
      Remove(child, false);
      delete child;
    }
    child = next;
  }
}

// Ids are handed out in sequence from kFirstRowId: three per item (t0, t1, Remove), then one per
// trace. With two items and one trace, the items take 2002 to 2007 and the trace 2008. MapId and
// Apply depend on this layout, so a change here must be made there too.
void GeoAnimationEditWindow::Build() {
  GeoDocument* document = Document();
  // The labels use the text held in names_, so on a rebuild ClearRows must delete the old labels
  // before this runs. A deque's push_back leaves earlier elements in place, so labels already
  // built keep valid text.
  names_.clear();
  const int left = clientRect.left;
  int y = clientRect.top + 1;
  UiObject* steps = Label(left, y, "Steps", 0);
  AddToEnd(steps, false);
  const int stepsBottom = steps->realRect.bottom;
  const int32_t count = document ? document->Animation().Steps() : GeoAnimation::kDefaultSteps;
  AddToEnd(Entry(left + 60, y, MbString(std::to_string(count).c_str()), kStepsId), false);
  y = stepsBottom + 1 + 7;
  UiObject* animations = Label(left, y, "Animations", 0);
  AddToEnd(animations, false);
  animationY_ = animations->realRect.bottom + 1;
  y = animationY_;
  uint16_t id = kFirstRowId;
  if (document) {
    GeoAnimation& animation = document->Animation();
    for (int32_t i = 0; GeoRelation53* item = animation.Item(i); ++i, y += kRowHeight) {
      GeoFigure* point = item->FirstParent();
      names_.push_back(point ? point->NameText() : MbString());
      AddToEnd(Label(2, y, names_.back().Text(), 0), false);
      AddToEnd(Label(32, y, "t0", 0), false);
      AddToEnd(Entry(52, y, item->GetFirstBoundText(), id), false);
      AddToEnd(Label(32, y + 14, "t1", 0), false);
      AddToEnd(Entry(52, y + 14, item->GetSecondBoundText(), static_cast<uint16_t>(id + 1)), false);
      AddToEnd(Label(92, y, "Remove", static_cast<uint16_t>(id + 2)), false);
      id = static_cast<uint16_t>(id + 3);
    }
  }
  UiObject* traces = Label(left, y, "Traces", 0);
  AddToEnd(traces, false);
  traceY_ = traces->realRect.bottom + 1;
  y = traceY_;
  firstTraceId_ = id;
  if (document) {
    GeoAnimation& animation = document->Animation();
    for (int32_t j = 0; const GeoTraceEntry* e = animation.Trace(j); ++j, y += kRowHeight) {
      const auto* point = static_cast<const GeoFigure*>(e->point.Get());
      names_.push_back(point ? point->NameText() : MbString());
      AddToEnd(Label(2, y, names_.back().Text(), 0), false);
      AddToEnd(Label(32, y, "Remove", id), false);
      id = static_cast<uint16_t>(id + 1);
    }
  }
  // With no rows at all this is 2001, below kFirstRowId, so MapId refuses every id.
  lastId_ = static_cast<uint16_t>(id - 1);
}

bool GeoAnimationEditWindow::MapId(uint16_t id, int32_t* row, int* kind) const {
  if (id < kFirstRowId || id > lastId_) return false;
  // Traces are tested first, since the division by three holds only for item ids.
  if (id >= firstTraceId_) {
    *row = id - firstTraceId_;
    *kind = kRemoveTrace;
    return true;
  }
  // For example, id 2006 gives a = 4, hence row 1 and kind 1: the t1 field of the second item.
  const int a = id - kFirstRowId;
  *row = a / 3;
  *kind = a % 3;
  return true;
}

int16_t GeoAnimationEditWindow::Message(UiMessage& m) {
  // A signal's type is the base plus 16 times the control's id plus a code, here 8. Id 2004
  // arrives as base + 32072: the remainder is 8 and the quotient 2004, the first item's Remove
  // when there is one.
  if (m.type >= kUiMsgSignalBase && m.type < 0x8000 && (m.type - kUiMsgSignalBase) % 16 == 8) {
    const auto id = static_cast<uint16_t>((m.type - kUiMsgSignalBase) / 16);
    int32_t row = 0;
    int kind = 0;
    GeoDocument* document = Document();
    if (document && MapId(id, &row, &kind) && (kind == kRemoveItem || kind == kRemoveTrace)) {
      document->BeginEdit();
      if (kind == kRemoveItem) {
        document->Animation().RemoveItem(row, document);
      } else {
        document->Animation().RemoveTrace(row, document);
      }
      document->EndEdit();
      document->Touch();
      // Rows after the removed one move up, so their ids have to be dealt out again before the
      // next signal is mapped.
      Refresh();
      return 0;
    }
  }
  if (m.type == kUiMsgCommand && m.CommandCode() == kViewWindowCommand && geoWindow_) {
    return geoWindow_->Message(m);
  }
  return AppWindow::Message(m);
}

void GeoAnimationEditWindow::SetInactive() {
  Apply();
  AppWindow::SetInactive();
}

void GeoAnimationEditWindow::Refresh() {
  GeoDocument* document = Document();
  if (!document || !document->Animation().NeedsRebuild()) return;
  // Cleared ahead of the rebuild, which replaces all rows with the values the document holds.
  document->Animation().SetEditorDirty(false);
  ClearRows();
  Build();
  Resize(realRect);
  RepaintNow();
}

void GeoAnimationEditWindow::Apply() {
  GeoDocument* document = Document();
  if (!document) return;
  GeoAnimation& animation = document->Animation();
  if (UiStringField* steps = Field(kStepsId)) {
    const std::string text = steps->TextString();
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // strtol leaves end at the start when it finds no number. Thus "abc" is shown as 0 and not
    // stored, while "12abc" is read as 12.
    const bool read = end != text.c_str();
    steps->SetText(std::to_string(read ? value : 0).c_str());
    if (read && value >= 2 && value <= 100) {
      animation.SetSteps(static_cast<int32_t>(value));
    } else {
      animation.SetEditorDirty(true);
    }
  }
  uint16_t id = kFirstRowId;
  // Walks the items in Build's order, three ids apart; the step is in the loop header so that a
  // skipped row does not shift the ids of later ones.
  for (int32_t i = 0; GeoRelation53* item = animation.Item(i); ++i, id = static_cast<uint16_t>(id + 3)) {
    UiStringField* start = Field(id);
    UiStringField* end = Field(static_cast<uint16_t>(id + 1));
    if (!start || !end) continue;
    // Lives for one pass only, so the engine's own unit is back before the next item and before
    // Refresh.
    const EngineAngleUnit unit;
    if (!item->SetBoundsFromText(MbString(start->TextString().c_str()), MbString(end->TextString().c_str()))) {
      animation.SetEditorDirty(true);
    }
  }
  Refresh();
}
