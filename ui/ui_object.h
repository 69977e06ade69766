// UiObject: the base of every object of the window system: rectangles, class
// tag, style, id, status, signals, its place in the tree, linking with the
// visibility and clipping rules, and the default message handling.
#pragma once

#include <cstdint>

#include "ui/ui_message.h"
#include "ui/ui_rect.h"

struct UiViewport;
struct Brush;
struct UiFont;
struct UiTextColours;

// Status bits shared by every class.
enum UiStatus : uint16_t {
  kUiVisible = 0x0001,
  kUiFocusChain = 0x0002,
  kUiPenInput = 0x0004,
  kUiNonClient = 0x0020,
  kUiCanFocus = 0x0040,
  kUiInputOwner = 0x0400,
  kUiPopup = 0x2000,
  kUiKeptInFront = 0x4000,
  kUiTopLevel = 0x8000,  // owns viewports
};

// Frame styles (style & 0x1F).
constexpr uint16_t kUiFrameFilled = 1;
constexpr uint16_t kUiFrameThin = 2;
constexpr uint16_t kUiFrameWide = 16;

// Base of every object of the window system. A parent owns its children; the
// first child is in front and is drawn last. An object starts invisible and
// unlinked; adding it to a visible parent shows it.
class UiObject {
 public:
  explicit UiObject(const UiRect& rect, uint16_t id = 0, uint16_t style = 0);
  UiObject(uint16_t id, uint16_t style);
  // Deletes every child, first child first; frees the viewports; drops the
  // object's pending messages and timers and makes the manager forget it, so
  // nothing is ever delivered to a deleted object. Does not unlink it.
  virtual ~UiObject();
  UiObject(const UiObject&) = delete;
  UiObject& operator=(const UiObject&) = delete;

  // --- the virtual operations, in their order -------------------------
  virtual int16_t Message(UiMessage& message);
  // When visible: BeginDraw for this object, DrawChildren, EndDraw.
  virtual void Draw();
  // Links child in front (behind leading kept-in-front or top-level runs).
  virtual void Add(UiObject* child, bool redraw);
  // Links child at the back (a top-level child before the first plain one).
  virtual void AddToEnd(UiObject* child, bool redraw);
  // Told before a visible child is unlinked; the base passes it up.
  virtual void OnChildRemoving(UiObject* child);
  // Unlinks child (through its own parent when that is another object);
  // the child or null.
  virtual UiObject* Remove(UiObject* child, bool redraw);
  // Centres child in the client rect through its Resize.
  virtual void Center(UiObject* child);
  // Draws the children back to front where they meet the invalid rect.
  virtual void DrawChildren();
  // New real rect; the client rect keeps its margins; children move along.
  virtual void Resize(const UiRect& rect);
  // First child with the id; deep: depth first in child order.
  virtual UiObject* Find(uint16_t id, bool deep);
  virtual void AddStatus(uint16_t bits) { status |= bits; }
  virtual void RemoveStatus(uint16_t bits) { status &= static_cast<uint16_t>(~bits); }
  virtual void SetStyle(uint16_t value) { style = value; }
  virtual uint16_t GetStyle() const { return style; }
  // Client rect = real rect less the frame: 1 pixel (style 2), 5 (style 16).
  virtual void InitClientRect();
  // Posts signal n (type 128 + id * 16 + n) to the parent.
  virtual void SendSignal(int n);
  // Offsets the three rects, and every child's; no invalidation.
  virtual void MoveBy(int dx, int dy);
  virtual bool DelegatesFocus() const { return false; }
  virtual UiObject* FocusTarget() { return nullptr; }
  virtual void SetFocusTarget(UiObject*) {}
  // Hands text to target: through the manager's text receiver when there is
  // another one, else as a paste (message 35) with a temporary clipboard item.
  virtual void DeliverText(UiObject* target, const char* text);

  // --- non-virtual operations ------------------------------------------
  // Sends signal n when there is a parent, a non-zero id, bit n in the mask
  // and a visible parent; true when sent.
  bool CheckSendSignal(int n);
  // Removes object (with redraw), kills its timers, drops its messages and
  // deletes it; an object destroying itself is deleted later through message
  // 3 to the manager.
  void Destroy(UiObject* object);
  void DestroyChild(UiObject* child, bool redraw);
  // Unlinks child without redraw, kills its timers and drops its messages.
  void RemoveAndPurge(UiObject* child);
  // Each child's clip = its real rect cut by this clip (and this client rect
  // unless the child is non-client); recursively.
  void ClipAgainstParents();
  UiObject* LastChild() const;
  int16_t BroadcastMessage(UiMessage& message);
  static int16_t SendFocusLost(UiObject* object);
  static void SendResizeMessage(UiObject* object, const UiRect& rect);
  void SetColour(int index, uint8_t value);
  void DrawFrame(uint8_t fillColour);
  void EraseClient();
  UiPoint ToClient(const UiMessage& message) const;
  // A rectangle given relative to the client rect.
  void InvalidateClientRect(const UiRect& rect);
  // A rectangle in screen coordinates, as clientRect and realRect are.
  void InvalidateScreenRect(const UiRect& rect);
  // When visible: invalidates the object's rectangle and draws it at once.
  void RepaintNow();
  // Screen drawing with coordinates relative to the client rect.
  void FillRectAt(const UiRect& rect, const Brush& brush, int frameWidth, uint8_t mode);
  void LineAt(int x0, int y0, int x1, int y1, const Brush& brush, int width, uint8_t mode);
  void DrawCircleAt(int cx, int cy, int r, const Brush& brush, int width, uint8_t mode);
  // What a drawing surface of world coordinates (the geometry views) asks of
  // the object it draws into; points are screen points, drawing goes to the
  // current screen in the object's clip, with the system colours and the
  // pen width `pen`.
  // Width and height of text in the default font (0 and 0 without a screen).
  void TextExtent(const char* text, int* width, int* height) const;
  // Text with its top-left at point.
  void TextOutAt(UiPoint point, const char* text);
  // The closed outline through count packed points.
  void PolygonAt(const uint32_t* points, int count);
  // The current position, relative to the client rect's top-left corner.
  void SetCurrentPosition(UiPoint point) { penPosition = point; }
  // The square of half-size n about point drawn inverted, so that drawing it
  // twice takes it away. A non-zero mode draws inside the caller's drawing;
  // mode 0 invalidates the square and draws it at once.
  void DrawSquareAt(UiPoint point, int n, int mode);

  // Moves child so that area (in screen coordinates) shows in the client
  // rect: to the nearer edge with edge set, else centred; true when moved.
  // The child is never moved beyond its own extent: an edge of it that has
  // passed the client's edge stops there, so no blank shows past its end.
  bool ScrollIntoView(UiObject* child, const UiRect& area, bool edge);
  // The move ScrollIntoView would make, without making it: for a window that
  // scrolls its children as one (UiWindow::ScrollBy).
  UiPoint ScrollIntoViewShift(const UiObject* child, const UiRect& area, bool edge) const;
  // Moves child sideways only (a window scrolls its rows itself) so that the
  // columns of area show, as ScrollIntoView does; a child moved left that now
  // ends short of the client's right edge (its text got shorter) comes back
  // right, no further than to the client's left edge. A caret inside child is
  // hidden first: the caller redraws, which places it again. True when moved.
  bool ScrollChildSideways(UiObject* child, const UiRect& area, bool edge);
  // axes bit 1 horizontal, bit 2 vertical (for keep inside).
  void MoveCentredOn(UiPoint point, int axes, bool keepInside);
  void CentreOnRect(const UiRect& rect, int axes, bool keepInside);
  UiObject* FindChildByType(uint8_t wanted);
  UiObject* NearestTopBelow(int y);
  UiObject* NearestBottomBelow(int y);
  UiObject* NearestTopAbove(int y);
  void SetUserValue(uint32_t value, bool recursive);
  bool IsAncestorOf(const UiObject* object) const;
  bool Contains(const UiObject* object) const;
  bool HasTypeUp(uint8_t wanted) const;
  bool IsCovered() const;
  // Reads "Deliver" of "@APLWORK" and hands a non-empty text to target
  // through DeliverText; deletes the variable in every case.
  bool UiDeliverBufferTake(UiObject* target);
  // The nearest object with kUiTopLevel, this one included; null when none.
  UiObject* TopLevelAncestor();

  uint8_t colours[4] = {0, 1, 1, 0};
  UiRect realRect;
  UiRect clientRect;
  UiRect clipRect;
  uint8_t type = 1;
  uint16_t style = 0;
  uint16_t id = 0;
  uint16_t status = kUiPenInput | kUiCanFocus;
  uint16_t signalMask = 0;
  UiObject* parent = nullptr;
  UiObject* firstChild = nullptr;
  UiObject* next = nullptr;      // further back
  UiObject* previous = nullptr;  // further front
  UiViewport* viewports = nullptr;
  uint32_t userValue = 0;
  // Line width of the drawing surfaces that draw into this object.
  uint8_t pen = 1;
  UiPoint penPosition;

 private:
  void Link(UiObject* child, UiObject* before);
  void Unlink(UiObject* child);
  void ShowChild(UiObject* child, bool clipAll);
  template <typename Better>
  UiObject* NearestChild(Better better);
};

// Gives target the text as a paste (message 35 from source, at once) through
// a temporary clipboard item; the previous item is put back afterwards.
void UiPasteText(UiObject* source, UiObject* target, const char* text);

// Draws text for object with its top-left at point relative to the client rect.
void UiDrawTextAt(UiObject* object, UiPoint point, const char* text, const UiTextColours& colours,
                  const UiFont* font, int count);
// The same with only whole glyphs (UiScreen::DrawWholeGlyphs): for texts that scroll past
// their object's edges.
void UiDrawWholeGlyphsAt(UiObject* object, UiPoint point, const char* text, const UiTextColours& colours,
                         const UiFont* font, int count);
// Deletes "Deliver" of "@APLWORK" and stores a non-empty text there (type 5,
// its zero, padded to 4 bytes): 0, 4 when memory is full, 104 for an empty
// text or another store error.
int UiDeliverBufferStore(const char* text);
