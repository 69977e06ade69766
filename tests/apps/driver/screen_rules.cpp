// The screen rules: cut glyphs as the window system reports them, the layout of every window
// shown, and the screen against a whole redraw.
#include "apps/driver/screen_rules.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unordered_map>

#include "apps/driver/layout_check.h"
#include "apps/graph/graph_trace.h"
#include "ui/app_frame.h"
#include "ui/app_window.h"
#include "ui/lcd_screen.h"
#include "ui/ui_caret.h"
#include "ui/object_manager.h"
#include "ui/ui_font.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"
#include "ui/ui_title_bar.h"

namespace { inline namespace TLX_UNITY_ID {

// THE OPEN FAULTS. Every row is a fault the rules found in the tests and random sessions that
// is not mended yet: the rule, where it shows (as ScreenFaultWhere names it) and the first
// such fault seen. A row lets every fault of its rule in its place pass, so that the rest of
// the suite keeps its rules; it is no exception but a list of work, to be emptied row by row
// as the faults are mended (remove the row, run the tests that showed it). A survey of what
// is left: TLX_SCREEN_RULES_LOG (screen_rules.h) over the driver's and the statistics
// application's test programs with this table empty.
struct OpenFault {
  const char* rule;
  const char* where;
  const char* what;
  // When given, the row lets pass only the faults whose text holds it (the object under a
  // redraw's first differing pixel, say), so that the rest of its place keeps its rules.
  const char* naming = nullptr;
};
const OpenFault kOpenFaults[] = {
    {"", "", ""},
};

// The cut glyphs heard since the last check, each told once.
std::vector<ScreenFault>& Cuts() {
  static std::vector<ScreenFault> cuts;
  return cuts;
}

void AppendPrintable(std::string* out, const char* text, int count, int mark) {
  for (int i = 0; text[i] && (count < 0 || i < count); ++i) {
    if (i == mark) *out += '[';
    const unsigned char c = static_cast<unsigned char>(text[i]);
    *out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    if (i == mark) *out += ']';
  }
}

std::string Printable(const char* text, int count, int mark) {
  std::string out;
  AppendPrintable(&out, text, count, mark);
  return out;
}

std::string RectText(const UiRect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

void HearCut(const UiCutGlyph& cut) {
  ScreenFault fault{"text", cut.object ? ScreenFaultWhere(cut.object) : "a bitmap",
                    "text \"" + Printable(cut.text, cut.count, cut.index) + "\" has its glyph ink " +
                        RectText(cut.ink) + " cut by the clip " + RectText(cut.clip) + " of " +
                        (cut.object ? LayoutDescribe(cut.object) : std::string("a bitmap"))};
  std::vector<ScreenFault>& cuts = Cuts();
  for (const ScreenFault& f : cuts)
    if (f.text == fault.text) return;
  if (cuts.size() < 20) cuts.push_back(std::move(fault));
}

// Whether o is still among root's objects: one made and destroyed within the redraw is not.
bool Holds(const UiObject* root, const UiObject* o, int depth) {
  if (root == o) return true;
  if (depth > 32) return false;
  for (const UiObject* c = root->firstChild; c; c = c->next)
    if (Holds(c, o, depth + 1)) return true;
  return false;
}

// THE LETTERS' INK. While the redraw rule redraws the whole screen, every glyph painted leaves
// its ink in a map: each pixel the glyph set, and each pixel of its cell next to one (a block
// the colour of the ink laid over the letters leaves the ink itself as it was), with the glyph
// and the value it left. In a whole redraw every text drawn is one the user is meant to read,
// so no other object may change those pixels after: a pixel another object changed and nobody
// put back by the end of the redraw covers letters. The glyph's own object may do with its
// letters what it likes (invert them for a selection, strike them through when disabled); what
// it leaves is the glyph's ink from then on. The caret is no paint over letters, nor is the
// graph's trace cursor: each marks a place among the letters (the trace cursor the point the
// read-outs name, wherever it lies on the plot) and is drawn whole there.
// The map is looked at only where a piece painted meets ink: a bit per 8x8 tile of the screen
// tells where the map holds any, so that the many pieces painted where no letters are yet cost
// a few tests of bits.
class InkMap {
 public:
  void Start(UiScreen* s) {
    screen_ = s;
    const auto* lcd = dynamic_cast<const LcdScreen*>(s);
    pixels_ = lcd ? lcd->Pixels() : nullptr;
    stride_ = pixels_ ? lcd->ScreenStride() : 0;
    if (s->Width() != width_ || s->Height() != height_) {
      width_ = s->Width(), height_ = s->Height();
      tilesAcross_ = (width_ + 7) / 8;
      ink_.assign(static_cast<size_t>(width_) * height_, 0);
      tiles_.assign(static_cast<size_t>(tilesAcross_) * ((height_ + 7) / 8), 0);
    }
    // Only the tiles the last redraw inked are cleared.
    uint32_t* ink = ink_.data();
    uint8_t* tiles = tiles_.data();
    const size_t count = tiles_.size();
    for (size_t t = 0; t < count; ++t) {
      if (!tiles[t]) continue;
      const int left = static_cast<int>(t % tilesAcross_) * 8, top = static_cast<int>(t / tilesAcross_) * 8;
      const size_t bytes = sizeof(uint32_t) * static_cast<size_t>(std::min(8, width_ - left));
      const int bottom = std::min(top + 8, height_);
      for (int y = top; y < bottom; ++y) std::memset(ink + static_cast<ptrdiff_t>(y) * width_ + left, 0, bytes);
      tiles[t] = 0;
    }
    texts_.clear();
    letters_.clear();
    glyphs_.clear();
    covered_.clear();
  }
  void Hear(const UiPaint& paint) {
    if (!screen_ || !paint.done || !paint.object) return;
    const UiRect piece = UiRect::Intersection(paint.piece, UiRect::Of(0, 0, width_ - 1, height_ - 1));
    if (piece.IsEmpty()) return;
    // Whether the painter is a marker is asked only where it meets ink.
    int marker = -1;
    const uint8_t* tiles = tiles_.data();
    for (int ty = piece.top >> 3; ty <= piece.bottom >> 3; ++ty)
      for (int tx = piece.left >> 3; tx <= piece.right >> 3; ++tx) {
        if (!tiles[static_cast<size_t>(ty) * tilesAcross_ + tx]) continue;
        if (marker < 0) marker = dynamic_cast<const TraceCursor*>(paint.object) != nullptr;
        Look(paint.object, marker, piece, tx, ty);
      }
    if (paint.text) Record(paint.object, piece, *paint.text);
  }
  std::vector<ScreenFault> Take() {
    std::vector<ScreenFault> faults;
    std::vector<std::pair<const UiObject*, size_t>> told;
    // The caret blinks over the letters it stands in, drawn by their own field.
    UiRect caret = UiRect::Of(0, 0, -1, -1);
    if (const UiCaret* c = UiGlobals().caret; c && c->Placed()) caret = c->Shape();
    for (const Cover& c : covered_) {
      if (Pixel(c.x, c.y) == c.value || caret.ContainsPoint(c.x, c.y)) continue;
      const size_t text = glyphs_[c.glyph].text;
      if (std::find(told.begin(), told.end(), std::make_pair(c.painter, text)) != told.end()) continue;
      told.emplace_back(c.painter, text);
      if (faults.size() >= 20) break;
      const Text& covered = texts_[text];
      // Letters of an object gone by the end of the redraw (a progress box over a computation
      // the redraw started) are no longer on the screen to be read: painting them over is the
      // screen mending itself.
      const UiObject* manager = UiGetObjectManager();
      if (!Holds(manager, covered.object, 0)) continue;
      faults.push_back({"ink", ScreenFaultWhere(covered.object),
                        (Holds(manager, c.painter, 0) ? LayoutDescribe(c.painter) : "an object gone by the end of the redraw") +
                            " paints over the letters of \"" + letters_.substr(covered.start, covered.length) +
                            "\" drawn by " + LayoutDescribe(covered.object) + ", first at (" + std::to_string(c.x) +
                            "," + std::to_string(c.y) + ")"});
    }
    covered_.clear();
    screen_ = nullptr;
    return faults;
  }

 private:
  // A map cell: the glyph's index from 1 and the value it left (0: no glyph's).
  static constexpr uint32_t kValue = 1u << 31, kIndex = (1u << 24) - 1;

  // A text drawn: its object and its printable letters, kept in letters_ (one buffer for the
  // whole redraw rather than a string each).
  struct Text {
    const UiObject* object;
    size_t start, length;
  };
  struct Glyph {
    size_t text;
  };

  int Pixel(int x, int y) const {
    if (pixels_) return (pixels_[static_cast<size_t>(y) * stride_ + (x >> 3)] >> (7 - (x & 7))) & 1;
    return screen_->GetPixel(x, y) ? 1 : 0;
  }

  // The ink of tile (tx, ty) inside piece after painter painted it: what the glyph's own
  // object or a marker changed is its glyph's ink now, what another changed is covered.
  // The loops run unoptimised in the test build, a few times over every glyph of every
  // redraw: plain pointers and the pixel read written out, no calls per pixel.
  void Look(const UiObject* painter, bool marker, const UiRect& piece, int tx, int ty) {
    const int left = std::max<int>(piece.left, tx * 8), right = std::min<int>(piece.right, tx * 8 + 7);
    const int top = std::max<int>(piece.top, ty * 8), bottom = std::min<int>(piece.bottom, ty * 8 + 7);
    const uint8_t* pixels = pixels_;
    const int stride = stride_;
    for (int y = top; y <= bottom; ++y) {
      uint32_t* row = ink_.data() + static_cast<size_t>(y) * width_;
      const uint8_t* shown = pixels ? pixels + static_cast<size_t>(y) * stride : nullptr;
      for (int x = left; x <= right; ++x) {
        const uint32_t at = row[x];
        if (at == 0) continue;
        const int bit = shown ? (shown[x >> 3] >> (7 - (x & 7))) & 1 : Pixel(x, y);
        const uint32_t value = bit ? kValue : 0;
        if ((at & kValue) == value) continue;
        const size_t glyph = (at & kIndex) - 1;
        if (marker || texts_[glyphs_[glyph].text].object == painter) {
          row[x] = (at & kIndex) | value;
        } else {
          // Told once: the pixel leaves the map.
          row[x] = 0;
          covered_.push_back({painter, glyph, static_cast<int16_t>(x), static_cast<int16_t>(y), (at & kValue) ? 1 : 0});
        }
      }
    }
  }

  void Record(const UiObject* object, const UiRect& piece, const UiPaintText& paint) {
    const UiFont* font = paint.font ? paint.font : UiGetDefaultFont();
    if (!font || !paint.text) return;
    const size_t start = letters_.size();
    AppendPrintable(&letters_, paint.text, paint.count, -1);
    texts_.push_back({object, start, letters_.size() - start});
    int x = paint.origin.x, at = 0, limit = paint.count;
    uint16_t code;
    uint32_t* ink = ink_.data();
    uint8_t* tiles = tiles_.data();
    const uint8_t* pixels = pixels_;
    const int stride = stride_, width = width_, across = tilesAcross_;
    const int left = piece.left, right = piece.right, top = piece.top, bottom = piece.bottom;
    while (x <= right && UiNextTextCode(paint.text, &at, &limit, &code) && glyphs_.size() < kIndex) {
      const UiFont* range = UiResolveGlyph(font, &code);
      const int advance = range->GlyphWidth(code);
      if (x + advance > left) {
        const std::vector<Cell>& cells = Cells(range, code);
        if (!cells.empty()) {
          glyphs_.push_back({texts_.size() - 1});
          const uint32_t index = static_cast<uint32_t>(glyphs_.size());
          const Cell* c = cells.data();
          const Cell* const end = c + cells.size();
          for (; c != end; ++c) {
            const int cx = x + c->x, cy = paint.origin.y + c->y;
            if (cx < left || cx > right || cy < top || cy > bottom) continue;
            const int bit =
                pixels ? (pixels[static_cast<size_t>(cy) * stride + (cx >> 3)] >> (7 - (cx & 7))) & 1 : Pixel(cx, cy);
            ink[static_cast<size_t>(cy) * width + cx] = index | (bit ? kValue : 0);
            tiles[static_cast<size_t>(cy >> 3) * across + (cx >> 3)] = 1;
          }
        }
      }
      x += advance;
    }
  }

  // A glyph's cells as the map keeps them: its ink and the paper of its cell next to the ink.
  // Worked out once per glyph of a font.
  struct Cell {
    int8_t x, y;
  };
  static const std::vector<Cell>& Cells(const UiFont* range, uint16_t code) {
    // Looked up for every glyph of every redraw: hashed on the range and the code.
    static std::unordered_map<uint64_t, std::vector<Cell>> known;
    const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(range)) << 16 | code;
    auto [it, fresh] = known.try_emplace(key);
    if (!fresh) return it->second;
    const int width = std::min<int>(range->GlyphWidth(code), 127), column = range->GlyphColumn(code),
              height = std::min<int>(range->height, 127);
    if (!range->strip || width <= 0 || height <= 0) return it->second;
    std::vector<uint8_t> glyph(static_cast<size_t>(width) * height, 0);
    for (int gy = 0; gy < height; ++gy)
      for (int c = 0; c < width; ++c) {
        const int bit = column + c;
        glyph[static_cast<size_t>(gy) * width + c] =
            bit < range->rowBytes * 8 && ((range->strip[gy * range->rowBytes + (bit >> 3)] >> (7 - (bit & 7))) & 1);
      }
    for (int gy = 0; gy < height; ++gy)
      for (int c = 0; c < width; ++c) {
        bool near = false;
        for (int ny = std::max(0, gy - 1); ny <= std::min(height - 1, gy + 1) && !near; ++ny)
          for (int nx = std::max(0, c - 1); nx <= std::min(width - 1, c + 1) && !near; ++nx)
            near = glyph[static_cast<size_t>(ny) * width + nx];
        if (near) it->second.push_back({static_cast<int8_t>(c), static_cast<int8_t>(gy)});
      }
    return it->second;
  }

  UiScreen* screen_ = nullptr;
  // The screen's own packed rows when it has them (read directly), else null.
  const uint8_t* pixels_ = nullptr;
  int stride_ = 0;
  int width_ = 0, height_ = 0, tilesAcross_ = 0;
  std::vector<uint32_t> ink_;
  std::vector<uint8_t> tiles_;  // per 8x8 tile: whether the map may hold ink there
  std::vector<Text> texts_;
  std::string letters_;
  std::vector<Glyph> glyphs_;
  // A pixel of a glyph another object changed: the painter, the glyph, where, and the value
  // the glyph left.
  struct Cover {
    const UiObject* painter;
    size_t glyph;
    int16_t x, y;
    int value;
  };
  std::vector<Cover> covered_;
};

InkMap& Ink() {
  static InkMap ink;
  return ink;
}

void HearPaint(const UiPaint& paint) { Ink().Hear(paint); }

// The deepest visible object at a screen point, front first.
const UiObject* ObjectAt(const UiObject* o, int x, int y, int depth) {
  if (depth > 32) return nullptr;
  for (const UiObject* c = o->firstChild; c; c = c->next)
    if ((c->status & kUiVisible) && c->clipRect.ContainsPoint(x, y)) {
      const UiObject* deeper = ObjectAt(c, x, y, depth + 1);
      return deeper ? deeper : c;
    }
  return nullptr;
}

// The screen as it keeps it, taken twice after every step of every script: its own packed
// rows when it has them (a few kilobytes, compared whole; most steps end there), else a byte a
// pixel read through the screen.
struct ScreenCopy {
  std::vector<uint8_t> bytes;
  int stride = 0;  // bytes a row of packed pixels; 0: one byte a pixel
};

// Into the copy's own buffer, which the next check takes again.
void Copy(UiScreen* s, ScreenCopy* copy) {
  const int w = s->Width(), h = s->Height();
  if (const auto* lcd = dynamic_cast<const LcdScreen*>(s); lcd && lcd->Pixels()) {
    copy->stride = lcd->ScreenStride();
    copy->bytes.assign(lcd->Pixels(), lcd->Pixels() + static_cast<size_t>(copy->stride) * h);
    return;
  }
  copy->stride = 0;
  copy->bytes.resize(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) copy->bytes[static_cast<size_t>(y) * w + x] = s->GetPixel(x, y) ? 1 : 0;
}

// A row of the copy, as kept (packed or one byte a pixel), and its length in bytes.
const uint8_t* Row(const ScreenCopy& copy, int w, int y, size_t* length) {
  const int stride = copy.stride ? copy.stride : w;
  *length = copy.stride ? static_cast<size_t>(w + 7) / 8 : static_cast<size_t>(w);
  return copy.bytes.data() + static_cast<size_t>(y) * stride;
}

int Pixel(const ScreenCopy& copy, int w, int x, int y) {
  size_t length = 0;
  const uint8_t* row = Row(copy, w, y, &length);
  return copy.stride ? (row[x >> 3] >> (7 - (x & 7))) & 1 : row[x];
}

// Where the screen differs from a whole redraw of it: the count, the rectangle, what lies
// at its first pixel, and a picture ('-' ink the redraw has not, '+' ink the screen lacks).
// The whole redraw is watched for letters covered (InkMap), told in covered.
bool StaleFault(UiScreen* s, ScreenFault* fault, std::vector<ScreenFault>* covered) {
  static ScreenCopy shownCopy, wholeCopy;
  Copy(s, &shownCopy);
  ObjectManager* manager = UiGetObjectManager();
  s->Invalidate(s->ScreenRect());
  Ink().Start(s);
  const UiPaintWatcher before = UiSetPaintWatcher(&HearPaint);
  manager->Draw();
  UiSetPaintWatcher(before);
  *covered = Ink().Take();
  Copy(s, &wholeCopy);
  if (wholeCopy.bytes == shownCopy.bytes) return false;
  const int w = s->Width();
  int count = 0, firstX = -1, firstY = -1;
  UiRect box = UiRect::Of(0, 0, -1, -1);
  // The busy indicator's corner is the frame's own: its picture follows the busy state, which
  // computations set and the idle loop ends between draws, not what any window shows.
  const UiRect corner = UiScreen::BusyIndicatorRect();
  // Rows alike are passed over whole, as kept: most steps leave at most the corner differing.
  const int h = s->Height();
  for (int y = 0; y < h; ++y) {
    size_t length = 0;
    const uint8_t* a = Row(shownCopy, w, y, &length);
    if (std::memcmp(a, Row(wholeCopy, w, y, &length), length) == 0) continue;
    for (int x = 0; x < w; ++x) {
      const int was = Pixel(shownCopy, w, x, y);
      if (was == Pixel(wholeCopy, w, x, y)) continue;
      // The screen goes back to what was shown: the check leaves no trace (the indicator's
      // corner included), and a failure's picture shows what the user saw.
      s->SetPixel(x, y, was, kUiReplace);
      if (corner.ContainsPoint(x, y)) continue;
      if (count++ == 0) {
        firstX = x, firstY = y;
        box = UiRect::Of(x, y, x, y);
      } else {
        box.UnionWith(UiRect::Of(x, y, x, y));
      }
    }
  }
  if (count == 0) return false;
  const UiObject* at = ObjectAt(manager, firstX, firstY, 0);
  std::string out = "the screen differs from a whole redraw in " + std::to_string(count) + " pixels within " +
                    RectText(box) + ", first at (" + std::to_string(firstX) + "," + std::to_string(firstY) +
                    ") over " + LayoutDescribe(at) + ":";
  for (int y = box.top; y <= std::min<int>(box.bottom, box.top + 15); ++y) {
    out += "\n    ";
    for (int x = box.left; x <= std::min<int>(box.right, box.left + 63); ++x) {
      const int was = Pixel(shownCopy, w, x, y);
      out += was == Pixel(wholeCopy, w, x, y) ? (was ? 'X' : '.') : (was ? '-' : '+');
    }
  }
  *fault = ScreenFault{"redraw", at ? ScreenFaultWhere(at) : "the background", out};
  return true;
}

}}  // namespace

std::string ScreenFaultWhere(const UiObject* object) {
  const UiObject* top = object;
  for (const UiObject* o = object; o; o = o->parent) {
    if (const auto* w = dynamic_cast<const AppWindow*>(o)) return "window " + std::to_string(w->type);
    if (o->parent && !o->parent->parent) top = o;  // a child of the object manager
  }
  // The frame's bars show the active window's menus, tools and status.
  if (const auto* frame = dynamic_cast<const AppFrame*>(top))
    return frame->Active() ? "frame of window " + std::to_string(frame->Active()->type) : "frame";
  for (const UiObject* c = top ? top->firstChild : nullptr; c; c = c->next)
    if (const auto* title = dynamic_cast<const UiTitleBar*>(c); title && title->Text())
      return "dialog \"" + std::string(title->Text()) + "\"";
  return top ? LayoutDescribe(top) : "nothing";
}

namespace { inline namespace TLX_UNITY_ID {

// A fault between the frame's bars and a window's control is the window's.
std::string LayoutWhere(const LayoutFault& f) {
  const std::string where = ScreenFaultWhere(f.object);
  if (where.rfind("frame", 0) == 0 && f.other) {
    const std::string other = ScreenFaultWhere(f.other);
    if (other.rfind("window", 0) == 0) return other;
  }
  return where;
}

}}  // namespace

bool ScreenFaultIsOpen(const ScreenFault& fault) {
  for (const OpenFault& o : kOpenFaults)
    if (*o.rule && fault.rule == std::string(o.rule) && fault.where == o.where &&
        (!o.naming || fault.text.find(o.naming) != std::string::npos))
      return true;
  return false;
}

std::vector<std::string> ScreenLayoutFaults(const UiObject* top) {
  std::vector<std::string> out;
  for (LayoutFault& f : LayoutFaults(top))
    if (!ScreenFaultIsOpen(ScreenFault{"layout", LayoutWhere(f), f.text})) out.push_back(std::move(f.text));
  return out;
}

void ScreenRulesWatch() {
  Cuts().clear();
  UiSetCutGlyphWatcher(&HearCut);
}

std::vector<ScreenFault> ScreenRulesCheck() {
  std::vector<ScreenFault> faults;
  UiScreen* s = UiGetScreen();
  ObjectManager* manager = UiGetObjectManager();
  if (!s || !manager) return faults;
  for (const UiObject* top = manager->firstChild; top; top = top->next)
    for (LayoutFault& f : LayoutFaults(top)) faults.push_back({"layout", LayoutWhere(f), std::move(f.text)});
  std::vector<ScreenFault> covered;
  if (ScreenFault stale; StaleFault(s, &stale, &covered)) faults.push_back(std::move(stale));
  for (ScreenFault& c : covered) faults.push_back(std::move(c));
  // The whole redraw draws every text again: a cut glyph anywhere on the screen is heard.
  for (ScreenFault& cut : Cuts()) faults.push_back(std::move(cut));
  Cuts().clear();
  faults.erase(std::remove_if(faults.begin(), faults.end(), ScreenFaultIsOpen), faults.end());
  // A survey of every fault of a run: written down instead of failing the step.
  if (const char* log = std::getenv("TLX_SCREEN_RULES_LOG"); log && *log && !faults.empty()) {
    std::ofstream out(log, std::ios::app);
    for (const ScreenFault& f : faults) out << f.rule << "\t" << f.where << "\t" << f.text << "\n";
    faults.clear();
  }
  return faults;
}
