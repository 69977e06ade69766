// GeoAnimationEditWindow: "Edit Animations", the window in the frame's other
// pane that lists the animated points of a document with their t0 and t1,
// the traced points, and the number of steps; its Remove texts take an item
// or a trace out, and what was typed is applied when the window loses its
// activation.
#pragma once

#include <cstdint>
#include <deque>

#include "ui/app_window.h"
#include "ui/mb_string.h"

class GeoDocument;
class UiStringField;

class GeoAnimationEditWindow : public AppWindow {
 public:
  static constexpr uint16_t kStepsId = 2001;
  static constexpr uint16_t kFirstRowId = 2002;
  static constexpr uint16_t kViewWindowCommand = 1905;
  static constexpr int kRowHeight = 28;
  static constexpr int kFont = 18;
  // What an id of a row stands for.
  static constexpr int kStartField = 0;
  static constexpr int kEndField = 1;
  static constexpr int kRemoveItem = 2;
  static constexpr int kRemoveTrace = 3;

  // The window of document beside geoWindow (may be null), its rows built.
  GeoAnimationEditWindow(const UiRect& rect, AppWindow* geoWindow, GeoDocument* document, AppFrame* frame);

  // A new window in the other pane of frame, opposite geoWindow, dependent
  // on it (the geometry window's Open and Clear All close it); null without
  // a frame or a document.
  static GeoAnimationEditWindow* Open(AppFrame* frame, AppWindow* geoWindow, GeoDocument* document);

  int16_t Message(UiMessage& message) override;
  // Losing the activation applies what was typed.
  void SetInactive() override;

  // The rows built again when the animation asks for it.
  void Refresh();
  // The steps field (2 to 100 taken), then each item's t0 and t1; refused
  // values are shown again as they are.
  void Apply();
  // An id of a row to its row and kind; false outside the rows.
  bool MapId(uint16_t id, int32_t* row, int* kind) const;
  UiStringField* Field(uint16_t id);
  GeoDocument* Document() const;
  uint16_t FirstTraceId() const { return firstTraceId_; }
  uint16_t LastId() const { return lastId_; }

 private:
  void Build();
  void ClearRows();

  AppWindow* geoWindow_;
  // The rows' point names: the labels show the text where it stands.
  std::deque<MbString> names_;
  uint16_t firstTraceId_ = kFirstRowId;
  uint16_t lastId_ = kStepsId;
  int animationY_ = 0;
  int traceY_ = 0;
};
