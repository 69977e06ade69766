// UiObject: the fields of a window-system object that drawing reads (its
// rectangles, status, place in the tree and viewports).
#pragma once

#include <cstdint>

#include "ui/ui_rect.h"

struct UiViewport;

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

// Base of every object of the window system. A parent owns its children; the
// first child is in front. The screen keeps the viewports of top-level objects.
class UiObject {
 public:
  explicit UiObject(const UiRect& rect, uint16_t style = 0, uint16_t id = 0);
  virtual ~UiObject();
  UiObject(const UiObject&) = delete;
  UiObject& operator=(const UiObject&) = delete;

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
};
