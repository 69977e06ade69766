// Picture export helpers.
#include "ui/picture_export.h"

UiObject* NearestChildAbove(const UiObject* object) {
  if (!object) return nullptr;
  UiObject* best = nullptr;
  // With the object's top at 50 and children at 10, 40, 40 and 60, the first 40 is kept: 60 fails
  // the first test and the second 40 the strict comparison.
  for (UiObject* c = object->firstChild; c; c = c->next)
    if (c->realRect.top < object->realRect.top && (!best || c->realRect.top > best->realRect.top)) best = c;
  return best;
}

void IntToStdString(std::string* out, int value) {
  if (out) *out = std::to_string(value);
}

namespace {
UiHostClipboardHook g_hostClipboard = nullptr;
}  // namespace

UiHostClipboardHook UiSetHostClipboardHook(UiHostClipboardHook hook) {
  UiHostClipboardHook old = g_hostClipboard;
  g_hostClipboard = hook;
  return old;
}

bool UiPutOnHostClipboard(const std::string& data, const char* format) {
  // A null format reaches the hook as an empty string.
  return g_hostClipboard && g_hostClipboard(data, format ? format : "");
}
