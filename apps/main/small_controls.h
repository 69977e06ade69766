// Small pieces shared by the applications: a stream record held as raw
// bytes, the animated zoom frame, the special key codes, the resizing of a
// tabbed book, scroll bars that carry a mark, and the "On"/"Off" lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/stream_object.h"
#include "ui/ui_item_list.h"
#include "ui/ui_object.h"
#include "ui/ui_scroll_bar.h"

class UiNotebook;

// A record of the object stream kept as raw bytes: the size word (written in
// this computer's byte order), the class id and the bytes.
class StreamRawObject : public StreamObject {
 public:
  static constexpr uint32_t kClassId = 200;
  static constexpr int kVersion = 1;
  // Reading goes in pieces of this many bytes, so that a size word larger
  // than the stream allocates no more than the stream holds.
  static constexpr int32_t kReadPiece = 4096;

  StreamRawObject(uint32_t classId, int32_t size) : classId_(classId), size_(size < 0 ? 0 : size) {}

  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;
  uint32_t ClassId() const { return kClassId; }
  int Version() const { return kVersion; }

  // The record's own class id as read or given.
  uint32_t RecordClassId() const { return classId_; }
  int32_t Size() const { return size_; }
  const uint8_t* Data() const { return data_.empty() ? nullptr : data_.data(); }
  void SetData(const void* bytes, int32_t size);

 private:
  uint32_t classId_;
  int32_t size_;
  std::vector<uint8_t> data_;
};

// A frame that zooms from one rectangle to another on the screen, leaving a
// short trail that it takes away again.
class ZoomRect : public UiObject {
 public:
  // Frames drawn at once: the oldest goes when the seventh comes.
  static constexpr int kTrail = 7;

  ZoomRect(const UiRect& from, const UiRect& to, uint16_t duration);
  // The animation; nothing for a duration of 0.
  void Run();
  void Draw() override {}

  int Steps() const { return steps_; }
  const UiRect& Current() const { return current_; }

 private:
  void DrawFrame(const UiRect& rect);
  UiRect RectAt(int m) const;
  UiRect start_;
  UiRect current_;
  UiRect target_;
  uint16_t duration_;
  int steps_ = 0;
};

// The box shown when changes cannot be saved: "WARNING!", the message of
// the store code (353 "Insufficient Memory" for a code below 1 or one
// without a message of its own) and the advice, with "MEM" (1008) and OK
// (1002). Runs modally and answers the button's id; the caller shows the
// memory report on 1008.
constexpr uint16_t kSaveFailureMemId = 1008;
int SaveFailureWarning(int32_t code);
// The text of that box.
std::string SaveFailureText(int32_t code);

// True for the codes 0xF1E8 to 0xF308 and 0xF3A8 to 0xF518.
bool KeyCodeIsSpecial(uint16_t code);

// Resizes or moves a tabbed book, lays its tabs out again and gives the
// current page the book's page area.
void TabBookResize(UiNotebook* book, const UiRect& rect);
void TabBookMoveBy(UiNotebook* book, int dx, int dy);

// Scroll bars whose status carries 0x1000, on the bar and on its parts.
constexpr uint16_t kMarkedScrollBarBit = 0x1000;
class MarkedVScrollBar : public UiVScrollBar {
 public:
  MarkedVScrollBar();
  MarkedVScrollBar(const UiRect& rect, const UiScrollInfo& info, uint16_t id);
  void Remark();
};
class MarkedHScrollBar : public UiHScrollBar {
 public:
  MarkedHScrollBar();
  MarkedHScrollBar(const UiRect& rect, const UiScrollInfo& info, uint16_t id);
  void Remark();
};

// Drop-down lists of "On" (id 5001) and "Off" (id 5000), and of "Off" only;
// the first item is current.
class OnOffList : public UiDropDownList {
 public:
  static constexpr uint16_t kOffId = 5000;
  static constexpr uint16_t kOnId = 5001;
  OnOffList(const UiRect& rect, uint16_t id, uint16_t style);
};
class OffList : public UiDropDownList {
 public:
  OffList(const UiRect& rect, uint16_t id, uint16_t style);
};
