// UiScreen: invalidation, viewports, clipping, lines, rectangles, bitmaps,
// text and the busy indicator. The curved shapes are in ui_shapes.cpp.
#include "ui/ui_screen.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "numtext/mbtext.h"
#include "storage/sys_services.h"
#include "ui/line_cut.h"
#include "ui/ui_system.h"

namespace {

// Reduces the drawing requests of window objects to raw operations on the pixels that are both
// visible and due for repainting. RebuildViewports splits a top-level object's area into regions
// nothing in front covers, using records from a pooled free list that FreeViewports refills.
// Invalidate collects the area to repaint. The drawing methods then work out a bounding box and
// hand it to ForEachPiece, which cuts it by the invalid rectangle, the object's clip rectangle and
// those viewports, and the concrete screen renders each piece. On the screen, that path draws
// nothing until viewports exist, an area is invalid and drawing has begun; while drawing into a
// bitmap only the bitmap's extent cuts.
constexpr int kViewportsPerBlock = 32;
// AddViewport recurses once per covering window; a tree deeper than this is
// not drawn further rather than overflowing the stack.
constexpr int kViewportDepthBudget = 2000;

}  // namespace

UiScreen* UiGetScreen() { return UiGlobals().screen; }
void UiSetScreen(UiScreen* screen) { UiGlobals().screen = screen; }

// Viewport lists and the free list link records of different blocks together, so a block cannot be
// released on its own. All of them stay until the screen is destroyed, and a viewport pointer held
// by an object is good only that long.
struct UiScreen::PoolBlock {
  PoolBlock* next = nullptr;
  UiViewport records[kViewportsPerBlock];
};

// Growing discards the old pixels and clears valid, because Free runs before the new allocation. A
// caller must fill the area again after a growth and check capacity, which stays 0 when memory
// runs out.
void UiSavedArea::Reserve(uint32_t bytes) {
  if (capacity >= bytes) return;
  Free();
  bitmap.data = new (std::nothrow) uint8_t[bytes];
  capacity = bitmap.data ? bytes : 0;
}

void UiSavedArea::Free() {
  delete[] bitmap.data;
  bitmap.data = nullptr;
  capacity = 0;
  valid = false;
}

// A row starts with left at emptyLeft and right at 0. Widen takes the minimum and maximum, so
// emptyLeft must lie beyond any column to be stored: with 160, a first Widen of 20..40 leaves
// exactly 20..40.
UiRowSpans::UiRowSpans(int height, int emptyLeft)
    : rows(static_cast<size_t>(std::max(height, 0)), Span{static_cast<int16_t>(emptyLeft), 0}) {}

void UiRowSpans::Widen(int y, int x0, int x1) {
  if (y < 0 || y >= static_cast<int>(rows.size())) return;
  Span& s = rows[static_cast<size_t>(y)];
  s.left = static_cast<int16_t>(std::min<int>(s.left, x0));
  s.right = static_cast<int16_t>(std::max<int>(s.right, x1));
  // The initial 0 and -1 mean that no row is used yet. The first row must set both ends, since a
  // plain minimum would leave first at 0.
  if (last < first) {
    first = last = y;
  } else {
    first = std::min(first, y);
    last = std::max(last, y);
  }
}

UiScreen::UiScreen(const UiRect& rect)
    : width_(rect.right - rect.left + 1),
      height_(rect.bottom - rect.top + 1),
      screenRect_(UiRect::Of(0, 0, rect.right, rect.bottom)) {
  AddPoolBlock();
}

UiScreen::~UiScreen() {
  while (pool_) {
    PoolBlock* next = pool_->next;
    delete pool_;
    pool_ = next;
  }
  // Clears the current screen only when it is this one, so destroying an old screen after a new
  // one was set leaves the new one in place.
  if (UiGlobals().screen == this) UiGlobals().screen = nullptr;
}

// Chains the new records and appends them to the tail of the free list. The last record keeps its
// null next, which ends the list.
void UiScreen::AddPoolBlock() {
  auto* block = new PoolBlock;
  block->next = pool_;
  pool_ = block;
  for (int i = 0; i < kViewportsPerBlock - 1; ++i) block->records[i].next = &block->records[i + 1];
  if (freeLast_) {
    freeLast_->next = &block->records[0];
  } else {
    freeFirst_ = &block->records[0];
  }
  freeLast_ = &block->records[kViewportsPerBlock - 1];
  viewportRecords_ += kViewportsPerBlock;
}

UiViewport* UiScreen::TakeViewport() {
  if (!freeFirst_) AddPoolBlock();
  UiViewport* v = freeFirst_;
  freeFirst_ = v->next;
  // When the last free record is taken, the tail must be forgotten too. Otherwise the next append
  // would link free records behind one that is in use.
  if (!freeFirst_) freeLast_ = nullptr;
  v->next = nullptr;
  return v;
}

// The count, not the rectangle, tells whether invalidRect_ means anything: at 0 the old rectangle
// is overwritten, otherwise it grows to take in the new one. The rectangle is stored without being
// cut to the screen.
void UiScreen::Invalidate(const UiRect& rect) {
  if (rect.IsEmpty() || !rect.Overlaps(screenRect_)) return;
  if (invalidationCount_ != 0) {
    invalidRect_.UnionWith(rect);
  } else {
    invalidRect_ = rect;
  }
  ++invalidationCount_;
}

void UiScreen::FreeViewports(UiObject* object) {
  if (!object) return;
  if (object->viewports) {
    // The whole list goes back in one splice, which needs its last record to become the new tail
    // of the free list.
    UiViewport* last = object->viewports;
    while (last->next) last = last->next;
    if (freeLast_) {
      freeLast_->next = object->viewports;
    } else {
      freeFirst_ = object->viewports;
    }
    freeLast_ = last;
    object->viewports = nullptr;
  }
  // AddViewport also gives records to covering children further down, so the whole subtree has to
  // be emptied, not just the object itself.
  for (UiObject* c = object->firstChild; c; c = c->next) FreeViewports(c);
}

namespace {

// The pieces of r outside the hole h, in the order above, below, right, left.
int SplitAround(const UiRect& r, const UiRect& h, UiRect out[4]) {
  // r and h must overlap; the callers test that first. A hole that covers r gives no pieces and a
  // result of 0.
  int n = 0;
  if (r.top < h.top) out[n++] = UiRect::Of(r.left, r.top, r.right, h.top - 1);
  if (h.bottom < r.bottom) out[n++] = UiRect::Of(r.left, h.bottom + 1, r.right, r.bottom);
  // The pieces above and below take the full width, so the side pieces are held to the rows shared
  // with the hole and no two pieces overlap. For r (0, 0, 99, 99) and h (20, 30, 59, 69) they are
  // (0, 0, 99, 29), (0, 70, 99, 99), (60, 30, 99, 69) and (0, 30, 19, 69).
  const int top = std::max(h.top, r.top), bottom = std::min(h.bottom, r.bottom);
  if (h.right < r.right) out[n++] = UiRect::Of(h.right + 1, top, r.right, bottom);
  if (r.left < h.left) out[n++] = UiRect::Of(r.left, top, h.left - 1, bottom);
  return n;
}

}  // namespace

// Finds which parts of rect belong to object and records them. Each call ends in one of three
// ways: rect is dropped, it is split and the parts go through new calls, or nothing covers it and
// it becomes one viewport. The recorded regions therefore do not overlap.
void UiScreen::AddViewport(UiObject* object, const UiRect& rect, int depth) {
  if (depth > kViewportDepthBudget || rect.IsEmpty()) return;
  UiRect pieces[4];
  // A hidden object (one whose visible bit a window cleared to leave it out) covers nothing:
  // the area it would cut out is its parent's, else nobody would paint there.
  constexpr uint16_t kCovers = kUiTopLevel | kUiVisible;
  // Top-level siblings in front, at every level up to the root.
  for (UiObject* cur = object; cur->parent; cur = cur->parent) {
    // Child lists run from front to back, so only the siblings before cur can cover it. The outer
    // loop repeats this for each ancestor, as a window in front of a parent also hides the
    // parent's children.
    for (UiObject* s = cur->parent->firstChild; s && s != cur; s = s->next) {
      if ((s->status & kCovers) != kCovers) continue;
      if (s->realRect.ContainsRect(rect)) return;
      if (s->realRect.Overlaps(rect)) {
        const int n = SplitAround(rect, s->realRect, pieces);
        // Each remaining piece starts the search afresh, because another window in front may cover
        // part of it. The return is needed since rect as a whole is no longer a candidate.
        for (int i = 0; i < n; ++i) AddViewport(object, pieces[i], depth + 1);
        return;
      }
    }
  }
  // The first covering child that overlaps takes its share as its own viewport, and the pieces
  // around it come back to object, where they meet the remaining children in turn.
  for (UiObject* c = object->firstChild; c; c = c->next) {
    if ((c->status & kCovers) != kCovers || !c->clipRect.Overlaps(rect)) continue;
    const int n = SplitAround(rect, c->clipRect, pieces);
    for (int i = 0; i < n; ++i) AddViewport(object, pieces[i], depth + 1);
    AddViewport(c, UiRect::Intersection(rect, c->clipRect), depth + 1);
    return;
  }
  UiViewport* v = TakeViewport();
  v->rect = rect;
  v->next = object->viewports;
  object->viewports = v;
}

void UiScreen::RebuildViewports(UiObject* object) {
  if (!object) return;
  UiObject* top = object->TopLevelAncestor();
  if (!top) return;
  // The old lists must be returned first: AddViewport prepends to whatever list is there, so stale
  // regions would otherwise remain beside the new ones.
  FreeViewports(top);
  AddViewport(top, top->realRect, 0);
}

// Answers 0 for a pixel outside the object's clip rectangle or hidden by another window, which a
// caller cannot tell from a real pixel of colour 0.
int UiScreen::GetObjectPixel(UiObject* object, int x, int y) {
  if (!object || !object->clipRect.ContainsPoint(x, y)) return 0;
  if (!drawingIntoBitmap_) {
    UiObject* top = object->TopLevelAncestor();
    bool inside = false;
    for (UiViewport* v = top ? top->viewports : nullptr; v && !inside; v = v->next) inside = v->rect.ContainsPoint(x, y);
    if (!inside) return 0;
  }
  return GetPixel(x, y);
}

void UiScreen::PutObjectPixel(UiObject* object, int x, int y, uint8_t colour, UiDrawMode mode) {
  if (!object || !object->clipRect.ContainsPoint(x, y)) return;
  if (!drawingIntoBitmap_) {
    // This path tests the invalid rectangle, clip rectangle and viewports itself. Unlike
    // ForEachPiece, it does not look at the object's visible bit or at the draw nesting.
    if (invalidationCount_ == 0 || !invalidRect_.ContainsPoint(x, y)) return;
    UiObject* top = object->TopLevelAncestor();
    bool inside = false;
    for (UiViewport* v = top ? top->viewports : nullptr; v && !inside; v = v->next) inside = v->rect.ContainsPoint(x, y);
    if (!inside) return;
    const UiRect dot = UiRect::Of(x, y, x, y);
    WatchPaint(object, dot, false);
    SetPixel(x, y, colour, mode);
    WatchPaint(object, dot, true);
    return;
  }
  SetPixel(x, y, colour, mode);
}

UiBitmap* UiScreen::CreateBitmap(int width, int height) {
  // Both sizes are stored in 16 bits, so larger ones are refused rather than cut short.
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF) return nullptr;
  auto* bitmap = new (std::nothrow) UiBitmap;
  if (!bitmap) return nullptr;
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height);
  bitmap->data = new (std::nothrow) uint8_t[bytes];
  if (!bitmap->data) {
    delete bitmap;
    return nullptr;
  }
  // The fill value equals the transparent value set below, so pixels not drawn later count as
  // transparent.
  std::fill(bitmap->data, bitmap->data + bytes, 0xFF);
  bitmap->bitsPerPixel = 8;
  bitmap->width = static_cast<uint16_t>(width);
  bitmap->height = static_cast<uint16_t>(height);
  bitmap->transparent = 255;
  return bitmap;
}

void UiScreen::DestroyBitmap(UiBitmap* bitmap) { delete bitmap; }  // the record frees owned data

// The thickness grows downward from a horizontal line and to the right of a vertical one, not
// about its centre: y 10 with width 3 covers rows 10 to 12. The frame width of 0 passed on
// matters, since Rectangle calls back here for frames wider than 1. A single point takes the
// horizontal branch.
bool UiScreen::StraightLine(UiObject* object, int x0, int y0, int x1, int y1, const Brush& brush, int width,
                            UiDrawMode mode) {
  const Brush solid{brush.outline, brush.outline, Brush::kFill};
  if (y0 == y1) {
    Rectangle(object, UiRect::Of(std::min(x0, x1), y0, std::max(x0, x1), y0 + width - 1), solid, 0, mode);
    return true;
  }
  if (x0 == x1) {
    Rectangle(object, UiRect::Of(x0, std::min(y0, y1), x0 + width - 1, std::max(y0, y1)), solid, 0, mode);
    return true;
  }
  return false;
}

void UiScreen::Line(UiObject* object, int x0, int y0, int x1, int y1, const Brush& brush, int width,
                    UiDrawMode mode) {
  if (!object || width < 1 || (!drawingIntoBitmap_ && !(object->status & kUiVisible))) return;
  if (width > 1 && StraightLine(object, x0, y0, x1, y1, brush, width, mode)) return;
  UiRect box;
  box.SetNormalizedClamped(x0, y0, x1, y1);
  // For width 5 from (10, 10) to (12, 30), the x distance 2 is below 4, so x is narrow. The centre
  // is 11 and the block spans columns 9 to 13, while rows 10 to 30 stay as they were.
  const bool narrowX = std::abs(x1 - x0) < width - 1, narrowY = std::abs(y1 - y0) < width - 1;
  if (width > 2 && (narrowX || narrowY)) {
    // Too short for its width: a block of width pixels about the centre.
    const UiPoint c = UiPoint::FromPacked(box.Center());
    if (narrowX) {
      box.left = UiClamp16(c.x - ((width - 1) >> 1));
      box.right = UiClamp16(box.left + width - 1);
    }
    if (narrowY) {
      box.top = UiClamp16(c.y - ((width - 1) >> 1));
      box.bottom = UiClamp16(box.top + width - 1);
    }
    Rectangle(object, box, Brush{brush.outline, brush.outline, Brush::kFill}, 1, mode);
    return;
  }
  // The full endpoints go along with each piece, so the slope is stepped the same way in all of
  // them and the parts join up.
  ForEachPiece(object, box, [&](const UiRect& piece) { RenderLine(x0, y0, x1, y1, piece, brush.outline, width, mode); });
}

void UiScreen::Rectangle(UiObject* object, const UiRect& rect, const Brush& brush, int frameWidth, UiDrawMode mode) {
  UiRect r = rect;
  if (frameWidth > 1) {
    const int w = frameWidth;
    // A thick frame is four bars lying inside the rectangle. For (0, 0, 9, 9) and width 3, the top
    // bar covers rows 0 to 2 and the bottom bar rows 7 to 9, with the side bars placed likewise in
    // columns.
    StraightLine(object, r.left, r.top, r.right, r.top, brush, w, mode);
    StraightLine(object, r.left, r.bottom - w + 1, r.right, r.bottom - w + 1, brush, w, mode);
    StraightLine(object, r.left, r.top, r.left, r.bottom, brush, w, mode);
    StraightLine(object, r.right - w + 1, r.top, r.right - w + 1, r.bottom, brush, w, mode);
    if (!brush.Fills()) return;
    r.Deflate(w);
    // The bars have already drawn the frame, so RectangleRaw must only fill what Deflate left.
    frameWidth = 0;
  }
  ForEachPiece(object, r, [&](const UiRect& piece) { RectangleRaw(r, piece, brush, frameWidth, mode); });
}

void UiScreen::RectangleRaw(const UiRect& full, const UiRect& piece, const Brush& brush, int frameWidth,
                            UiDrawMode mode) {
  UiRect p = piece;
  if (frameWidth == 1) {
    // An edge is drawn only where the piece reaches the edge of the full rectangle, so cuts made
    // by clipping get no outline. Each drawn edge is then trimmed from p, which keeps corners and
    // fill from being painted twice, as matters for xor and invert. The repeated empty test covers
    // a rectangle one row high, whose top edge uses up p before the bottom is reached.
    if (p.top == full.top && !p.IsEmpty()) FillRows(p.left, p.right, p.top, brush.outline, 1, mode), ++p.top;
    if (p.bottom == full.bottom && !p.IsEmpty()) FillRows(p.left, p.right, p.bottom, brush.outline, 1, mode), --p.bottom;
    if (p.left == full.left && !p.IsEmpty()) FillColumns(p.top, p.bottom, p.left, brush.outline, 1, mode), ++p.left;
    if (p.right == full.right && !p.IsEmpty()) FillColumns(p.top, p.bottom, p.right, brush.outline, 1, mode), --p.right;
  }
  if (brush.Fills() && !p.IsEmpty()) FillRows(p.left, p.right, p.top, brush.fill, p.Height(), mode);
}

void UiScreen::LineRaw(int x0, int y0, int x1, int y1, const UiRect& clip, const Brush& brush, int width,
                       uint32_t pattern, UiDrawMode mode) {
  if (width < 1) return;
  const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const bool xMajor = dx >= dy;
  // Walk the major axis from both ends toward the middle.
  int a0 = xMajor ? x0 : y0, a1 = xMajor ? x1 : y1;
  int b0 = xMajor ? y0 : x0, b1 = xMajor ? y1 : x1;
  // The swap makes a0 the lower end, so the loop can close in from both sides until the ends meet
  // or cross.
  if (a0 > a1) std::swap(a0, a1), std::swap(b0, b1);
  const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  const int step = b1 > b0 ? 1 : -1;
  const int half = width / 2;
  auto run = [&](int a, int b) {
    for (int k = 0; k < width; ++k) {
      // The width is spread about the line along the minor axis: width 3 covers b - 1 to b + 1,
      // and width 4 covers b - 2 to b + 1.
      const int m = b - half + k;
      const int x = xMajor ? a : m, y = xMajor ? m : a;
      if (clip.ContainsPoint(x, y)) SetPixel(x, y, brush.outline, mode);
    }
  };
  // The pattern is read from its top bit down and starts over after 32 steps. Both ends use the
  // same bit at each step, so the dashes mirror each other about the middle.
  int bit = 31;
  int err = major >> 1;
  while (a0 <= a1) {
    if ((pattern >> bit) & 1) {
      run(a0, b0);
      // With an odd number of steps both ends meet on one pixel, which must be plotted once or xor
      // and invert would undo it.
      if (a1 != a0) run(a1, b1);
    }
    bit = bit == 0 ? 31 : bit - 1;
    err += minor;
    // The minor position moves when the summed error reaches the major length. From (0, 0) to (6,
    // 3) the error starts at 3 and gives (0, 0), (1, 1), (2, 1), (3, 2) from one end and (6, 3),
    // (5, 2), (4, 2) from the other.
    if (err >= major && major > 0) {
      err -= major;
      b0 += step;
      b1 -= step;
    }
    ++a0;
    --a1;
  }
}

void UiScreen::DashedLine(UiObject* object, int x0, int y0, int x1, int y1, const Brush& brush, int width,
                          uint32_t pattern, UiDrawMode mode) {
  UiRect box;
  box.SetNormalizedClamped(x0, y0, x1, y1);
  // LineRaw spreads the width to both sides of the line, so the box must grow by half of it or the
  // outer pixels would be clipped away.
  box.Inflate(width / 2);
  ForEachPiece(object, box,
               [&](const UiRect& piece) { LineRaw(x0, y0, x1, y1, piece, brush, width, pattern, mode); });
}

void UiScreen::DottedFrame(UiObject* object, const UiRect& rect) {
  ForEachPiece(object, rect, [&](const UiRect& p) {
    if (p.top == rect.top) XorDottedRow(p.left, p.right, p.top);
    // On a frame one row high the top and bottom are the same row, and a second xor would erase
    // the first. The right column has the same test.
    if (p.bottom == rect.bottom && rect.bottom != rect.top) XorDottedRow(p.left, p.right, p.bottom);
    if (p.left == rect.left) XorDottedColumn(p.top, p.bottom, p.left);
    if (p.right == rect.right && rect.right != rect.left) XorDottedColumn(p.top, p.bottom, p.right);
  });
}

void UiScreen::DrawBitmap(UiObject* object, UiPoint point, const UiBitmap* bitmap, bool client, UiDrawMode mode) {
  if (!object || !bitmap || (!drawingIntoBitmap_ && !(object->status & kUiVisible))) return;
  const UiRect box = UiRect::Of(point.x, point.y, point.x + bitmap->width - 1, point.y + bitmap->height - 1);
  if (bitmap->width == 0 || bitmap->height == 0) return;
  // Cut to the client rect, the picture still goes only where the object shows: a tool button or a
  // graph behind a dialog drew over it.
  const UiRect cut = client ? UiRect::Intersection(box, object->clientRect) : box;
  if (cut.IsEmpty()) return;
  ForEachPiece(object, cut, [&](const UiRect& piece) { RenderBitmap(point, bitmap, piece, mode); });
}

void UiScreen::TileBitmap(UiObject* object, const UiRect& rect, const UiBitmap* bitmap) {
  // A zero width or height would also keep the loops below from advancing.
  if (!object || !bitmap || bitmap->width == 0 || bitmap->height == 0) return;
  const UiRect saved = object->clipRect;
  // On the screen, ForEachPiece cuts by the object's clip rectangle, so narrowing it for the loop
  // trims the tiles that run past rect. With a rect 20 columns wide and an 8-column picture, the
  // third tile shows 4 columns. The old rectangle has to be put back for later drawing.
  object->clipRect.IntersectWith(rect);
  for (int y = rect.top; y <= rect.bottom; y += bitmap->height)
    for (int x = rect.left; x <= rect.right; x += bitmap->width)
      DrawBitmap(object, UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)}, bitmap, false, kUiReplace);
  object->clipRect = saved;
}

void UiScreen::RestoreArea(UiObject* object, UiSavedArea* area, bool client) {
  if (!area || !area->valid) return;
  DrawBitmap(object, UiPoint::FromPacked(area->rect.TopLeft()), &area->bitmap, client, kUiReplace);
}

void UiScreen::MoveRect(UiObject* object, const UiRect& rect, UiPoint point) {
  if (!object || (!drawingIntoBitmap_ && !(object->status & kUiVisible))) return;
  const int dx = point.x - rect.left, dy = point.y - rect.top;
  ForEachPiece(object, rect, [&](const UiRect& piece) { MoveArea(object, piece, dx, dy); });
}

void UiScreen::MoveRectSaved(UiObject* object, const UiRect& rect, UiPoint point) {
  if (!object || (!drawingIntoBitmap_ && !(object->status & kUiVisible))) return;
  const int dx = point.x - rect.left, dy = point.y - rect.top;
  ForEachPiece(object, rect, [&](const UiRect& piece) {
    if (drawingIntoBitmap_) {
      MoveArea(object, piece, dx, dy);
      return;
    }
    // On the screen the copy goes through a buffer and DrawBitmap, so the destination is cut to
    // where the object shows, just as the source was.
    CopyArea(object, piece, dx, dy, false);
  });
}

void UiScreen::CopyArea(UiObject* object, const UiRect& rect, int dx, int dy, bool client) {
  UiSavedArea saved;
  UiRect r = rect;
  // The source is saved completely before anything is drawn, so source and destination may
  // overlap. SaveArea may change the rectangle, which is why a copy is passed.
  SaveArea(&saved, &r);
  if (saved.valid) {
    saved.rect.Offset(dx, dy);
    DrawBitmap(object, UiPoint::FromPacked(saved.rect.TopLeft()), &saved.bitmap, client, kUiReplace);
  }
  saved.Free();
}

int UiScreen::TextHeight(const char* text, const UiFont* font) {
  if (!text) return 0;
  if (!font) font = UiGetDefaultFont();
  return font ? font->height : 0;
}

int UiScreen::TextWidth(const char* text, const UiFont* font, int count) {
  if (!text) return 0;
  if (!font) font = UiGetDefaultFont();
  if (!font) return 0;
  int width = 0;
  // A terminator ends the text even when count is larger, and a negative count means no limit.
  for (int i = 0; text[i] != '\0' && (count < 0 || i < count); ++i) {
    const uint8_t c = static_cast<uint8_t>(text[i]);
    const UiFont* range = font->RangeOf(c);
    width += range ? range->GlyphWidth(c) : kUiFontFallback[0].GlyphWidth(0);
  }
  return width;
}

UiCutGlyphWatcher UiSetCutGlyphWatcher(UiCutGlyphWatcher watcher) {
  const UiCutGlyphWatcher previous = UiGlobals().cutGlyphWatcher;
  UiGlobals().cutGlyphWatcher = watcher;
  return previous;
}

UiPaintWatcher UiSetPaintWatcher(UiPaintWatcher watcher) {
  const UiPaintWatcher previous = UiGlobals().paintWatcher;
  UiGlobals().paintWatcher = watcher;
  return previous;
}

void UiScreen::WatchPaint(const UiObject* object, const UiRect& piece, bool done) {
  if (const UiPaintWatcher watch = UiGlobals().paintWatcher) watch(UiPaint{object, piece, done, paintText_});
}

namespace {

// The ink of the glyph at column x of a text drawn from origin: the rows and columns of the
// glyph's strip that hold a set bit, on the screen; empty for a blank glyph.
UiRect GlyphInk(const UiFont* range, uint16_t code, int x, int originY) {
  UiRect ink = UiRect::Of(0, 0, -1, -1);
  const int width = range->GlyphWidth(code), column = range->GlyphColumn(code);
  if (!range->strip || width <= 0) return ink;
  bool any = false;
  for (int gy = 0; gy < range->height; ++gy)
    for (int c = 0; c < width; ++c) {
      const int bit = column + c;
      // The leftmost pixel is the highest bit of a byte: bit 13 sits in byte 1 under a shift of 2.
      // Columns beyond the stored row count as blank instead of being read from the next row.
      if (bit >= range->rowBytes * 8 || !((range->strip[gy * range->rowBytes + (bit >> 3)] >> (7 - (bit & 7))) & 1))
        continue;
      const UiRect dot = UiRect::Of(x + c, originY + gy, x + c, originY + gy);
      if (any)
        ink.UnionWith(dot);
      else
        ink = dot;
      any = true;
    }
  return ink;
}

// Tells the watcher of the first glyph of the text whose ink clip cuts (part inside, part
// outside); a glyph wholly outside is not drawn and cuts nothing.
void WatchCutGlyphs(const UiObject* object, UiPoint point, const char* text, const UiFont* font, int count,
                    const UiRect& clip) {
  const UiCutGlyphWatcher watch = UiGlobals().cutGlyphWatcher;
  if (!watch) return;
  int x = point.x, at = 0, limit = count;
  uint16_t code;
  for (int start = 0; UiNextTextCode(text, &at, &limit, &code); start = at) {
    const UiFont* range = UiResolveGlyph(font, &code);
    const int left = x, width = range->GlyphWidth(code);
    x += width;
    // The ink lies inside the glyph's cell: a cell the clip holds whole or misses cuts nothing,
    // and its ink need not be looked for (the watcher hears every text of every redraw).
    const int right = left + width - 1, bottom = point.y + range->height - 1;
    // UiRect holds 16-bit corners, so the cell is built only when its right and bottom ends fit.
    // Otherwise the glyph goes on to the ink test.
    if (width > 0 && range->height > 0 && left >= INT16_MIN && right <= INT16_MAX && bottom <= INT16_MAX) {
      const UiRect cell = UiRect::Of(left, point.y, right, bottom);
      if (clip.ContainsRect(cell) || !cell.Overlaps(clip)) continue;
    }
    const UiRect ink = GlyphInk(range, code, left, point.y);
    if (ink.IsEmpty() || !ink.Overlaps(clip) || clip.ContainsRect(ink)) continue;
    watch(UiCutGlyph{object, text, count, start, ink, clip});
    return;
  }
}

}  // namespace

// The box is relative to the text's origin, with the pen starting at (0, 0). When the text has no
// ink the result is false and box is left untouched.
bool UiTextInkBox(const char* text, const UiFont* font, UiRect* box) {
  if (!text) return false;
  if (!font) font = UiGetDefaultFont();
  bool any = false;
  int at = 0, limit = -1, x = 0;
  uint16_t code;
  while (UiNextTextCode(text, &at, &limit, &code)) {
    const UiFont* range = UiResolveGlyph(font, &code);
    const UiRect ink = GlyphInk(range, code, x, 0);
    x += range->GlyphWidth(code);
    if (ink.IsEmpty()) continue;
    if (any)
      box->UnionWith(ink);
    else
      *box = ink;
    any = true;
  }
  return any;
}

bool UiTextInkRows(const char* text, const UiFont* font, int* top, int* bottom) {
  UiRect ink;
  if (!UiTextInkBox(text, font, &ink)) return false;
  *top = ink.top;
  *bottom = ink.bottom;
  return true;
}

void UiScreen::DrawText(UiObject* object, UiPoint point, const char* text, UiTextColours colours, const UiFont* font,
                        int count) {
  if (!text) return;
  if (!font) font = UiGetDefaultFont();
  const int w = TextWidth(text, font, count), h = TextHeight(text, font);
  if (w <= 0 || h <= 0) return;
  const UiRect box = UiRect::Of(point.x, point.y, point.x + w - 1, point.y + h - 1);
  // Cuts are looked for against the clip rectangle alone, before the invalid area and viewports
  // come in, so a partial repaint is not reported as a cut letter.
  if (UiGlobals().cutGlyphWatcher && (drawingIntoBitmap_ || (object && (object->status & kUiVisible))))
    WatchCutGlyphs(object, point, text, font, count, drawingIntoBitmap_ ? bitmapExtent_ : object->clipRect);
  if (!object) {
    if (drawingIntoBitmap_) {
      const UiRect cut = UiRect::Intersection(box, bitmapExtent_);
      if (!cut.IsEmpty()) RenderText(point, text, colours, font, count, cut);
    }
    return;
  }
  if (!drawingIntoBitmap_ && !(object->status & kUiVisible)) return;
  const UiPaintText painted{point, text, count, font};
  // The pointer refers to a local record that WatchPaint reads for each piece, so it must be
  // cleared before this method returns.
  paintText_ = &painted;
  ForEachPiece(object, box, [&](const UiRect& piece) { RenderText(point, text, colours, font, count, piece); });
  paintText_ = nullptr;
}

void UiScreen::DrawWholeGlyphs(UiObject* object, UiPoint point, const char* text, UiTextColours colours,
                               const UiFont* font, int count) {
  if (!text) return;
  if (!font) font = UiGetDefaultFont();
  const UiRect clip = drawingIntoBitmap_ ? bitmapExtent_ : object ? object->clipRect : screenRect_;
  // Runs of glyphs that are whole (or wholly outside, which draws nothing) go out as they are.
  int x = point.x, at = 0, limit = count, runStart = -1, runX = 0;
  // Draws the bytes from runStart up to end as one text at the position where the run began. If
  // only the middle glyph of three is cut, the first and third go out as separate runs and the gap
  // between them stays.
  auto flush = [&](int end) {
    if (runStart >= 0 && end > runStart)
      DrawText(object, UiPoint{UiClamp16(runX), point.y}, text + runStart, colours, font, end - runStart);
    runStart = -1;
  };
  uint16_t code;
  for (int start = at; UiNextTextCode(text, &at, &limit, &code); start = at) {
    const UiFont* range = UiResolveGlyph(font, &code);
    const UiRect ink = GlyphInk(range, code, x, point.y);
    if (ink.IsEmpty() || !ink.Overlaps(clip) || clip.ContainsRect(ink)) {
      if (runStart < 0) runStart = start, runX = x;
    } else {
      flush(start);
    }
    // The pen moves on past a glyph that is left out too, so the later ones keep their places.
    x += range->GlyphWidth(code);
  }
  flush(at);
}

void UiScreen::DrawTextBand(UiObject* object, UiPoint point, const char* text, UiTextColours colours,
                            const UiFont* font, const UiRect& band) {
  if (!text || !object || !(object->status & kUiVisible)) return;
  if (!font) font = UiGetDefaultFont();
  const int w = TextWidth(text, font, -1), h = TextHeight(text, font);
  if (w <= 0 || h <= 0) return;
  if (UiGlobals().cutGlyphWatcher) WatchCutGlyphs(object, point, text, font, -1, object->clipRect);
  // Only the box is cut to the band; the glyphs are still laid out from point, so two bands drawn
  // in different colours line up within a letter.
  const UiRect box = UiRect::Intersection(UiRect::Of(point.x, point.y, point.x + w - 1, point.y + h - 1), band);
  if (box.IsEmpty()) return;
  const UiPaintText painted{point, text, -1, font};
  paintText_ = &painted;
  ForEachPiece(object, box, [&](const UiRect& piece) { RenderText(point, text, colours, font, -1, piece); });
  paintText_ = nullptr;
}

// Pieces come from bounds, so any part of the polygon outside it is not painted. Fewer than three
// points draw nothing.
void UiScreen::PolygonFill(UiObject* object, const UiRect& bounds, const uint32_t* points, int count,
                           uint8_t colour) {
  if (!points || count < 3) return;
  ForEachPiece(object, bounds, [&](const UiRect& piece) { PolygonFillRaw(piece, points, count, colour); });
}

UiRect UiScreen::BusyIndicatorRect() {
  // The handheld's screen size: the indicator sits in its bottom right corner.
  constexpr int kW = 160, kH = 240;
  // This gives (131, 232, 159, 239), which is 29 columns by 8 rows, whatever the size of the
  // actual screen.
  return UiRect::Of(kW - 29, kH - 8, kW - 1, kH - 1);
}

void UiScreen::DrawBusyIndicator() {
  static const uint8_t kIdle[28] = {0x0F, 0xFF, 0x00, 0x00, 0x08, 0x01, 0x00, 0x00, 0x3B, 0x6D,
                                    0x00, 0x00, 0x23, 0x6D, 0x00, 0x00, 0x23, 0x6D, 0x00, 0x00,
                                    0x3B, 0x6D, 0x00, 0x00, 0x08, 0x01, 0x00, 0x00};
  static const uint8_t kBusy[28] = {0x0F, 0xFF, 0x3F, 0xC0, 0x08, 0x01, 0x20, 0x40, 0x3B, 0x6D,
                                    0x2F, 0x40, 0x23, 0x6D, 0x2F, 0x40, 0x23, 0x6D, 0x2F, 0x40,
                                    0x3B, 0x6D, 0x2F, 0x40, 0x08, 0x01, 0x20, 0x40};
  // The indicator can be drawn in the middle of other drawing, so the invalid area, nesting and
  // bitmap state are set aside and a drawing of its own starts from zero. They are put back after
  // EndDraw, which must still see the temporary state.
  const UiRect savedRect = invalidRect_;
  const int savedCount = invalidationCount_, savedNesting = drawNesting_;
  const bool savedBitmap = drawingIntoBitmap_;
  invalidationCount_ = drawNesting_ = 0;
  drawingIntoBitmap_ = false;

  BeginDraw(nullptr);
  const UiRect area = BusyIndicatorRect();
  Invalidate(area);
  UiBitmap picture;
  picture.Borrow(SysBusyFlag() ? kBusy : kIdle, 28, 7, 1, 0);
  // On a screen smaller than the handheld's the picture is cut to the screen.
  const UiRect clip = UiRect::Intersection(area, screenRect_);
  // There is no object to clip by, so the picture goes straight to RenderBitmap and appears over
  // whatever window is there.
  if (!clip.IsEmpty()) RenderBitmap(UiPoint{area.left, area.top}, &picture, clip, kUiReplace);
  EndDraw();

  invalidRect_ = savedRect;
  invalidationCount_ = savedCount;
  drawNesting_ = savedNesting;
  drawingIntoBitmap_ = savedBitmap;
}
