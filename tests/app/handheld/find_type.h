// Finding the demonstration's objects by their type on the handheld's object tree.
#pragma once

#include <cstdint>

#include "ui/ui_object.h"

// The first object of type t below root, depth first.
inline UiObject* FindType(UiObject* root, uint8_t t) {
  for (UiObject* c = root->firstChild; c; c = c->next) {
    if (c->type == t) return c;
    if (UiObject* found = FindType(c, t)) return found;
  }
  return nullptr;
}
