// UiScreen, the abstract drawing surface: the invalid rectangle, the viewports
// of top-level objects, clipping, and the shapes reduced to a few raw
// primitives that a concrete screen implements.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/ui_bitmap.h"
#include "ui/ui_font.h"
#include "ui/ui_object.h"
#include "ui/ui_rect.h"

// One visible region of a top-level object.
struct UiViewport {
  UiRect rect;
  UiViewport* next = nullptr;
};

// Colours are palette indexes (0 white, 1 black on the memory-bitmap screen).
struct Brush {
  static constexpr uint8_t kFill = 0x01;
  uint8_t outline = 1;
  uint8_t fill = 0;
  uint8_t flags = 0;
  bool Fills() const { return (flags & kFill) != 0; }
};

// How a pixel combines with what is there: 0 replace, 1 replace inverted,
// 2 invert, 3 xor, 4 or.
using UiDrawMode = uint8_t;
constexpr UiDrawMode kUiReplace = 0;
constexpr UiDrawMode kUiReplaceInverted = 1;
constexpr UiDrawMode kUiInvert = 2;
constexpr UiDrawMode kUiXor = 3;
constexpr UiDrawMode kUiOr = 4;

// Text colours: ink, paper, and flags bit 0 (paint the paper where no ink).
struct UiTextColours {
  static constexpr uint8_t kPaper = 0x01;
  uint8_t ink = 1;
  uint8_t paper = 0;
  uint8_t flags = 0;
};

// Pixels saved from the screen: 1 bit per pixel, rows of whole bytes.
struct UiSavedArea {
  UiRect rect;
  UiBitmap bitmap;
  uint32_t capacity = 0;
  bool valid = false;

  // Grows the buffer to bytes when smaller (capacity 0 when that fails).
  void Reserve(uint32_t bytes);
  void Free();
};

// One span (left, right) per screen row and the range of rows used; an
// ellipse or a sector fills two of them for each drawing.
struct UiRowSpans {
  struct Span {
    int16_t left;
    int16_t right;
  };
  std::vector<Span> rows;
  int first = 0;  // rows used: first..last; empty when last < first
  int last = -1;

  UiRowSpans(int height, int emptyLeft);
  void Widen(int y, int x0, int x1);
};

class UiScreen {
 public:
  // rect gives the size: (0, 0, rect.right, rect.bottom) is the screen rect.
  explicit UiScreen(const UiRect& rect);
  virtual ~UiScreen();
  UiScreen(const UiScreen&) = delete;
  UiScreen& operator=(const UiScreen&) = delete;

  // --- raw and concrete operations -------------------------------------
  virtual void SetPixel(int x, int y, uint8_t colour, UiDrawMode mode) = 0;
  virtual void CombinePixel(int x, int y, uint8_t colour, UiDrawMode mode) = 0;
  virtual void BeginBitmapDrawing(UiObject* object, UiBitmap* bitmap) = 0;
  virtual void BeginDraw(UiObject* object) = 0;
  virtual void EndBitmapDrawing() = 0;
  virtual void EndDraw() = 0;
  // Saves the pixels of rect (changed in place to what was saved).
  virtual void SaveArea(UiSavedArea* area, UiRect* rect) = 0;
  // colours: count entries of red, green, blue bytes.
  virtual void SetPalette(int count, const uint8_t* colours) = 0;
  virtual void ResetPalette() = 0;

  // --- operations the base implements ----------------------------------
  virtual int GetObjectPixel(UiObject* object, int x, int y);
  virtual void PutObjectPixel(UiObject* object, int x, int y, uint8_t colour, UiDrawMode mode);
  virtual uint32_t GetKind() const { return kind_; }
  // An 8-bit bitmap all transparent (255); null for a zero size.
  virtual UiBitmap* CreateBitmap(int width, int height);
  virtual void DestroyBitmap(UiBitmap* bitmap);
  virtual void Line(UiObject* object, int x0, int y0, int x1, int y1, const Brush& brush, int width, UiDrawMode mode);
  virtual void RectangleRaw(const UiRect& full, const UiRect& piece, const Brush& brush, int frameWidth,
                            UiDrawMode mode);
  virtual void Rectangle(UiObject* object, const UiRect& rect, const Brush& brush, int frameWidth, UiDrawMode mode);
  virtual void DrawBitmap(UiObject* object, UiPoint point, const UiBitmap* bitmap, bool client, UiDrawMode mode);
  virtual void TileBitmap(UiObject* object, const UiRect& rect, const UiBitmap* bitmap);
  virtual void RestoreArea(UiObject* object, UiSavedArea* area, bool client);
  virtual void MoveRect(UiObject* object, const UiRect& rect, UiPoint point);
  virtual void MoveRectSaved(UiObject* object, const UiRect& rect, UiPoint point);
  virtual void DrawText(UiObject* object, UiPoint point, const char* text, UiTextColours colours, const UiFont* font,
                        int count);
  // DrawText of only the glyphs whose ink lies wholly inside the clip DrawText cuts by: a
  // glyph that would be cut is left out, so a text that does not fit shows whole letters.
  void DrawWholeGlyphs(UiObject* object, UiPoint point, const char* text, UiTextColours colours, const UiFont* font,
                       int count);
  // The part of a text within a band of the object (the rest left as it is): a text drawn
  // in two colours, one band each. The glyphs are whole to the eye, so the band is no cut.
  void DrawTextBand(UiObject* object, UiPoint point, const char* text, UiTextColours colours, const UiFont* font,
                    const UiRect& band);
  virtual int TextHeight(const char* text, const UiFont* font);
  // Sum of the widths of up to count bytes (-1: the whole text), each byte a
  // one-byte code; a byte no range holds measures as the fallback box.
  virtual int TextWidth(const char* text, const UiFont* font, int count);
  virtual void CircleClipped(const UiRect& clip, int cx, int cy, int r, const Brush& brush, int width,
                             UiDrawMode mode);
  // A dashed line of width pixels, plotted where the pattern's bit is set.
  virtual void LineRaw(int x0, int y0, int x1, int y1, const UiRect& clip, const Brush& brush, int width,
                       uint32_t pattern, UiDrawMode mode);
  virtual void RenderText(UiPoint origin, const char* text, UiTextColours colours, const UiFont* font, int limit,
                          const UiRect& clip) = 0;
  virtual void RenderLine(int x0, int y0, int x1, int y1, const UiRect& clip, uint8_t colour, int width,
                          UiDrawMode mode) = 0;
  virtual void RenderBitmap(UiPoint origin, const UiBitmap* bitmap, const UiRect& clip, UiDrawMode mode) = 0;
  virtual void XorDottedRow(int x0, int x1, int y) = 0;
  virtual void XorDottedColumn(int y0, int y1, int x) = 0;
  virtual void MoveArea(UiObject* object, const UiRect& rect, int dx, int dy) = 0;
  // Fills x0..x1 on the rows y .. y + rows - 1.
  virtual void FillRows(int x0, int x1, int y, uint8_t colour, int rows, UiDrawMode mode) = 0;
  virtual void FillColumns(int y0, int y1, int x, uint8_t colour, int columns, UiDrawMode mode) = 0;
  virtual int GetPixel(int x, int y) = 0;
  virtual void PolygonFill(UiObject* object, const UiRect& bounds, const uint32_t* points, int count, uint8_t colour);
  virtual void Circle(int cx, int cy, int r, const Brush& brush, int width, UiDrawMode mode);
  virtual void FillCircleInsideClipped(const UiRect& clip, int cx, int cy, int r, const Brush& brush, int width,
                                       UiDrawMode mode);
  virtual void FillCircleInside(int cx, int cy, int r, const Brush& brush, int width, UiDrawMode mode);
  virtual void FillCircleClipped(const UiRect& clip, int cx, int cy, int r, uint8_t colour, UiDrawMode mode);
  virtual void FillCircle(int cx, int cy, int r, uint8_t colour, UiDrawMode mode);
  virtual void FillOutlineCircleClipped(const UiRect& clip, int cx, int cy, int r, const Brush& brush, int width,
                                        UiDrawMode mode);
  virtual void FillOutlineCircle(int cx, int cy, int r, const Brush& brush, int width, UiDrawMode mode);
  virtual void OutlineCircleClipped(const UiRect& clip, int cx, int cy, int r, uint8_t colour, int width,
                                    UiDrawMode mode);
  virtual void OutlineCircle(int cx, int cy, int r, uint8_t colour, int width, UiDrawMode mode);
  // Scan-line fill with half-open edges (right and bottom edges excluded).
  virtual void PolygonFillRaw(const UiRect& clip, const uint32_t* points, int count, uint8_t colour);
  // Horizontal or vertical lines only; true when it drew.
  virtual bool StraightLine(UiObject* object, int x0, int y0, int x1, int y1, const Brush& brush, int width,
                            UiDrawMode mode);
  virtual void DrawBusyIndicator();
  // Where the busy indicator sits: the bottom right corner of the handheld's screen.
  static UiRect BusyIndicatorRect();

  // --- non-virtual operations ------------------------------------------
  void Invalidate(const UiRect& rect);
  void RebuildViewports(UiObject* object);
  void FreeViewports(UiObject* object);
  void Polygon(UiObject* object, const uint32_t* points, int count, const Brush& brush, int width);
  void DrawCircle(UiObject* object, int cx, int cy, int r, const Brush& brush, int width, UiDrawMode mode);
  void Ellipse(UiObject* object, const UiRect& rect, const Brush& brush, int width, UiDrawMode mode);
  // The row spans of the ellipse inscribed in rect.
  void EllipseRows(const UiRect& rect, UiRowSpans* spans) const;
  // Angles in degrees, counterclockwise from the positive x axis.
  void Arc(UiObject* object, int cx, int cy, int r, float start, float end, const Brush& brush, int width,
           UiDrawMode mode);
  void DottedFrame(UiObject* object, const UiRect& rect);
  void DashedLine(UiObject* object, int x0, int y0, int x1, int y1, const Brush& brush, int width, uint32_t pattern,
                  UiDrawMode mode);
  // Fill pattern index mod 9: an 8 x 8 1-bit bitmap, transparent value 255.
  static const UiBitmap* FillPattern(int index);

  // The sector span routine: the spans of the sector of radius r from start
  // to end (degrees in 0..360) about (cx, cy), rows cut to the clip.
  void SectorSpans(int cx, int cy, int r, float start, float end, const UiRect& clip, UiRowSpans* spans) const;

  // --- state -----------------------------------------------------------
  int Width() const { return width_; }
  int Height() const { return height_; }
  const UiRect& ScreenRect() const { return screenRect_; }
  const UiRect& InvalidRect() const { return invalidRect_; }
  int InvalidationCount() const { return invalidationCount_; }
  int DrawNesting() const { return drawNesting_; }
  bool DrawingIntoBitmap() const { return drawingIntoBitmap_; }
  int ViewportRecords() const { return viewportRecords_; }

 protected:
  // Cuts box by the general clipping rule and calls draw(piece) once per
  // visible piece (at once with the whole box when one viewport holds it).
  template <typename Draw>
  void ForEachPiece(UiObject* object, UiRect box, Draw draw);
  // The pieces an arc or a large ellipse is drawn through: the object's clip
  // rect while drawing into a bitmap, else each viewport of its top-level
  // ancestor cut to that ancestor's clip rect; no visibility or invalid test.
  template <typename Draw>
  void ForEachArcClip(UiObject* object, Draw draw);
  // Saves the pixels of rect (widened to whole bytes) and draws them back dx,
  // dy away through DrawBitmap for object, cut to its client area when asked.
  void CopyArea(UiObject* object, const UiRect& rect, int dx, int dy, bool client);
  // Tells the paint watcher (when one is installed) of a piece of the screen object is about
  // to paint (done false) or has painted (done true); the text being drawn, if any, goes with it.
  void WatchPaint(const UiObject* object, const UiRect& piece, bool done);

  uint32_t kind_ = 0;
  UiRect invalidRect_;
  UiRect bitmapExtent_;
  int width_ = 0;
  int height_ = 0;
  int drawNesting_ = 0;
  int invalidationCount_ = 0;
  bool drawingIntoBitmap_ = false;
  UiRect screenRect_;
  const struct UiPaintText* paintText_ = nullptr;  // the text DrawText is drawing, for the watcher

 private:
  struct PoolBlock;
  void AddPoolBlock();
  UiViewport* TakeViewport();
  void AddViewport(UiObject* object, const UiRect& rect, int depth);
  void ThinArc(const UiRect& clip, int cx, int cy, int r, float start, float end, const Brush& brush,
               UiDrawMode mode);
  void WideArc(const UiRect& clip, int cx, int cy, int r, float start, float end, const Brush& brush, int width,
               UiDrawMode mode);
  void EllipseClipped(const UiRect& clip, const UiRect& rect, const Brush& brush, int width, UiDrawMode mode);
  void SpanFill(int x0, int x1, int y, const UiRect& clip, uint8_t colour, UiDrawMode mode);

  UiViewport* freeFirst_ = nullptr;
  UiViewport* freeLast_ = nullptr;
  PoolBlock* pool_ = nullptr;
  int viewportRecords_ = 0;
};

// A glyph drawn with part of its ink cut off by the clip rectangle of what it was drawn for
// (the object's, or the bitmap's while drawing into one): a cut letter. The screen tells the
// watcher the tests install; the product installs none, and then nothing is measured.
struct UiCutGlyph {
  const UiObject* object;  // null while drawing into a bitmap for no object
  const char* text;        // the whole text drawn
  int count;               // its bytes drawn (-1: to the terminator)
  int index;               // the byte where the cut glyph starts
  UiRect ink;              // the glyph's ink on the screen
  UiRect clip;             // the rectangle that cuts it
};
using UiCutGlyphWatcher = void (*)(const UiCutGlyph& cut);
// Installs the watcher (null: none); answers the one it replaces.
UiCutGlyphWatcher UiSetCutGlyphWatcher(UiCutGlyphWatcher watcher);

// Every piece of the screen an object paints (drawing into a bitmap is no painting of the
// screen), told before and after it is painted, and with a text the text: the tests' watcher of
// which object covers the letters of which. The product installs none.
struct UiPaintText {
  UiPoint origin;
  const char* text;
  int count;  // bytes drawn (-1: to the terminator)
  const UiFont* font;
};
struct UiPaint {
  const UiObject* object;
  UiRect piece;
  bool done;                // false before the piece is painted, true after
  const UiPaintText* text;  // the text painted in the piece; null for any other drawing
};
using UiPaintWatcher = void (*)(const UiPaint& paint);
// Installs the watcher (null: none); answers the one it replaces.
UiPaintWatcher UiSetPaintWatcher(UiPaintWatcher watcher);

// The current screen (null until set).
UiScreen* UiGetScreen();
void UiSetScreen(UiScreen* screen);

// Pixels of the disc of radius r: x * x + y * y <= r * r + (r - 1) / 2.
bool UiInDisc(int x, int y, int r);

template <typename Draw>
void UiScreen::ForEachPiece(UiObject* object, UiRect box, Draw draw) {
  if (!object) return;
  if (drawingIntoBitmap_) {
    box.IntersectWith(bitmapExtent_);
    if (!box.IsEmpty()) draw(box);
    return;
  }
  if (!(object->status & kUiVisible) || drawNesting_ == 0 || invalidationCount_ == 0) return;
  box.IntersectWith(invalidRect_);
  box.IntersectWith(object->clipRect);
  if (box.IsEmpty()) return;
  UiObject* top = object->TopLevelAncestor();
  if (!top) return;
  for (UiViewport* v = top->viewports; v; v = v->next) {
    if (v->rect.ContainsRect(box)) {
      WatchPaint(object, box, false);
      draw(box);
      WatchPaint(object, box, true);
      return;
    }
    if (v->rect.Overlaps(box)) {
      const UiRect piece = UiRect::Intersection(v->rect, box);
      WatchPaint(object, piece, false);
      draw(piece);
      WatchPaint(object, piece, true);
    }
  }
}

template <typename Draw>
void UiScreen::ForEachArcClip(UiObject* object, Draw draw) {
  if (!object) return;
  if (drawingIntoBitmap_) {
    draw(object->clipRect);
    return;
  }
  UiObject* top = object->TopLevelAncestor();
  if (!top) return;
  for (UiViewport* v = top->viewports; v; v = v->next) {
    if (!v->rect.Overlaps(top->clipRect)) continue;
    const UiRect piece = UiRect::Intersection(v->rect, top->clipRect);
    WatchPaint(object, piece, false);
    const bool more = draw(piece);
    WatchPaint(object, piece, true);
    if (!more) return;
  }
}
