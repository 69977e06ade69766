// The edit line, its entry field, the tool line and the reference keypad.
#include "apps/spreadsheet/ui/sprd_edit_line.h"

#include <algorithm>
#include <string>

#include "apps/spreadsheet/ui/sprd_grid_view.h"
#include "math2d/edit/clip_item.h"
#include "ui/app_frame.h"
#include "ui/key_button.h"
#include "ui/object_manager.h"
#include "ui/tool_bar.h"
#include "ui/tool_icons.h"
#include "ui/ui_caret.h"
#include "ui/ui_controls.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"

namespace {

// Turns what is typed, tapped or picked with the pen into the text of an entry field. Keys and
// taps travel as messages: buttons signal their parent, the keypad hands its character to the
// input target, and the edit line passes cancel upward at once but queues enter and focus news.
// The in-cell tool keeps the field's text as two halves around the cursor, and these must be
// renewed after each lasting change, because picks and inserts rebuild the whole text from them.
// The tool line swaps its buttons for the keypad, and the one not shown is no child of it.
void Post(UiObject* target, uint16_t type, UiObject* source) {
  if (!target) return;
  UiMessage m;
  m.type = type;
  m.target = target;
  m.source = source;
  if (MessageQueue* q = UiGetMessageQueue()) q->Push(m);
}

// Characters in the first bytes of text: a byte from 0xE1 up starts a two-byte one.
int CharsIn(const std::string& text, size_t bytes) {
  int n = 0;
  // String offsets are bytes while SetCursor is given characters, so the callers convert here. For
  // the bytes 41 E2 80 and bytes = 3, i goes 0, 1, 3 and the result is 2.
  for (size_t i = 0; i < bytes && i < text.size(); ++n) i += (static_cast<uint8_t>(text[i]) >= 0xE1) ? 2 : 1;
  return n;
}

// Empty entries stand only at the end of a page, where KeysOn cuts them off: the pages count 12, 9
// and 10 keys. The blank on the last page is a real key, not an empty entry.
constexpr const char* kPage0[SprdRefKeypad::kKeysPerPage] = {":", "$", "\"", "A", "B", "C", "D", "E", "F", "G", "H", "I"};
constexpr const char* kPage1[SprdRefKeypad::kKeysPerPage] = {"J", "K", "L", "M", "N", "O", "P", "Q", "R", "", "", ""};
constexpr const char* kPage2[SprdRefKeypad::kKeysPerPage] = {"S", "T", "U", "V", "W", "X", "Y", "Z", "=", " ", "", ""};

}  // namespace

bool SprdAutoFormula(MbString* text) {
  const std::string t = text->Text();
  // "sin(" becomes "=sin(", while a lone "(" stays as it is. The length test comes first, so the
  // first and last characters are never read from an empty text. A text that already has its "="
  // is left alone, so applying the rule twice adds nothing.
  if (t.size() <= 1 || t[0] == '=' || t.back() != '(') return false;
  *text = ("=" + t).c_str();
  return true;
}

// ---------------------------------------------------------------------------
// SprdEntryField

SprdEntryField::SprdEntryField(const UiRect& rect)
    : UiStringField(rect, "", kId, kEditable | kFramed | kCopyText, -1, true) {}

SprdEntryField::~SprdEntryField() { delete popup_; }

int16_t SprdEntryField::Message(UiMessage& m) {
  switch (m.type) {
    case kUiMsgFocusLost:
      delete popup_;
      popup_ = nullptr;
      break;
    case kUiMsgCommand: {
      const uint16_t code = m.CommandCode();
      // Escape never reaches the base field. The cancel signal is handed to the parent by a direct
      // call, so it has been dealt with before this returns; the edit line passes it on to its own
      // parent.
      if (code == 27) {
        UiMessage cancel;
        cancel.type = SprdEditLine::kCancelSignal;
        cancel.source = this;
        cancel.target = parent;
        if (parent) parent->Message(cancel);
        return 0;
      }
      // The message is changed in place, with its flags kept, and then goes on to the base field
      // as the new command.
      if (code == 606 || code == 607) m.SetCommandFlags(m.CommandFlags(), code == 606 ? 602 : 603);
      break;
    }
    default: break;
  }
  return UiStringField::Message(m);
}

void SprdEntryField::InsertText(const char* text) {
  if (!text) return;
  const std::string now = TextString();
  const int start = GetSelectionStart(), end = GetSelectionEnd();
  // With everything selected the new text stands alone, so the "=" rule looks at it by itself:
  // "sin(" typed over a selected "12" gives "=sin(". An empty field takes the path below instead.
  if (HasSelection() && start == 0 && end >= static_cast<int>(now.size()) && !now.empty()) {
    SelectAll();
    DeleteSelection();
    MbString t(text);
    SprdAutoFormula(&t);
    SetText(t.Text());
    SetCursor(CharsIn(t.Text(), std::string(t.Text()).size()));
    return;
  }
  int at = Cursor();
  std::string left = now.substr(0, static_cast<size_t>(std::min<int>(at, static_cast<int>(now.size()))));
  std::string right = now.substr(left.size());
  // A partial selection overrides the split at the cursor: what lies between start and end belongs
  // to neither half and so disappears.
  if (HasSelection() && start < end) {
    left = now.substr(0, static_cast<size_t>(start));
    right = now.substr(static_cast<size_t>(end));
  }
  MbString joined((left + text + right).c_str());
  // The rule is applied to the joined text, not to the piece inserted. With "sin" in the field and
  // "(" typed at its end, the result is "=sin(" and the cursor offset is 3 + 1 + 1 = 5, behind the
  // bracket; without the extra 1 it would stand before it.
  const bool added = SprdAutoFormula(&joined);
  SetText(joined.Text());
  at = static_cast<int>(left.size() + std::string(text).size()) + (added ? 1 : 0);
  SetCursor(CharsIn(joined.Text(), static_cast<size_t>(at)));
}

bool SprdEntryField::CheckFormulaStart() {
  const std::string t = TextString();
  if (t.empty()) return false;
  // A wholly selected text is replaced by the next insertion, so it does not count as a formula
  // being written.
  if (HasSelection() && GetSelectionStart() == 0 && GetSelectionEnd() >= static_cast<int>(t.size())) return false;
  if (t[0] == '=') return true;
  if (t.back() != '(') return false;
  MbString text(t.c_str());
  SprdAutoFormula(&text);
  SetText(text.Text());
  // The field sends itself the line-end command, so the cursor lands behind the text that was just
  // set.
  UiMessage end;
  end.type = kUiMsgCommand;
  end.SetCommand(603);
  end.target = this;
  Message(end);
  return true;
}

// ---------------------------------------------------------------------------
// SprdEditLine

SprdEditLine::SprdEditLine(const UiRect& rect) : UiWindow(rect, 0) {
  // Everything is measured from the right edge. With right = 159 the cancel button spans 134 to
  // 145, the enter button 147 to 158, and the field ends at 132; a change to one button's width
  // has to be carried through all three.
  const int right = rect.right;
  cancel_ = new UiIconButton(UiRect::Of(right - 25, rect.top, right - 14, rect.top + 11), UiSheetToolIcon(kCancelId),
                             kCancelId);
  enter_ = new UiIconButton(UiRect::Of(right - 12, rect.top, right - 1, rect.top + 11), UiSheetToolIcon(kEnterId),
                            kEnterId);
  field_ = new SprdEntryField(UiRect::Of(rect.left, rect.top, right - 27, rect.bottom));
  Add(cancel_, false);
  Add(enter_, false);
  Add(field_, false);
}

int16_t SprdEditLine::Message(UiMessage& m) {
  switch (m.type) {
    case kUiMsgFocusGained:
      // Focus news is queued, not delivered by a call, and the break lets UiWindow handle the
      // focus change as well.
      Post(parent, kMsgFocusIn, this);
      break;
    case kUiMsgFocusLost:
      Post(parent, kMsgFocusOut, this);
      break;
    case kEnterSignal: {
      // A tap on the enter button becomes a queued command 13 aimed at this line, so it takes the
      // same way as the Enter key and runs after the current message is finished.
      UiMessage enter;
      enter.type = kUiMsgCommand;
      enter.SetCommand(13);
      enter.target = this;
      enter.source = this;
      if (MessageQueue* q = UiGetMessageQueue()) q->Push(enter);
      return 0;
    }
    case kCancelSignal:
      // This comes from the cancel button or from Escape in the entry field. The same message goes
      // up unchanged; without a parent it is dropped.
      if (parent) return parent->Message(m);
      return 0;
    default: break;
  }
  return UiWindow::Message(m);
}

bool SprdGetClipboardText(MbString* out) {
  const ClipItem* item = nullptr;
  // The object manager is asked only when there is no current frame; a frame with an empty
  // clipboard does not fall back to it. On false, out is left untouched.
  if (AppFrame* frame = CurrentAppFrame()) item = frame->GetClipboard();
  else if (ObjectManager* manager = UiGetObjectManager()) item = manager->GetClipboardItem();
  if (!item || !item->HasFormat(kClipText)) return false;
  item->GetText(out);
  return true;
}

// ---------------------------------------------------------------------------
// SprdRefKeypad and SprdToolLine

const char* const* SprdRefKeypad::PageKeys(int page) {
  switch (page) {
    case 0: return kPage0;
    case 1: return kPage1;
    case 2: return kPage2;
    default: return nullptr;
  }
}

namespace {

// Narrower keys would not show their character.
constexpr int kMinKeyWidth = 7;

// The keys a page uses: up to its last one with a character.
int KeysOn(int page) {
  const char* const* keys = SprdRefKeypad::PageKeys(page);
  int n = SprdRefKeypad::kKeysPerPage;
  while (n > 0 && !*keys[n - 1]) --n;
  return n;
}

}  // namespace

KeyButton* SprdNewLineKey(const UiRect& rect, const char* text, uint16_t id) {
  // The soft keyboard's key, kept from the input target: a tap signals the parent and never
  // takes the focus from the field being typed into.
  auto* key = new KeyButton(rect, text, id, kUiCtlEnabled);
  key->SetRouted(false);
  key->SetKeyFlags(kKeyJoined);
  key->SetFont(UiGetFont(6));
  return key;
}

SprdRefKeypad::SprdRefKeypad(const UiRect& rect) : UiObject(rect, 0, 0) {
  // The 24 pixels are the two page buttons, 10 wide each, and a gap of 2 beside each. A width of
  // 94 leaves 70, which gives 10 keys of 7; a width of 124 leaves 100, which gives the full 12
  // keys of 8. The lower limit of 1 also keeps the division below from dividing by zero.
  const int room = rect.Width() - 24;
  shown_ = std::clamp(room / kMinKeyWidth, 1, kKeysPerPage);
  const int keyWidth = std::max(6, room / shown_);
  // Neighbouring keys share their border line.
  const auto key = [this](int left, int right, const char* text, uint16_t keyId) {
    Add(SprdNewLineKey(UiRect::Of(left, realRect.top, right, realRect.bottom), text, keyId), false);
  };
  key(rect.left, rect.left + 10, "<", kPrevId);
  for (int i = 0; i < shown_; ++i) {
    const int x = rect.left + 12 + i * keyWidth;
    // The keys start with the captions of page 0, which matches the initial page_ and first_.
    // Their ids run on from kFirstKeyId, and KeyAt and Message both rely on that.
    key(x, x + keyWidth, kPage0[i], static_cast<uint16_t>(kFirstKeyId + i));
  }
  key(rect.right - 10, rect.right, ">", kNextId);
}

void SprdRefKeypad::Draw() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  // Over a bar the keypad is drawn on its own, and the gaps between its keys are its own too.
  s->Rectangle(this, realRect, Brush{0, 0, Brush::kFill}, 0, kUiReplace);
  DrawChildren();
  s->EndDraw();
}

KeyButton* SprdRefKeypad::KeyAt(int index) const {
  return static_cast<KeyButton*>(const_cast<SprdRefKeypad*>(this)->Find(static_cast<uint16_t>(kFirstKeyId + index), false));
}

const char* SprdRefKeypad::KeyText(int index) const {
  // The last part of a page may have fewer characters than keys. With 5 keys shown and first_ =
  // 10, indexes 0 and 1 reach places 10 and 11, and the rest give "".
  const int at = first_ + index;
  return index >= 0 && index < shown_ && at < kKeysPerPage ? PageKeys(page_)[at] : "";
}

void SprdRefKeypad::ShowKeys() {
  for (int i = 0; i < shown_; ++i)
    if (KeyButton* key = KeyAt(i)) key->SetCaption(KeyText(i));
  // ShowKeypad sets the page while the keypad is still outside the line, so without a parent only
  // the captions change and no redraw is posted.
  if (UiGetScreen() && parent && (status & kUiVisible)) UiPostRedraw(this);
}

void SprdRefKeypad::SetPage(int page) {
  // The remainder of a negative number is negative in C++, so the page count is added and the
  // remainder taken again: -1 becomes 2, and 3 becomes 0.
  page_ = (page % kPageCount + kPageCount) % kPageCount;
  first_ = 0;
  ShowKeys();
}

void SprdRefKeypad::Step(int direction) {
  // A page wider than the keys shown is stepped through in parts before the next is shown.
  if (direction > 0 && first_ + shown_ < KeysOn(page_)) {
    // With 5 keys shown, page 0 (12 keys) is stepped through at 0, 5 and 10, and page 1 (9 keys)
    // at 0 and 5. first_ stays a multiple of shown_, so stepping back cannot pass below 0.
    first_ += shown_;
  } else if (direction < 0 && first_ > 0) {
    first_ -= shown_;
  } else {
    SetPage(page_ + direction);
    // Going back enters the previous page at its last part: with 5 keys shown and 12 on the page,
    // 11 / 5 * 5 = 10. SetPage has already filled the captions from 0, hence the second ShowKeys
    // below.
    if (direction < 0) first_ = (KeysOn(page_) - 1) / shown_ * shown_;
  }
  ShowKeys();
}

int16_t SprdRefKeypad::Message(UiMessage& m) {
  // A signal is the base plus the id times 16 plus the signal's number. The division by 16
  // recovers the id, and the remainder 8 picks out the tap.
  if (m.type >= kUiMsgSignalBase && (m.type - kUiMsgSignalBase) % 16 == 8) {
    const int id = (m.type - kUiMsgSignalBase) / 16;
    if (id == kPrevId) {
      Step(-1);
      return 0;
    }
    if (id == kNextId) {
      Step(1);
      return 0;
    }
    if (id >= kFirstKeyId && id < kFirstKeyId + shown_) {
      const char* key = KeyText(id - kFirstKeyId);
      ObjectManager* manager = UiGetObjectManager();
      UiObject* target = manager ? manager->GetInputTarget() : nullptr;
      // A key without a character, or a tap with no input target, types nothing, but the signal
      // still counts as handled.
      if (key && *key && target) {
        // The entry field takes the text through InsertText, with its selection handling and "="
        // rule. Other targets receive a plain character command; one byte is enough, since the
        // page characters are single-byte.
        if (auto* field = dynamic_cast<SprdEntryField*>(target)) {
          field->InsertText(key);
        } else {
          UiMessage typed;
          typed.type = kUiMsgCommand;
          typed.SetCommand(static_cast<uint8_t>(key[0]));
          typed.target = target;
          target->Message(typed);
        }
      }
      return 0;
    }
  }
  return UiObject::Message(m);
}

SprdRefKeypad* SprdBarKeypad(const ToolBar* bar) {
  if (!bar) return nullptr;
  // Whether a bar shows the keypad is not stored anywhere: the bar's child list is the state, and
  // SprdSetBarKeypad decides by it whether there is anything to do.
  for (UiObject* c = bar->firstChild; c; c = c->next)
    if (auto* keypad = dynamic_cast<SprdRefKeypad*>(c)) return keypad;
  return nullptr;
}

void SprdSetBarKeypad(ToolBar* bar, bool on) {
  if (!bar) return;
  SprdRefKeypad* shown = SprdBarKeypad(bar);
  if (on == (shown != nullptr)) return;
  if (on) {
    // The keypad stands in the pages' place: they leave the bar (a resize keeps them off),
    // so no button lies under a key and the pen finds the keys alone. A window of its own,
    // kept in front, as the pages are.
    bar->HidePages();
    auto* keypad = new SprdRefKeypad(bar->clientRect);
    keypad->AddStatus(kUiKeptInFront | kUiTopLevel);
    bar->UiWindow::Add(keypad, true);
    return;
  }
  // The keypad leaves the bar before it is deleted, so that no child pointer outlives it, and the
  // pages come back only after that.
  bar->RemoveAndPurge(shown);
  delete shown;
  bar->ShowPagesAgain();
  if (UiGetScreen() && (bar->status & kUiVisible)) UiPostRedraw(bar);
}

SprdToolLine::~SprdToolLine() {
  // Buttons of the pages not shown belong to the line alone.
  for (UiObject* button : buttons_)
    if (button && !button->parent) delete button;
  // Exactly one of the keypad and the button group is outside the tree at a time, and keypadShown_
  // tells which. That one is deleted here; the one still shown is left to the base class.
  if (!keypadShown_) delete keypad_;
  if (keypadShown_) delete group_;
}

void SprdToolLine::Resize(const UiRect& rect) {
  UiObject::Resize(rect);
  // A hidden keypad is no child, so it is given the new rectangle by hand; otherwise it would come
  // back at its old place.
  if (keypad_ && !keypadShown_) keypad_->Resize(rect);
}

void SprdToolLine::ShowKeypad(bool on) {
  if (on == keypadShown_ || !keypad_) return;
  // The flag changes together with the children, because the destructor and Resize read from it
  // which of the two is outside the tree.
  keypadShown_ = on;
  if (on) {
    if (group_) Remove(group_, false);
    keypad_->SetPage(0);
    Add(keypad_, true);
  } else {
    Remove(keypad_, false);
    // The whole line is drawn again: the buttons alone would leave the keypad's separators
    // and marks in the gaps between them.
    if (group_) Add(group_, false);
    if ((status & kUiVisible) && UiGetScreen()) RepaintNow();
  }
  // The bar's switch turns the line's pages, which the keypad covers.
  for (UiObject* o = parent; o; o = o->parent)
    if (auto* bar = dynamic_cast<SprdToolBar*>(o)) {
      bar->ShowLineSwitch();
      break;
    }
}

// ---------------------------------------------------------------------------
// SprdInCellEditTool

SprdInCellEditTool::SprdInCellEditTool(SprdGridView* grid, SprdEntryField* field, bool clear)
    : SprdGridTool(grid, false), field_(field) {
  // Without a field the tool stays inert; its other methods make the same test.
  if (!field_) return;
  if (clear) {
    field_->SetText("");
  }
  Split();
  // This is the text Restore brings back. After a clear it is empty, so the former content cannot
  // be restored from here.
  start_ = field_->Text();
  if (!clear && start_.Text()[0] != '=') {
    // The text of an edited cell always starts with "=".
    start_ = MbString(("=" + std::string(start_.Text())).c_str());
    // Text, left half and cursor all move by the added "=": "12" with the cursor at its end
    // becomes "=12", with left_ "=12" and the cursor at 3. An empty text that was not cleared
    // becomes "=".
    left_ = MbString(("=" + std::string(left_.Text())).c_str());
    field_->SetText(start_.Text());
    field_->SetCursor(CharsIn(start_.Text(), std::string(left_.Text()).size()));
  }
  // The grid keeps the focus while the keys go to the field: the field still shows where
  // they, and a reference picked with the pen, go in.
  field_->BeginOutsideEdit();
}

SprdInCellEditTool::~SprdInCellEditTool() {
  // A field already taken out of the window (the window going) is not reached any more.
  if (field_ && UiTreeHolds(UiGetObjectManager(), field_)) field_->EndOutsideEdit();
  if (grid_ && grid_->PointShown()) grid_->SetPointRange(SprdCellRange(), false);
}

void SprdInCellEditTool::Split() {
  if (!field_) return;
  const std::string t = field_->TextString();
  // The cursor is held between 0 and the length, so substr cannot throw. "=A1+2" with the cursor
  // at 4 splits into "=A1+" and "2".
  const size_t at = std::min<size_t>(static_cast<size_t>(std::max(field_->Cursor(), 0)), t.size());
  left_ = t.substr(0, at).c_str();
  right_ = t.substr(at).c_str();
  firstChar_ = t.empty() ? 0 : static_cast<uint8_t>(t[0]);
}

int SprdInCellEditTool::Character(const PaneEvent& event) {
  if (!field_) return 0;
  UiMessage key;
  key.type = kUiMsgCommand;
  key.SetCommand(static_cast<uint16_t>(event.code));
  key.target = field_;
  // The key is handed straight to the field because the grid has the focus. Split follows, so that
  // the next pick goes in at the moved cursor.
  field_->Message(key);
  Split();
  return 1;
}

void SprdInCellEditTool::ShowPick(UiPoint p) {
  SprdCellRef cell = grid_->CellAtPoint(p);
  cell.Clamp();
  SprdCellRange range;
  range.SetFromRefs(pickStart_, cell);
  grid_->SetPointRange(range, true);
  // Shown at the cursor but not kept, so that each step replaces the previous pick.
  const std::string text = range.ToText().Text();
  const std::string left = left_.Text();
  const std::string joined = left + text + right_.Text();
  field_->SetText(joined.c_str());
  field_->SetCursor(CharsIn(joined, left.size() + text.size()));
}

void SprdInCellEditTool::PenDown(const PaneEvent& event) {
  if (!field_) return;
  const std::string t = field_->TextString();
  // A different first character shows that the text was changed since the last Split, so the
  // halves are taken anew before the pick is put between them.
  if ((t.empty() ? 0 : static_cast<uint8_t>(t[0])) != firstChar_) Split();
  UiSetPenTarget(grid_);
  const UiPoint p = grid_->ToScreen(event.Point());
  pickStart_ = grid_->CellAtPoint(p);
  pickStart_.Clamp();
  tracking_ = true;
  // The pen position is kept for Timer, which picks again at the same spot: while the grid
  // scrolls, a pen held still comes to lie over other cells.
  point_ = event.detail;
  ShowPick(p);
}

void SprdInCellEditTool::PenMove(const PaneEvent& event) {
  point_ = event.detail;
  if (!tracking_ || !field_) return;
  const UiPoint p = grid_->ToScreen(event.Point());
  grid_->SetAutoScrollDirection(p);
  ShowPick(p);
}

void SprdInCellEditTool::Timer() {
  if (tracking_ && field_) ShowPick(grid_->ToScreen(UiPoint::FromPacked(point_)));
}

void SprdInCellEditTool::PenUp(const PaneEvent& event) {
  if (!tracking_ || !field_) return;
  // The last pick is shown while tracking is still on. The closing Split then makes it permanent:
  // the reference becomes part of left_, and a further press adds its own behind it.
  ShowPick(grid_->ToScreen(event.Point()));
  tracking_ = false;
  grid_->StopAutoScroll();
  grid_->SetPointRange(grid_->PointRange(), false);
  Split();
}

void SprdInCellEditTool::InsertText(const char* text, bool keep) {
  if (!field_ || !text) return;
  // The text is built from the halves, not read from the field, so an insertion made with keep
  // false vanishes when the next one arrives.
  std::string t = std::string(left_.Text()) + right_.Text();
  int cursor = static_cast<int>(std::string(left_.Text()).size());
  bool added = false;
  // With nothing left of the cursor the existing text may itself need its "=": "sin(" becomes
  // "=sin(", and the insertion goes behind the new "=", at 1.
  if (left_.Text()[0] == '\0') {
    MbString whole(t.c_str());
    added = SprdAutoFormula(&whole);
    if (added) {
      t = whole.Text();
      ++cursor;
    }
  }
  std::string inserted = text;
  // In an empty field the rule is applied to the inserted text instead.
  if (!added && t.empty()) {
    MbString ins(text);
    if (SprdAutoFormula(&ins)) inserted = ins.Text();
  }
  t.insert(static_cast<size_t>(cursor), inserted);
  field_->SetText(t.c_str());
  field_->SetCursor(CharsIn(t, static_cast<size_t>(cursor) + inserted.size()));
  if (keep) {
    std::string left = left_.Text();
    // The "=" was put into t only, so left_ has to receive it as well, or the next rebuild would
    // lose it.
    if (added) left = "=" + left;
    left_ = (left + inserted).c_str();
  }
}

void SprdInCellEditTool::Restore() {
  if (!field_) return;
  field_->SetText(start_.Text());
  field_->SetCursor(CharsIn(start_.Text(), std::string(start_.Text()).size()));
  Split();
}

void SprdInCellEditTool::Clear() {
  // Both halves are emptied first, since InsertText would otherwise put the old text back. start_
  // is kept, so Restore still works after a clear.
  left_ = MbString();
  right_ = MbString();
  if (field_) field_->SetText("");
  InsertText("", false);
}
