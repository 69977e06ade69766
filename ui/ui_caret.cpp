// The shared caret: attach, place, blink, erase, and the free functions.
#include "ui/ui_caret.h"

#include "ui/ui_system.h"

// Runs one blinking caret for whichever object last attached it. Attach records the owner and
// starts the blink timer; Place works out the shape, tests it against the owner's margins, saves
// the pixels under it and draws; ticks then alternate between Erase and DrawShape. The owner, the
// user count and the suspended flag live in UiGlobals, shared by the object and the free
// functions. Around a scroll the order is suspend, move, resume, and resuming replays either a
// Place asked for meanwhile or the moved old point.
UiCaret::UiCaret() : UiObject(0, 1) {}

UiCaret::~UiCaret() {
  UiSystemGlobals& g = UiGlobals();
  if (g.currentCaret == this) g.currentCaret = nullptr;
  saved_.Free();
}

int16_t UiCaret::Message(UiMessage& message) {
  // Hide leaves the timer running, so ticks still come for a caret that isn't placed, and these
  // must not draw.
  if (message.type == kUiMsgTimer && placed_) Blink();
  return UiObject::Message(message);
}

void UiCaret::Attach(UiObject* owner, int kind, const UiCaretParams& params) {
  // Hide goes before the owner changes, because Erase draws through g.caretOwner and must reach
  // the old one.
  if (placed_) Hide();
  UiSystemGlobals& g = UiGlobals();
  g.caretOwner = owner;
  g.currentCaret = this;
  kind_ = kind;
  params_ = params;
  colours_ = UiTextColours{1, 0, 0};
  if (!timerRunning_) {
    if (MessageQueue* q = UiGetMessageQueue()) timerRunning_ = q->SetTimer(this, kTimerId, 9, 9) != nullptr;
  }
  // height_ is the distance from the first row to the last: a height of 10 gives 8, and Place,
  // starting one row down, covers rows p.y + 1 to p.y + 9.
  height_ = params.height - 2;
}

int UiCaret::Width() const {
  switch (kind_) {
    case kThinBar:
    case kDottedBar: return 1;
    case kThickBar: return 2;
    default: return -1;
  }
}

bool UiCaret::Place(UiPoint p, int flag, int height) {
  UiSystemGlobals& g = UiGlobals();
  if (!enabled_) return false;
  if (g.caretSuspended) {
    // Its owner redrawn in the middle of a scroll, already at its new place: that place is
    // where the scroll's end shows it, the one the caret had before the scroll no longer counts
    // (a caret refused outside its area before the scroll was otherwise never shown again).
    pending_ = true;
    pendingPoint_ = p;
    pendingFlag_ = flag;
    pendingHeight_ = height;
    return false;
  }
  if (placed_) Hide();
  placeFlag_ = flag;
  if (height >= 0) height_ = height - 2;
  const int x = p.x, y = p.y + 1, h = height_;
  point_ = UiPoint{p.x, static_cast<int16_t>(y)};
  switch (kind_) {
    case kThinBar: shape_ = UiRect::Of(x - 1, y, x - 1, y + h), endPoint_ = UiPoint{int16_t(x - 1), int16_t(y + h)}; break;
    case kThickBar: shape_ = UiRect::Of(x - 1, y, x, y + h), endPoint_ = UiPoint{int16_t(x), int16_t(y + h)}; break;
    case kDottedBar: shape_ = UiRect::Of(x - 1, y, x, y + h + 1), endPoint_ = UiPoint{int16_t(x), int16_t(y + h + 1)}; break;
    default: return false;
  }
  placed_ = true;
  phase_ = kPlaced;
  UiScreen* screen = UiGetScreen();
  if (x < 0 || !screen || shape_.right >= screen->Width()) {
    phase_ = kHidden;
    return false;
  }
  UiObject* owner = g.caretOwner;
  bool inside = false;
  if (owner) {
    const UiRect area = UiRect::Of(owner->clipRect.left + params_.marginLeft, owner->clipRect.top + params_.marginTop,
                                   owner->clipRect.right - params_.marginRight,
                                   owner->clipRect.bottom - params_.marginBottom);
    inside = flag == 0 ? area.ContainsPoint(point_.x, point_.y) && area.ContainsPoint(endPoint_.x, endPoint_.y)
                       : area.Overlaps(shape_);
  }
  if (!inside) {
    placed_ = drawn_ = false;
    waitsOutside_ = owner != nullptr;
    return false;
  }
  waitsOutside_ = false;
  savedRect_ = shape_;
  UiRect r = shape_;
  // Saved once per Place, before the first drawing; Erase puts these same pixels back at each
  // later blink.
  screen->SaveArea(&saved_, &r);
  drawn_ = true;
  Blink();
  return true;
}

void UiCaret::Hide() {
  pending_ = false;
  // In the off half of a blink the saved pixels are already back, so only the kDrawn phase has ink
  // to remove.
  if (placed_ && phase_ == kDrawn) Erase();
  phase_ = kHidden;
  placed_ = drawn_ = waitsOutside_ = false;
}

void UiCaret::Detach() {
  // The erase must come before caretOwner is cleared below, since Erase does nothing without an
  // owner.
  if (placed_ && drawn_ && phase_ == kDrawn) Erase();
  UiSystemGlobals& g = UiGlobals();
  if (timerRunning_) {
    if (MessageQueue* q = UiGetMessageQueue()) {
      q->KillTimer(this, kTimerId);
      q->PurgeTarget(this);
    }
    timerRunning_ = false;
  }
  g.caretOwner = nullptr;
  g.currentCaret = this;
  placed_ = drawn_ = waitsOutside_ = false;
  phase_ = kDetached;
}

void UiCaret::DrawShape() {
  UiScreen* screen = UiGetScreen();
  UiObject* owner = UiGlobals().caretOwner;
  if (!screen || !owner) return;
  screen->Invalidate(shape_);
  screen->BeginDraw(owner);
  const Brush ink{colours_.ink, colours_.ink, Brush::kFill};
  if (kind_ == kDottedBar) {
    screen->DashedLine(owner, point_.x, point_.y, endPoint_.x, endPoint_.y, ink, 1, 0xAAAAAAAA, kUiReplace);
  } else {
    // The bar is its shape: one or two columns from the point down to the end.
    screen->Rectangle(owner, shape_, ink, 0, kUiReplace);
  }
  screen->EndDraw();
}

void UiCaret::Erase() {
  UiScreen* screen = UiGetScreen();
  UiObject* owner = UiGlobals().caretOwner;
  if (!drawn_ || !screen || !owner) return;
  screen->Invalidate(savedRect_);
  screen->BeginDraw(owner);
  screen->RestoreArea(owner, &saved_, false);
  screen->EndDraw();
}

// Swaps two phases: kHidden or kPlaced draws and becomes kDrawn, kDrawn erases and becomes
// kPlaced; kDetached matches neither and stays as it is.
void UiCaret::Blink() {
  if (phase_ == kHidden || phase_ == kPlaced) {
    DrawShape();
    phase_ = kDrawn;
  } else if (phase_ == kDrawn) {
    Erase();
    phase_ = kPlaced;
  }
}

bool UiCaret::ShapeIntersects(const UiRect& rect, UiPoint p) const {
  switch (kind_) {
    case kThinBar:
    case kDottedBar: return rect.Overlaps(UiRect::Of(p.x - 1, p.y, p.x - 1, p.y + height_));
    case kThickBar: return rect.Overlaps(UiRect::Of(p.x - 1, p.y, p.x, p.y + height_));
    default: return false;
  }
}

void UiCaret::ForgetDrawn() {
  // Erase tests drawn_, so the old pixels can't be put back over what the owner has drawn since.
  drawn_ = false;
  phase_ = kHidden;
}

UiCaret* UiCaretAcquire() {
  UiSystemGlobals& g = UiGlobals();
  if (!g.caret) {
    g.caret = new UiCaret;
    g.caretCount = 1;
  }
  return g.caret;
}

void UiCaretAddRef() {
  UiSystemGlobals& g = UiGlobals();
  if (!g.caret) {
    UiCaretAcquire();
    // Acquire counts its caller as the first user; the count is set back to 0 so that the
    // increment below ends at 1, not 2.
    g.caretCount = 0;
  }
  ++g.caretCount;
}

void UiCaretRelease() {
  UiSystemGlobals& g = UiGlobals();
  if (!g.caret || --g.caretCount > 0) return;
  UiCaret* caret = g.caret;
  // The last user may go while another object's caret is drawn: the ink goes with the caret,
  // and so does the owner, so that its next show attaches the caret made anew.
  caret->Hide();
  g.caretOwner = nullptr;
  g.caret = nullptr;
  g.caretCount = 0;
  delete caret;
}

bool UiCaretExists() { return UiGlobals().caret != nullptr; }
UiObject* UiCaretOwner() { return UiGlobals().caretOwner; }

UiObject* UiCaretReleaseOwner(UiObject* object) {
  UiObject* previous = UiGlobals().caretOwner;
  if (previous == object) UiGlobals().caretOwner = nullptr;
  return previous;
}

// Tells whether object has the enabled caret, not whether ink is on the screen: neither placed_
// nor the blink phase is looked at.
bool UiCaretIsShownFor(const UiObject* object) {
  const UiSystemGlobals& g = UiGlobals();
  return g.currentCaret && g.currentCaret->Enabled() && object && g.caretOwner == object;
}

bool UiCaretOwnerWithin(const UiObject* object) {
  const UiSystemGlobals& g = UiGlobals();
  return g.currentCaret && g.currentCaret->Enabled() && object && g.caretOwner && object->Contains(g.caretOwner);
}

bool UiCaretSuspend() {
  UiSystemGlobals& g = UiGlobals();
  bool hidden = false;
  if (g.currentCaret && !g.caretSuspended) {
    // Read before Hide, which clears both flags; the caretSuspended test keeps a second suspend
    // from overwriting the answer.
    g.caretResumes = g.currentCaret->Placed() || g.currentCaret->WaitsOutside();
    if (g.currentCaret->Placed()) {
      g.currentCaret->Hide();
      hidden = true;
    }
  }
  if (g.currentCaret) g.currentCaret->pending_ = false;
  g.caretSuspended = true;
  return hidden;
}

void UiCaretMoveSuspended(int dx, int dy) {
  UiSystemGlobals& g = UiGlobals();
  if (!g.caretSuspended || !g.currentCaret) return;
  UiCaret& c = *g.currentCaret;
  c.point_.x = static_cast<int16_t>(c.point_.x + dx);
  // The 1 taken off is the row Place adds to p.y. Placed at 20, point_.y is 21; a move by -10
  // makes it 10, and Place on resuming turns that into 11, which is 21 - 10.
  if (c.kind_ >= UiCaret::kThinBar && c.kind_ <= UiCaret::kDottedBar) c.point_.y = static_cast<int16_t>(c.point_.y + dy - 1);
}

void UiCaretResume(int flag) {
  UiSystemGlobals& g = UiGlobals();
  if (!g.caretSuspended) return;
  // The flag goes down first, otherwise the Place calls below would be refused and stored as
  // pending again.
  g.caretSuspended = false;
  const bool resumes = g.caretResumes;
  g.caretResumes = false;
  if (!g.currentCaret) return;
  UiCaret& c = *g.currentCaret;
  if (c.pending_) {
    c.pending_ = false;
    c.Place(c.pendingPoint_, c.pendingFlag_, c.pendingHeight_);
  } else if (resumes) {
    c.Place(c.point_, flag, -1);
  }
}

int UiCaretPlaceFlag() {
  const UiSystemGlobals& g = UiGlobals();
  return g.currentCaret ? g.currentCaret->PlaceFlag() : 0;
}
