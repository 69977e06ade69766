// The editors' hand-drawn one-bit pictures.
#pragma once

struct UiBitmap;

enum EditorPictureId {
  kPicBoxOff,
  kPicBoxOn,
  kPicStyle0,  // six style samples, 31 x 9
  kPicType0 = kPicStyle0 + 6,  // GraphTypes 3123 to 3134, then the shade type
  kPicTypeShade = kPicType0 + 12,
  kPicDraw,
  kPicTable,
  kPicViewWindow,
  kPicTableInput,
  kPicSummary,
  kPicSeqRange,
  kPicInsertN,
  kPicSeqEditor,
  kPicRun,
  kPicEdit,
  kPicClear,
  kPicStatDraw,
  kPicStatList,
  kPicDisplay0,  // the sequence display commands 3104 to 3108
  kPicForm0 = kPicDisplay0 + 5,  // the recursive forms 3136 to 3139
  kEditorPictureCount = kPicForm0 + 4,
};

// The picture, kept for the program's life; null for an unknown id.
const UiBitmap* EditorPicture(EditorPictureId id);
// The selection box (8 x 7), on or off.
const UiBitmap* GraphSelectionBox(bool on);
// Line style 0 to 5's sample (31 x 9), null for another style.
const UiBitmap* GraphStyleSample(int style);
// The icon of a GraphType (3123 to 3134, 3199), null for another.
const UiBitmap* GraphTypeIcon(int type);
