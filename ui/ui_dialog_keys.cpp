// Default keys, pressing an object, spin buttons and the arrow pictures.
#include "ui/ui_dialog_keys.h"

#include <algorithm>
#include <string>

#include "numtext/decimal_backend.h"
#include "numtext/mbtext.h"
#include "ui/object_manager.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"

namespace {

UiPressPause g_pause = nullptr;

// Up and down: 7 x 4; left and right: 4 x 7; one byte a row.
constexpr uint8_t kUp[4] = {0x10, 0x38, 0x7C, 0xFE};
constexpr uint8_t kDown[4] = {0xFE, 0x7C, 0x38, 0x10};
constexpr uint8_t kLeft[7] = {0x10, 0x30, 0x70, 0xF0, 0x70, 0x30, 0x10};
constexpr uint8_t kRight[7] = {0x80, 0xC0, 0xE0, 0xF0, 0xE0, 0xC0, 0x80};

// The images are given pointers into the constant tables above, which have static storage and so
// last as long as the images. The array order fixes the direction numbers: 0 up, 1 down, 2 left, 3
// right.
struct Arrows {
  UiBitmap images[4];
  Arrows() {
    const uint8_t* rows[4] = {kUp, kDown, kLeft, kRight};
    for (int i = 0; i < 4; ++i) images[i].Borrow(rows[i], i < 2 ? 7 : 4, i < 2 ? 4 : 7);
  }
};

// Walks the tree in pre-order, carrying the best ranks so far in high and low. The strict
// comparisons keep the first of equal ranks, and rank 0 never becomes a candidate. With ids 1022,
// 1002 and 1004 in that order, high goes 0, 1, 5 and stays 5, so 1002 wins. The walk stops early
// only once both extremes, 999 and -999, are found.
void Search(UiObject* o, int* high, UiObject** best, int* low, UiObject** worst) {
  if (*high == 999 && *low == -999) return;
  const int rank = UiDefaultKeyRank(o->id);
  if (rank > 0 && rank > *high) *high = rank, *best = o;
  if (rank < 0 && rank < *low) *low = rank, *worst = o;
  for (UiObject* c = o->firstChild; c; c = c->next) Search(c, high, best, low, worst);
}

}  // namespace

// The set is built on the first call and kept, so the pointer stays valid for later draws.
// Directions outside 0..3 are clamped: -1 gives up, 7 gives right.
const UiBitmap* UiArrowImage(int direction) {
  static const Arrows arrows;
  return &arrows.images[std::clamp(direction, 0, 3)];
}

int UiDefaultKeyRank(uint16_t id) {
  switch (id) {
    case 1000: return -1;
    case 1002: return 5;
    case 1003: return -4;
    case 1004: return 2;
    case 1005: return -2;
    case 1006: return 4;
    case 1007: return -3;
    case 1020: return 999;
    case 1021: return -999;
    case 1022: return 1;
    case 1023: return 3;
    default: return 0;
  }
}

// A target set beforehand is kept, even when the tree holds a better rank. If nothing qualifies
// the target stays null, and a later call searches again.
void UiDefaultKeys::Find(UiObject* root) {
  if ((defaultTarget && cancelTarget) || !root) return;
  int high = 0, low = 0;
  UiObject *best = nullptr, *worst = nullptr;
  Search(root, &high, &best, &low, &worst);
  if (!defaultTarget) defaultTarget = best;
  if (!cancelTarget) cancelTarget = worst;
}

// A missing or hidden target returns 0 without using up the key, so it can still work later. The
// state bit is set before the press because UiPressObject processes pending messages, and a
// repeated key handled there must find it already set.
int UiDefaultKeys::HandleKey(const UiMessage& m) {
  if (m.type != kUiMsgCommand) return 0;
  UiObject* target = nullptr;
  if (m.data == 13) {
    if (state & 0x0F) return 0;
    target = defaultTarget;
    if (!target || !(target->status & kUiVisible)) return 0;
    state |= 0x01;
  } else if (m.data == 27) {
    if (state & 0xF0) return 0;
    target = cancelTarget;
    if (!target || !(target->status & kUiVisible)) return 0;
    state |= 0x10;
  } else {
    return 0;
  }
  UiPressObject(target);
  return 1;
}

void UiSetPressPauseHook(UiPressPause pause) { g_pause = pause; }

void UiPressObject(UiObject* object) {
  MessageQueue* q = UiGetMessageQueue();
  if (!object || !q) return;
  UiMessage m;
  m.target = object;
  m.SetPoint(UiPoint{static_cast<int16_t>(object->realRect.Width() / 2 + object->realRect.left),
                     static_cast<int16_t>(object->realRect.Height() / 2 + object->realRect.top)});
  m.type = kUiMsgPenDown;
  q->Push(m);
  // Pen down is handled before the pause so that the object can show its pressed look meanwhile.
  // Pen up is only queued and is handled after this function returns.
  q->ProcessPending();
  if (g_pause) {
    g_pause();
  } else {
    SysBusyWait(100);
  }
  m.type = kUiMsgPenUp;
  q->Push(m);
}

UiSpinButton::UiSpinButton(const UiRect& rect, uint16_t objectId, uint16_t styleBits)
    : UiObject(rect, objectId, styleBits) {
  type = 24;
  signalMask = 0x0300;
  const uint16_t enabled = styleBits & kUiCtlEnabled;
  const UiRect& r = realRect;
  UiIcon *first, *second;
  if (styleBits & kVertical) {
    // The upper button ends at middle - 1, so the two meet without overlapping: top 10 and height
    // 20 give 10..19 and 20 to the bottom.
    const int middle = r.top + r.Height() / 2;
    // 0x001A includes kUiCtlClickOnPress and kUiCtlAutoRepeat, so these step as soon as the pen
    // goes down.
    first = new UiIcon(UiRect::Of(r.left, r.top, r.right, middle - 1), UiArrowImage(0), 1010,
                       static_cast<uint16_t>(enabled | 0x001A), 12, true);
    second = new UiIcon(UiRect::Of(r.left, middle, r.right, r.bottom), UiArrowImage(1), 1011,
                        static_cast<uint16_t>(enabled | 0x001A), 12, true);
  } else {
    // The 4-pixel arrow makes w 8, so the buttons take offsets 0..7 and 8..15 from the left; the
    // rect's right edge is not used.
    const int w = UiArrowImage(2)->width + 4;
    first = new UiIcon(UiRect::Of(r.left, r.top, r.left + w - 1, r.bottom), UiArrowImage(2), 1012,
                       static_cast<uint16_t>(enabled | 0x0003), 12, true);
    second = new UiIcon(UiRect::Of(r.left + w, r.top, r.left + 2 * w - 1, r.bottom), UiArrowImage(3), 1013,
                        static_cast<uint16_t>(enabled | 0x0003), 12, true);
  }
  AddToEnd(first, false);
  AddToEnd(second, false);
}

// The arrows' clicks arrive here as signal 8 with a child id. The text is stepped before this
// control sends its own signal, so a receiver reads the new number. Without a linked text the
// signal is still sent.
int16_t UiSpinButton::Message(UiMessage& m) {
  uint16_t child = 0, signal = 0;
  if (UiSignalSplit(m.type, &child, &signal) && signal == 8 && m.target == this) {
    if (child == 1010 || child == 1013) {
      if (linkedText_) Step(8);
      CheckSendSignal(8);
      return 0;
    }
    if (child == 1011 || child == 1012) {
      if (linkedText_) Step(9);
      CheckSendSignal(9);
      return 0;
    }
  }
  return UiObject::Message(m);
}

// With text "9", step 1, range 0..10 and 3 digits, key 8 writes "010". Until SetRange is called
// both limits are 0, so the result is 0.
void UiSpinButton::Step(int key) {
  if (!linkedText_) return;
  // The sum is made in 64 bits so that stepping near the int32_t limits cannot wrap before the
  // clamp.
  int64_t value = TextToInt(linkedText_->Text() ? linkedText_->Text() : "");
  value += key == 9 ? -step_ : step_;
  value = std::max<int64_t>(value, minimum_);
  value = std::min<int64_t>(value, maximum_);
  text_ = std::to_string(value);
  if (digits_ > static_cast<int>(text_.size())) text_.insert(0, static_cast<size_t>(digits_) - text_.size(), '0');
  linkedText_->SetText(text_.c_str());
  if (linkedObject_ && (linkedObject_->status & kUiVisible)) {
    if (UiScreen* s = UiGetScreen()) s->Invalidate(linkedObject_->clipRect);
    linkedObject_->Draw();
  }
}
