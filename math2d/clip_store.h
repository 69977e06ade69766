// The stored clipboard: the clip item kept in "ClipData" of "@APLWORK"
// (type 78) from one run of the handheld software to the next.
#pragma once

class ClipItem;
class DataStream;

// Writes the item's record: version 1, then the kind (0 text with its
// string record; 0xFFFF no content).
void SaveClipItem(const ClipItem* item, DataStream& stream);
// A new item from a record, or null for a wrong version or a damaged record.
ClipItem* LoadClipItem(DataStream& stream);
// With an item: writes "ClipData" (the old variable is replaced only when the
// whole record could be written); true when the stream stayed without error.
// Without an item: deletes the variable, false.
bool SaveClipboard(const ClipItem* item);
// The item stored in "ClipData", or null when there is none or it is damaged.
ClipItem* LoadClipboard();
