// The stored clipboard: the clip item kept in "ClipData" of "@APLWORK"
// (type 78) from one run of the handheld software to the next, and the
// capture of a control's copied selection through the clipboard.
#pragma once

class ClipItem;
class DataStream;
class UiObject;

// Kinds of the record ("ClipData" after the 16-bit version 1).
constexpr int kClipStoredText = 0;
constexpr int kClipStoredMath = 1;
constexpr int kClipStoredLines = 9;
constexpr int kClipStoredPicture = 11;
constexpr int kClipStoredNone = 0xFFFF;
// The stream error of a kind no item is made of ("Unknown Data Type").
constexpr int kClipUnknownDataType = 1509;

// Writes the record: version 1, then the kind and its payload. A tree with a
// line break is kind 9, any other tree kind 1, a text kind 0, a picture
// (through the installed picture hook) kind 11; no content (or no item) is
// 0xFFFF. Both runs of a two-pass writer get the same bytes.
void SaveClipItem(const ClipItem* item, DataStream& stream);
// A new item from a record, or null for a wrong version or a damaged
// payload. A kind no item is made of gives an item without content and
// leaves error 1509 on the stream.
ClipItem* LoadClipItem(DataStream& stream);
// With an item: writes "ClipData" (the old variable is replaced only when the
// whole record could be written); true when the stream stayed without error.
// Without an item: deletes the variable, false.
bool SaveClipboard(const ClipItem* item);
// The item stored in "ClipData", or null when there is none or it is damaged.
ClipItem* LoadClipboard();

// Holds the clipboard's item while a control's copy is taken through the
// clipboard; the item goes back on the clipboard when the record ends.
class ClipCaptureRecord {
 public:
  ClipCaptureRecord() = default;
  ~ClipCaptureRecord();
  ClipCaptureRecord(const ClipCaptureRecord&) = delete;
  ClipCaptureRecord& operator=(const ClipCaptureRecord&) = delete;

  ClipItem* previous = nullptr;
  bool holding = false;
};

// Keeps the clipboard's item in record, puts an empty text there, sends the
// control its copy input (message 34, data 34) and processes what is
// pending, so that the control's copied selection is on the clipboard.
void CaptureSelectionThroughClipboard(ClipCaptureRecord& record, UiObject* control);
