// UiObject's fields and the lookups drawing needs.
#include "ui/ui_object.h"

#include "ui/ui_screen.h"

UiObject::UiObject(const UiRect& rect, uint16_t styleBits, uint16_t objectId)
    : realRect(rect), clientRect(rect), clipRect(rect), style(styleBits), id(objectId) {}

UiObject::~UiObject() {
  // The records belong to the screen's pool; without a screen they went with it.
  if (UiScreen* screen = UiGetScreen()) screen->FreeViewports(this);
  viewports = nullptr;
}

UiObject* UiObject::TopLevelAncestor() {
  for (UiObject* o = this; o; o = o->parent)
    if (o->status & kUiTopLevel) return o;
  return nullptr;
}
