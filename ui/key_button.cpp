// Keys, key grids and key groups: routing, drawing and the label layers.
#include "ui/key_button.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "numtext/mbtext.h"
#include "ui/key_page.h"
#include "ui/object_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_screen.h"

namespace {

// An owned copy of text; null for a null text or when memory runs out.
std::unique_ptr<char[]> CopyText(const char* text) {
  if (!text) return nullptr;
  const size_t n = std::strlen(text);
  // The longest text copied has 65534 bytes; a longer one gives null, just as a null text does.
  if (n >= 0xFFFF) return nullptr;
  std::unique_ptr<char[]> copy(new (std::nothrow) char[n + 1]);
  if (copy) std::memcpy(copy.get(), text, n + 1);
  return copy;
}

UiObject* InputTarget() {
  ObjectManager* m = UiGetObjectManager();
  return m ? m->GetInputTarget() : nullptr;
}

MbString SwapCaseText(const MbString& text) {
  MbString out;
  for (int32_t i = 0; i < text.CharCount(); ++i) out.Append(MbString::FromChar(KeySwapCase(text.CharAt(i))));
  return out;
}

// Inverts rect of object on the screen (what the pressed look and a grid's
// highlight do; twice restores the face).
void InvertRect(UiObject* object, const UiRect& rect) {
  UiScreen* s = UiGetScreen();
  if (!s || !(object->status & kUiVisible) || rect.IsEmpty()) return;
  s->Invalidate(rect);
  s->BeginDraw(object);
  s->Rectangle(object, rect, Brush{1, 1, Brush::kFill}, 0, kUiInvert);
  s->EndDraw();
}

}  // namespace

// Tries upper case first and takes lower case only if that changed nothing: 97 (a) becomes 65, 65
// (A) stays 65 and then becomes 97, and a digit comes back as it was.
uint16_t KeySwapCase(uint16_t code) {
  char buffer[3] = {};
  auto write = [&](uint16_t c) {
    if (c > 0xFF) {
      buffer[0] = static_cast<char>(c >> 8), buffer[1] = static_cast<char>(c & 0xFF);
    } else {
      buffer[0] = static_cast<char>(c), buffer[1] = 0;
    }
  };
  auto read = [&]() -> uint16_t {
    const auto b0 = static_cast<uint8_t>(buffer[0]);
    // Only the lead bytes 0xEC to 0xEE take a second byte; another first byte is a whole character
    // by itself.
    return b0 >= 0xEC && b0 <= 0xEE ? static_cast<uint16_t>(b0 << 8 | static_cast<uint8_t>(buffer[1])) : b0;
  };
  write(code);
  MbCharToUpper(buffer);
  const uint16_t upper = read();
  if (upper != code) return upper;
  MbCharToLower(buffer);
  return read();
}

// ---------------------------------------------------------------------------
// KeyButton

KeyButton::KeyButton(const UiRect& rect, const char* caption, uint16_t objectId, uint16_t styleBits)
    : UiPrompt(rect, nullptr, objectId, styleBits), caption_(CopyText(caption)) {
  SetFont(UiGetFont(20));
  // A key cannot take the focus, so pressing it need not take the input away from the object that
  // is being typed into.
  status = static_cast<uint16_t>((status & ~kUiCanFocus) | kUiKeptInFront);
  // An inert key ignores messages and draws nothing. KeyGrid passes no caption either and clears
  // the flag again in its constructor.
  if (!caption) style |= kKeyInert;
}

KeyButton::~KeyButton() = default;

void KeyButton::SetCaption(const char* text) {
  caption_ = CopyText(text);
  if (!caption_ && !bitmap_) style |= kKeyInert;
}

void KeyButton::SetBitmap(const UiBitmap* bitmap) {
  // The bitmap is borrowed and must outlive its use here; when set, it is drawn in place of the
  // caption.
  bitmap_ = bitmap;
  if (!caption_ && !bitmap_) style |= kKeyInert;
}

void KeyButton::Refresh() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  s->Invalidate(clipRect);
  Draw();
}

UiRect KeyButton::FitToCaption() {
  UiRect r = realRect;
  UiScreen* s = UiGetScreen();
  const char* caption = GetCaption();
  const int w = !caption ? 0 : s ? s->TextWidth(caption, GetFont(), -1) : UiMeasureText(caption, GetFont(), -1);
  // The extra pixels leave room for the frame, with one more for the shadow of a key that is not
  // joined: a caption 20 wide at left 10 puts the right edge at 35, or at 34 when joined.
  r.SetRightClamped(r.left + w + ((keyFlags_ & kKeyJoined) ? 4 : 5));
  Resize(r);
  return realRect;
}

// The part inside the frame, which is also what gets inverted, so the border keeps its look when
// pressed. A client rectangle 0,0 to 20,12 gives 1,1 to 18,10 because of the shadow, and 1,1 to
// 19,11 for a joined key.
UiRect KeyButton::ContentRect(const UiRect& client, uint16_t flags) const {
  UiRect r = client;
  if (flags & kKeyFrameless) return r;
  r.Inflate(-1);
  if (!(flags & kKeyJoined)) --r.right, --r.bottom;
  return r;
}

void KeyButton::SetPressed(bool on) {
  // Inverting twice restores the face, so repeated pen moves must not invert again.
  if (on == (pressed_ != 0)) return;
  // A latched key stays inverted when the pen lifts or leaves; the next Draw after the latch ends
  // shows it plain.
  if (!on && IsLatched()) return;
  pressed_ = on;
  InvertRect(this, ContentRect(clientRect, keyFlags_));
}

int16_t KeyButton::Message(UiMessage& m) {
  if (style & kKeyInert) return 0;
  switch (m.type) {
    case kUiMsgPenMove:
    case kUiMsgPenDown:
    case 12:
      SetPressed(true);
      return 0;
    case kUiMsgPenUp:
    case 13:
      // The signal goes out before the release: if it switches a latch on, as with ShiftKey,
      // SetPressed(false) then sees the latch and leaves the key inverted.
      CheckSendSignal(8);
      SetPressed(false);
      return 0;
    case kUiMsgPenLeave:
      SetPressed(false);
      return 0;
    default:
      return UiControl::Message(m);
  }
}

// Draws into clientRect under clipRect with the current bitmap_; KeyGrid swaps these for each cell
// and reuses this method. The caller must have checked the screen and opened the drawing.
void KeyButton::DrawFace(const char* caption, uint16_t flags) {
  UiScreen* s = UiGetScreen();
  const UiRect c = clientRect;
  s->Rectangle(this, c, Brush{colours[2], colours[0], Brush::kFill}, 0, kUiReplace);
  if (!(flags & kKeyFrameless)) {
    const Brush ink{colours[2], colours[2], Brush::kFill};
    auto fill = [&](int l, int t, int r, int b) {
      if (l <= r && t <= b) s->Rectangle(this, UiRect::Of(l, t, r, b), ink, 0, kUiReplace);
    };
    if (flags & kKeyJoined) {
      // The corner pixels stay free so that neighbours share one border line.
      fill(c.left + 1, c.top, c.right - 1, c.top);
      fill(c.left + 1, c.bottom, c.right - 1, c.bottom);
      fill(c.left, c.top + 1, c.left, c.bottom - 1);
      fill(c.right, c.top + 1, c.right, c.bottom - 1);
    } else {
      fill(c.left, c.top, c.right - 1, c.top);
      fill(c.left, c.top + 1, c.left, c.bottom - 1);
      fill(c.left + 1, c.bottom - 1, c.right, c.bottom);  // the two-pixel shadow
      fill(c.right - 1, c.top + 1, c.right, c.bottom - 2);
      // Sets the shadow's corner pixel to colour 0; CellDrawRect asks for this in cells that have
      // another column to their right.
      if (flags & kKeyNotch) s->PutObjectPixel(this, c.right, c.bottom, 0, kUiReplace);
    }
  }
  const UiRect content = ContentRect(c, flags);
  int w = 0, h = 0;
  if (bitmap_) {
    w = bitmap_->width, h = bitmap_->height;
  } else if (caption && *caption) {
    w = s->TextWidth(caption, GetFont(), -1) - 1, h = s->TextHeight(caption, GetFont());
  } else {
    return;
  }
  const int x = content.left + (content.Width() - w) / 2, y = content.top + (content.Height() - h) / 2;
  // Content larger than the key starts left of or above it and is clipped below; when the start
  // falls under zero, the frame stays without content.
  if (x < 0 || y < 0) return;
  const UiRect savedClip = clipRect;
  clipRect = UiRect::Intersection(clipRect, content);
  UiPoint at;
  at.SetClamped(x, y);
  if (bitmap_) {
    s->DrawBitmap(this, at, bitmap_, false, kUiReplace);
  } else {
    s->DrawText(this, at, caption, UiTextColours{colours[2], colours[0], 0}, GetFont(), -1);
  }
  clipRect = savedClip;
}

void KeyButton::Draw() {
  UiScreen* s = UiGetScreen();
  if ((style & kKeyInert) || !s || !(status & kUiVisible)) return;
  const bool latched = IsLatched();
  if (latched) s->Invalidate(realRect);
  s->BeginDraw(this);
  DrawFace(GetCaption(), keyFlags_);
  // The face has just been painted plain, so the pressed state must say so, or the next SetPressed
  // would skip an inversion it needs. A latched key is inverted again right after.
  pressed_ = 0;
  if (latched) {
    s->Rectangle(this, ContentRect(clientRect, keyFlags_), Brush{1, 1, Brush::kFill}, 0, kUiInvert);
    pressed_ = 1;
  }
  s->EndDraw();
}

void KeyButton::PostMessage(const UiMessage& message) {
  if (MessageQueue* q = UiGetMessageQueue()) q->Push(message);
}

void KeyButton::SendSignal(int n) {
  if (!routed_) {
    UiObject::SendSignal(n);
    return;
  }
  UiObject* target = InputTarget();
  // With nothing holding the input, a routed signal is dropped and does not fall back to the
  // parent.
  if (!target) return;
  UiMessage m;
  m.type = static_cast<uint16_t>(kUiMsgSignalBase + id * 16 + static_cast<uint8_t>(n));
  m.data = id;
  m.target = target;
  m.source = this;
  PostMessage(m);
}

void KeyButton::SendKey(uint16_t code) {
  UiMessage m;
  m.type = kUiMsgCommand;
  m.source = this;
  // The payload is the code widened with its sign; the negative sign arrives
  // as the minus key with the halves 3 and 45.
  auto wide = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(code)));
  if (code == kKeyNegativeSign) wide = static_cast<uint32_t>(kKeyMinus) << 16 | 3;
  // The low half goes first: 97 gives 97 and 0, while 0xEC01 widens to 0xFFFFEC01 and gives 0xEC01
  // and 0xFFFF.
  m.SetCommandFlags(static_cast<uint16_t>(wide), static_cast<uint16_t>(wide >> 16));
  m.data = code == kKeyNegativeSign ? kKeyMinus : code;
  // A routed key is queued without a target and handled later; an unrouted one is handled by the
  // parent before this call returns.
  if (routed_) {
    PostMessage(m);
  } else if (parent) {
    parent->Message(m);
  }
}

void KeyButton::SendText(const MbString& text) {
  UiObject* target = InputTarget();
  if (!target || text.IsEmpty()) return;
  // One character travels as a key message, like typing, and longer text is pasted. The target
  // test above comes first, so without an input target even an unrouted key sends nothing.
  if (text.CharCount() == 1) {
    SendKey(text.CharAt(0));
    return;
  }
  UiPasteText(this, target, text.Text());
}

// ---------------------------------------------------------------------------
// TextKey, ShiftableTextKey, ShiftKey, CapsKey

TextKey::TextKey(const UiRect& rect, const char* caption, const char* text, uint16_t objectId, uint16_t styleBits)
    : KeyButton(rect, caption, objectId, styleBits), text_(CopyText(text)) {}

// The qualified call bypasses overridden captions, so the fallback is the plain caption whatever
// the shift state; ShiftableTextKey chooses its shifted text itself.
const char* TextKey::GetText() const { return text_ ? text_.get() : KeyButton::GetCaption(); }

void TextKey::SetTypedText(const char* text) { text_ = CopyText(text); }

// The signal number is ignored: a text key types its text where a plain key would signal.
void TextKey::SendSignal(int) {
  if (const char* text = GetText()) SendText(MbString(text));
}

ShiftableTextKey::ShiftableTextKey(KeyPage* owner, const UiRect& rect, const char* caption,
                                   const char* shiftedCaption, uint16_t objectId, uint16_t styleBits)
    : TextKey(rect, caption, nullptr, objectId, styleBits), owner_(owner), shiftedCaption_(CopyText(shiftedCaption)) {}

const char* ShiftableTextKey::GetCaption() const {
  if (owner_ && owner_->shiftFlag && shiftedCaption_) return shiftedCaption_.get();
  return KeyButton::GetCaption();
}

const char* ShiftableTextKey::GetText() const {
  // While shifted, the typed text is the shifted text, else the shifted caption; with neither, the
  // key types what it types unshifted.
  if (owner_ && owner_->shiftFlag && (shiftedText_ || shiftedCaption_))
    return shiftedText_ ? shiftedText_.get() : shiftedCaption_.get();
  return TextKey::GetText();
}

void ShiftableTextKey::SendText(const MbString& text) {
  KeyButton::SendText(text);
  // Comes after sending, so that the press is complete before the page drops the shift; it runs
  // even if there was no target for the text.
  if (owner_) owner_->EndShift();
}

void ShiftableTextKey::SetCaptions(const char* caption, const char* shiftedCaption) {
  SetCaption(caption);
  shiftedCaption_ = CopyText(shiftedCaption);
}

void ShiftableTextKey::SetShiftedText(const char* text) { shiftedText_ = CopyText(text); }

ShiftKey::ShiftKey(KeyPage* owner, const UiRect& rect, uint16_t objectId, uint16_t styleBits)
    : ShiftableTextKey(owner, rect, "\xEE\x9D", nullptr, objectId, styleBits) {}

void ShiftKey::SendSignal(int) {
  if (!owner_) return;
  // Sends nothing to the input target. The page is refreshed because its keys pick their captions
  // from this flag while drawing.
  owner_->shiftFlag ^= 1;
  owner_->Refresh();
}

// Keeps the key inverted for as long as the page's shift flag is set, across redraws too.
bool ShiftKey::IsLatched() const { return owner_ && owner_->shiftFlag; }

CapsKey::CapsKey(KeyPage* owner, const UiRect& rect, uint16_t objectId, uint16_t styleBits)
    : ShiftableTextKey(owner, rect, "\xEE\x9C", nullptr, objectId, styleBits) {}

void CapsKey::SendSignal(int) {
  if (!owner_) return;
  owner_->capsFlag ^= 1;
  owner_->Refresh();
}

bool CapsKey::IsLatched() const { return owner_ && owner_->capsFlag; }

// ---------------------------------------------------------------------------
// Label layers

const UiFont* KeyLabels::Font(int) const { return UiGetFont(20); }

// Without a separate typed string, a key types the character it shows.
StringKeyLabels::StringKeyLabels(const char* captions, const char* typed)
    : captions_(captions), typed_(typed ? typed : captions) {}

MbString StringKeyLabels::Caption(int index, bool swapCase) const {
  const uint16_t c = captions_.CharAt(index);
  // Code 9 marks a gap, a cell that the key on its right takes over, and 0 means no character;
  // neither has a caption.
  if (c == 0 || c == 9) return MbString();
  return MbString::FromChar(swapCase ? KeySwapCase(c) : c);
}

void StringKeyLabels::Press(KeySender* sender, int index, bool swapCase) const {
  const uint16_t c = typed_.CharAt(index);
  if (c != 0) sender->SendText(MbString::FromChar(swapCase ? KeySwapCase(c) : c));
}

bool StringKeyLabels::IsGap(int index) const { return captions_.CharAt(index) == 9; }

MbString TableKeyLabels::Caption(int index, bool swapCase) const {
  if (index < 0 || index >= count_ || !captions_[index]) return MbString();
  return swapCase ? SwapCaseText(MbString(captions_[index])) : MbString(captions_[index]);
}

void TableKeyLabels::Press(KeySender* sender, int index, bool swapCase) const {
  if (index < 0 || index >= count_ || !texts_[index]) return;
  sender->SendText(swapCase ? SwapCaseText(MbString(texts_[index])) : MbString(texts_[index]));
}

MbString TemplateKeyLabels::Caption(int index, bool) const {
  if (index < 0 || index >= count_ || records_[index].caption == 0) return MbString();
  return MbString::FromChar(records_[index].caption);
}

void TemplateKeyLabels::Press(KeySender* sender, int index, bool) const {
  // The swap flag is ignored, since a template key sends a command and not a character. A record
  // whose caption is 0 still sends its command.
  if (index >= 0 && index < count_) sender->SendCommand(records_[index].command);
}

// ---------------------------------------------------------------------------
// KeyGrid

KeyGrid::KeyGrid(KeyPage* owner, UiPoint origin, int columns, int rows, int cellWidth, int cellHeight,
                 uint16_t styleBits)
    : KeyButton(UiRect::Of(origin.x, origin.y, origin.x + columns * cellWidth, origin.y + rows * cellHeight), nullptr,
                0, styleBits),
      owner_(owner),
      columns_(static_cast<int16_t>(std::max(columns, 1))),
      rows_(static_cast<int16_t>(std::max(rows, 1))),
      cellWidth_(static_cast<int16_t>(std::max(cellWidth, 1))),
      cellHeight_(static_cast<int16_t>(std::max(cellHeight, 1))) {
  // The base constructor got a null caption and made the grid inert; its captions come from the
  // layers, so the flag is removed.
  UiControl::SetStyle(style & static_cast<uint16_t>(~kKeyInert));
}

KeyGrid::~KeyGrid() {
  for (KeyLabels*& layer : layers_) delete layer, layer = nullptr;
}

// Takes ownership of labels in every case, deleting them at once for a layer number out of range.
// Do not pass the object already in that layer, because the old one is deleted before the new one
// is stored.
void KeyGrid::SetLayer(KeyLabels* labels, int layer) {
  if (layer < 0 || layer >= kLayers) {
    delete labels;
    return;
  }
  delete layers_[layer];
  layers_[layer] = labels;
}

void KeyGrid::SetStringLayer(const char* text, int layer) { SetStringLayer2(text, nullptr, layer); }

void KeyGrid::SetStringLayer2(const char* captions, const char* typed, int layer) {
  // Null captions, or a failed allocation, leave the layer empty.
  SetLayer(captions ? new (std::nothrow) StringKeyLabels(captions, typed) : nullptr, layer);
}

void KeyGrid::SetTableLayer(const char* const* captions, const char* const* texts, int layer) {
  // Both arrays need an entry for each cell of the present grid. The count is not updated by a
  // later SetColumns; cells beyond it show and type nothing.
  SetLayer(captions && texts ? new (std::nothrow) TableKeyLabels(captions, texts, columns_ * rows_) : nullptr, layer);
}

void KeyGrid::SetTemplateLayer(const KeyTemplateRecord* records, int layer) {
  SetLayer(records ? new (std::nothrow) TemplateKeyLabels(records, columns_ * rows_) : nullptr, layer);
}

void KeyGrid::SetColumns(int columns) {
  // Zero columns make the grid inert and leave columns_ as it was, so the divisions by it stay
  // valid. A positive count brings the grid back as a single row.
  if (columns <= 0) {
    UiControl::SetStyle(style | kKeyInert);
    return;
  }
  UiControl::SetStyle(style & static_cast<uint16_t>(~kKeyInert));
  columns_ = static_cast<int16_t>(columns);
  rows_ = 1;
  highlightShown_ = false;
  Resize(UiRect::Of(realRect.left, realRect.top, realRect.left + columns * cellWidth_, realRect.top + cellHeight_));
}

// Layers 0 and 1 are plain and shifted, 2 and 3 the same under caps. If caps has no layer of its
// own, the plain or shifted one serves with its case swapped, so a shows as A, and with shift A
// shows as a. The result may be null: such a grid draws no cells and types nothing.
const KeyLabels* KeyGrid::ChosenLayer(bool* swapCase) const {
  *swapCase = false;
  if (!owner_) return layers_[0];
  const bool shift = owner_->shiftFlag != 0;
  if (owner_->capsFlag) {
    if (const KeyLabels* caps = layers_[shift ? 3 : 2]) return caps;
    *swapCase = true;
  }
  return layers_[shift ? 1 : 0];
}

UiRect KeyGrid::CellRect(int column, int row) const {
  const int l = realRect.left + column * cellWidth_, t = realRect.top + row * cellHeight_;
  // Neighbouring cells share a border line: with width 10, the first spans 0 to 10 and the second
  // 10 to 20.
  return UiRect::Of(l, t, l + cellWidth_, t + cellHeight_);
}

int KeyGrid::HitCell(UiPoint point) const {
  // Clamping gives the outer border to the last cell: in five columns of width 10, x = 50 would be
  // column 5 and becomes 4.
  const int column = std::clamp((point.x - realRect.left) / cellWidth_, 0, columns_ - 1);
  const int row = std::clamp((point.y - realRect.top) / cellHeight_, 0, rows_ - 1);
  int index = row * columns_ + column;
  bool swap;
  // The search stops at the last column, so it cannot run into the next row. With gaps in columns
  // 0 and 1, a touch in column 0 yields the key in column 2.
  if (const KeyLabels* layer = ChosenLayer(&swap)) {
    // A gap belongs to the key on its right.
    for (int c = column; c < columns_ - 1 && layer->IsGap(index); ++c) ++index;
  }
  return index;
}

UiRect KeyGrid::CellDrawRect(int index, uint16_t* flags) const {
  const int column = index % columns_, row = index / columns_;
  UiRect r = CellRect(column, row);
  bool swap;
  // The counterpart of HitCell: a key grows left over the gaps before it, so the drawn area
  // matches the touched one. With width 10 and gaps in columns 0 and 1, the key in column 2 spans
  // 0 to 30.
  if (const KeyLabels* layer = ChosenLayer(&swap)) {
    for (int c = column - 1; c >= 0 && layer->IsGap(row * columns_ + c); --c) r.left = CellRect(c, row).left;
  }
  *flags = KeyFlags();
  if (column < columns_ - 1) *flags |= kKeyNotch;
  return r;
}

// A caption exists only while DrawCell is at work; it is held in a member because the returned
// pointer refers to its text.
const char* KeyGrid::GetCaption() const { return drawing_ >= 0 ? drawingCaption_.Text() : nullptr; }

void KeyGrid::DrawCell(int index) {
  bool swap;
  const KeyLabels* layer = ChosenLayer(&swap);
  if (!layer || layer->IsGap(index)) return;
  const UiFont* font = GetFont();
  // The layer's font applies only while the grid has one of the two standard fonts; another font
  // set on the grid wins.
  if (font == UiGetFont(20) || font == UiGetDefaultFont()) SetFont(layer->Font(index));
  const UiBitmap* savedBitmap = bitmap_;
  bitmap_ = layer->Bitmap(index);
  const UiRect savedReal = realRect, savedClient = clientRect, savedClip = clipRect;
  uint16_t flags;
  // Must be computed before realRect is replaced, since CellRect measures from the grid's own
  // origin.
  const UiRect cell = CellDrawRect(index, &flags);
  realRect = clientRect = cell;
  clipRect = UiRect::Intersection(savedClip, cell);
  drawing_ = static_cast<int16_t>(index);
  drawingCaption_ = layer->Caption(index, swap);
  DrawFace(GetCaption(), flags);
  drawing_ = -1;
  // The grid posed as one cell for DrawFace; without its own rectangles back, the next cell and
  // later hits would be measured from this cell.
  realRect = savedReal, clientRect = savedClient, clipRect = savedClip;
  bitmap_ = savedBitmap;
  SetFont(font);
}

void KeyGrid::Draw() {
  UiScreen* s = UiGetScreen();
  if ((style & kKeyInert) || !s || !(status & kUiVisible)) return;
  // Painting wipes the inversion, so the highlight is forgotten; otherwise removing it later would
  // invert a plain cell.
  highlightShown_ = false;
  s->BeginDraw(this);
  s->Rectangle(this, realRect, Brush{colours[2], colours[0], Brush::kFill}, 0, kUiReplace);
  // Running backwards lets the right and bottom edges of a cell, with its shadow, cover the shared
  // left and top lines of its neighbours.
  for (int index = columns_ * rows_ - 1; index >= 0; --index) DrawCell(index);
  s->EndDraw();
}

void KeyGrid::InvertCell(int index) {
  uint16_t flags;
  const UiRect cell = CellDrawRect(index, &flags);
  InvertRect(this, ContentRect(cell, flags));
}

void KeyGrid::SetHighlight(int index) {
  const int old = Highlighted();
  if (old == index) return;
  // A second inversion restores the old cell before the highlight moves on. Index 7 in a grid of
  // five columns then becomes column 2, row 1.
  if (old >= 0) InvertCell(old);
  highlightColumn_ = static_cast<int16_t>(index % columns_);
  highlightRow_ = static_cast<int16_t>(index / columns_);
  highlightShown_ = true;
  InvertCell(index);
}

void KeyGrid::RemoveHighlight() {
  const int old = Highlighted();
  if (old < 0) return;
  highlightShown_ = false;
  InvertCell(old);
}

int16_t KeyGrid::Message(UiMessage& m) {
  if (style & kKeyInert) return 0;
  switch (m.type) {
    case kUiMsgPenMove:
    case kUiMsgPenDown:
    case 12:
      SetHighlight(HitCell(m.Point()));
      return 0;
    case kUiMsgPenUp:
    case 13: {
      const int index = Highlighted();
      // When the pen has left the grid, or a redraw has cleared the highlight, lifting it presses
      // nothing.
      if (index < 0) return 0;
      bool swap;
      if (const KeyLabels* layer = ChosenLayer(&swap)) layer->Press(this, index, swap);
      // The shift ends after Press, which still used the shifted layer. If this redraws the grid,
      // Draw has already dropped the highlight and RemoveHighlight does nothing.
      if (owner_) owner_->EndShift();
      RemoveHighlight();
      return 0;
    }
    case kUiMsgPenLeave:
      RemoveHighlight();
      return 0;
    default:
      return KeyButton::Message(m);
  }
}

void KeyGrid::SendCommand(uint16_t code) {
  UiMessage m;
  // Encodes the command as signal 8 of a child whose id is code, which an InputControl turns back
  // into that id: 46 gives 872. Codes above 4087 would overflow the 16-bit type.
  m.type = static_cast<uint16_t>(code * 16 + 136);
  m.data = code;
  m.source = this;
  if (Routed()) {
    m.target = InputTarget();
    if (m.target) PostMessage(m);
  } else if (parent) {
    parent->Message(m);
  }
}

// ---------------------------------------------------------------------------
// KeyGroup

KeyGroup::~KeyGroup() {
  while (Cell* c = first_) {
    first_ = c->next;
    // Hidden members belong to the group; shown ones are left to the owner window, and just the
    // list cells are freed.
    if (!shown_) delete c->member;
    delete c;
  }
}

void KeyGroup::Append(UiObject* member) {
  if (!member) return;
  // New cells go to the front, so Show hands the members to the owner in the reverse order of
  // appending.
  Cell* c = new (std::nothrow) Cell{member, first_};
  if (!c) {
    if (!shown_) delete member;
    return;
  }
  first_ = c;
  // A group already on show passes a new member to the owner at once, as Show will not run through
  // the list again.
  if (shown_ && owner_) owner_->Add(member, true);
}

void KeyGroup::Show(bool atEnd, bool redraw) {
  if (shown_ || !owner_) return;
  for (Cell* c = first_; c; c = c->next) {
    if (atEnd) {
      owner_->AddToEnd(c->member, redraw);
    } else {
      owner_->Add(c->member, redraw);
    }
  }
  shown_ = true;
}

void KeyGroup::Hide(bool redraw) {
  if (!shown_ || !owner_) return;
  // Remove has to leave the member alive: the group keeps its pointer for the next Show and
  // deletes it if destroyed while hidden.
  for (Cell* c = first_; c; c = c->next) owner_->Remove(c->member, redraw);
  shown_ = false;
}

void KeyGroup::MoveHidden(int dx, int dy) {
  // Members on show keep their places; a hidden group is moved ahead of its next Show.
  if (shown_) return;
  for (Cell* c = first_; c; c = c->next) {
    UiRect r = c->member->realRect;
    r.Offset(dx, dy);
    c->member->Resize(r);
  }
}
