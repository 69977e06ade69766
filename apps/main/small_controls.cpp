/*
 * Carries out small, mostly unconnected jobs for the application's windows, from raw stream data
 * to ready-made lists. The stream object reads back the layout it writes and ends up empty when
 * reading fails. The zoom animation runs to its end inside one call: it joins the object manager,
 * draws and removes its frames by inverting, then leaves and gives the focus back. The save
 * warning turns an error code into text and runs a modal dialog. The book helpers share one
 * routine that refits the current page, and both scroll bar classes share one that marks their
 * parts.
 */
#include "apps/main/small_controls.h"

#include <algorithm>
#include <deque>

#include "numtext/decimal_backend.h"
#include "storage/messages.h"
#include "storage/store_error_messages.h"
#include "ui/dialog.h"
#include "ui/ui_message_window.h"
#include "ui/ui_text_view.h"
#include "ui/data_stream.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_message.h"
#include "ui/ui_notebook.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"

namespace {
constexpr int kMsgOn = 141;
constexpr int kMsgOff = 140;
constexpr uint16_t kMsgFocusRequest = 40;
constexpr uint16_t kItemStyle = 0xA041;

// Marks the bar and its direct children, not deeper levels. Parts added later stay unmarked until
// Remark runs again.
void MarkTree(UiObject* bar) {
  if (!bar) return;
  bar->status |= kMarkedScrollBarBit;
  for (UiObject* part = bar->firstChild; part; part = part->next) part->status |= kMarkedScrollBarBit;
}
}  // namespace

// ---------------------------------------------------------------------------
// StreamRawObject

void StreamRawObject::SetData(const void* bytes, int32_t size) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  // A null pointer or a size of 0 or less gives an empty range and so clears the data; size_ then
  // follows what was really stored.
  data_.assign(p, p + (p && size > 0 ? size : 0));
  size_ = static_cast<int32_t>(data_.size());
}

// The record is the size, the class id and the bytes, so 3 bytes of data take 11 in the stream.
// Load depends on this order.
void StreamRawObject::Save(DataStream& stream) {
  const int32_t size = static_cast<int32_t>(data_.size());
  // The size word goes without byte-order conversion: this computer's order.
  stream.WriteBytes(&size, 4);
  stream.WriteInt32(static_cast<int32_t>(classId_));
  if (size > 0) stream.WriteBytes(data_.data(), size);
  size_ = size;
}

void StreamRawObject::Load(DataStream& stream) {
  data_.clear();
  int32_t size = 0;
  // A short read makes the size 0, so no garbage length is used. The class id is still read before
  // the failure check, which then leaves the object empty.
  if (stream.ReadBytes(&size, 4) != 4) size = 0;
  classId_ = static_cast<uint32_t>(stream.ReadInt32());
  size_ = 0;
  if (stream.Failed()) return;
  // Without this check a negative size would skip the loop and end up in size_.
  if (size < 0) {
    stream.SetErrorGeneral();
    return;
  }
  // In pieces: a size beyond the stream fails on the first short piece.
  for (int32_t done = 0; done < size;) {
    // The buffer grows by one piece at a time, so a damaged size word cannot claim much more
    // memory than the stream has bytes for.
    const int32_t piece = std::min(kReadPiece, size - done);
    data_.resize(static_cast<size_t>(done + piece));
    if (stream.ReadBytes(data_.data() + done, piece) != piece || stream.Failed()) {
      data_.clear();
      if (!stream.Failed()) stream.SetErrorGeneral();
      return;
    }
    done += piece;
  }
  size_ = size;
}

// ---------------------------------------------------------------------------
// ZoomRect

ZoomRect::ZoomRect(const UiRect& from, const UiRect& to, uint16_t duration)
    : UiObject(UiRect::Of(0, 0, 159, 239), 0, 0), start_(from), current_(from), target_(to), duration_(duration) {
  // The frame is decoration only: it takes neither pen input nor focus, and it stays in front of
  // the other windows.
  status &= static_cast<uint16_t>(~(kUiPenInput | kUiCanFocus));
  status |= kUiTopLevel | kUiKeptInFront;
}

UiRect ZoomRect::RectAt(int m) const {
  // Moves each edge in a straight line; multiplying before dividing keeps the precision. From 10
  // to 100 with duration 30, m = 15 gives 10 + 90 * 15 / 30 = 55. The duration must not be 0,
  // which Run checks first.
  const auto at = [&](int a, int b) { return static_cast<int16_t>(a + (b - a) * m / duration_); };
  return UiRect::Of(at(start_.left, target_.left), at(start_.top, target_.top), at(start_.right, target_.right),
                    at(start_.bottom, target_.bottom));
}

void ZoomRect::DrawFrame(const UiRect& rect) {
  current_ = rect;
  UiScreen* s = UiGetScreen();
  // Without a screen or while hidden only current_ changes.
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  // Inverting: the second drawing of the same frame takes it away.
  s->Rectangle(this, rect, Brush{1, 0, 0}, 1, 2);
  s->EndDraw();
}

void ZoomRect::Run() {
  if (duration_ == 0) return;
  ObjectManager* manager = UiGetObjectManager();
  // Remembered before the frame is added, so that the same object can get the focus back at the
  // end.
  UiObject* focused = manager ? manager->CurrentInputTarget() : nullptr;
  if (manager) manager->Add(this, false);
  // At least one unit a step: a duration below 15 would otherwise never end.
  const int step = std::max(1, duration_ / 15);
  const uint32_t delay = duration_ / 30u;
  std::deque<int> trail;
  for (int m = 0; m < duration_; m += step) {
    trail.push_back(m);
    ++steps_;
    DrawFrame(RectAt(m));
    // Once kTrail frames are showing, the oldest is inverted again and vanishes. RectAt gives the
    // same rectangle for the same m, which the erasing depends on.
    if (static_cast<int>(trail.size()) >= kTrail) {
      DrawFrame(RectAt(trail.front()));
      trail.pop_front();
    }
    SysBusyWait(delay);
  }
  // Takes away the frames still showing, oldest first and at half the delay, so that each frame
  // has been inverted twice.
  while (!trail.empty()) {
    DrawFrame(RectAt(trail.front()));
    trail.pop_front();
    SysBusyWait(delay / 2);
  }
  if (manager) {
    manager->Remove(this, false);
    // Focus requests still queued are dropped before the focus goes back, so that none of them can
    // move it away afterwards.
    if (MessageQueue* queue = UiGetMessageQueue()) queue->PurgeType(kMsgFocusRequest);
    if (focused) UiSetFocus(focused);
  }
}

// ---------------------------------------------------------------------------
// The save-failure warning

namespace {
constexpr int kMsgWarning = 450;
constexpr int kMsgInsufficientMemory = 353;
constexpr int kMsgNoMessage = 415;
constexpr int kMsgCannotSave = 2207;
constexpr int kMsgMem = 2208;
constexpr int kMsgOkText = 1002;
constexpr int kScrollAfterLines = 9;
constexpr uint16_t kOkButtonId = 1002;
}  // namespace

std::string SaveFailureText(int32_t code) {
  // Codes below 1 skip the table. Codes for which it yields 0 or message 415 also fall back to the
  // memory text, so the warning names a cause in each case.
  int number = code < 1 ? kMsgInsufficientMemory : StoreErrorMessageId(code);
  if (number == kMsgNoMessage || number == 0) number = kMsgInsufficientMemory;
  const char* first = MsgGetText(number);
  const char* advice = MsgGetText(kMsgCannotSave);
  // A missing message counts as empty text, since building a string from null is undefined.
  return std::string(first ? first : "") + (advice ? advice : "");
}

int SaveFailureWarning(int32_t code) {
  auto* dialog = new Dialog(1, 1, MsgGetText(kMsgWarning), nullptr, 2, 0);
  const UiRect& c = dialog->clientRect;
  const std::string text = SaveFailureText(code);
  auto* view = new UiTextView(UiRect::Of(static_cast<int16_t>(c.left + 2), static_cast<int16_t>(c.top + 2),
                                         static_cast<int16_t>(c.right - 2), static_cast<int16_t>(c.bottom - 19)),
                              1, UiTextView::kWordBreak, text.c_str(), UiTextView::kMaximumLength);
  dialog->Add(view, false);
  // The line count is known only once the view has wrapped the text to its width; scrolling is
  // turned on from the tenth line.
  if (view->LineCount() > kScrollAfterLines) view->SetScrollMode(kUiScrollVerticalAuto);
  dialog->Add(new UiPrompt(UiRect::Of(static_cast<int16_t>(c.left + 30), static_cast<int16_t>(c.bottom - 15),
                                      static_cast<int16_t>(c.left + 69), static_cast<int16_t>(c.bottom - 3)),
                           MsgGetText(kMsgMem), kSaveFailureMemId, 0x8080),
              false);
  dialog->Add(new UiPrompt(UiRect::Of(static_cast<int16_t>(c.left + 76), static_cast<int16_t>(c.bottom - 15),
                                      static_cast<int16_t>(c.left + 115), static_cast<int16_t>(c.bottom - 3)),
                           MsgGetText(kMsgOkText), kOkButtonId, 0x8080),
              false);
  ModalHolder holder(dialog);
  return holder.Run();
}

// ---------------------------------------------------------------------------
// Keys, tabbed books, scroll bars, lists

bool KeyCodeIsSpecial(uint16_t code) { return (code >= 0xF1E8 && code <= 0xF308) || (code >= 0xF3A8 && code <= 0xF518); }

namespace {
void FitCurrentPage(UiNotebook* book) {
  // The layout comes first because the page area is taken from it. Only the selected page is
  // fitted; with no valid selection or no client nothing is resized.
  book->Layout();
  const int page = book->SelectedPage();
  if (UiObject* client = page >= 0 && page < book->PageCount() ? book->PageClient(page) : nullptr)
    client->Resize(book->PageArea());
}
}  // namespace

void TabBookResize(UiNotebook* book, const UiRect& rect) {
  if (!book) return;
  book->Resize(rect);
  FitCurrentPage(book);
}

void TabBookMoveBy(UiNotebook* book, int dx, int dy) {
  if (!book) return;
  book->MoveBy(dx, dy);
  FitCurrentPage(book);
}

MarkedVScrollBar::MarkedVScrollBar() { Remark(); }
MarkedVScrollBar::MarkedVScrollBar(const UiRect& rect, const UiScrollInfo& info, uint16_t id)
    : UiVScrollBar(rect, info, id) {
  // Runs after the base constructor, so the parts it has created are there to be marked.
  Remark();
}
void MarkedVScrollBar::Remark() { MarkTree(this); }
MarkedHScrollBar::MarkedHScrollBar() { Remark(); }
MarkedHScrollBar::MarkedHScrollBar(const UiRect& rect, const UiScrollInfo& info, uint16_t id)
    : UiHScrollBar(rect, info, id) {
  Remark();
}
void MarkedHScrollBar::Remark() { MarkTree(this); }

OnOffList::OnOffList(const UiRect& rect, uint16_t id, uint16_t style) : UiDropDownList(rect, id, style) {
  // Appended in order, so On has index 0 and is the initial choice.
  AddToEnd(new UiTextButton(0, 0, MsgGetText(kMsgOn), kOnId, kItemStyle), false);
  AddToEnd(new UiTextButton(0, 0, MsgGetText(kMsgOff), kOffId, kItemStyle), false);
  SelectIndex(0);
}

OffList::OffList(const UiRect& rect, uint16_t id, uint16_t style) : UiDropDownList(rect, id, style) {
  // Uses OnOffList's id for Off, so code that reads the choice can treat both lists alike.
  AddToEnd(new UiTextButton(0, 0, MsgGetText(kMsgOff), OnOffList::kOffId, kItemStyle), false);
  SelectIndex(0);
}
