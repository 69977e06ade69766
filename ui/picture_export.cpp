// Picture export helpers.
#include "ui/picture_export.h"

UiObject* NearestChildAbove(const UiObject* object) {
  if (!object) return nullptr;
  UiObject* best = nullptr;
  for (UiObject* c = object->firstChild; c; c = c->next)
    if (c->realRect.top < object->realRect.top && (!best || c->realRect.top > best->realRect.top)) best = c;
  return best;
}

void IntToStdString(std::string* out, int value) {
  if (out) *out = std::to_string(value);
}
