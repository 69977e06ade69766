// The list editor's tool-bar pictures.
#pragma once

struct UiBitmap;

enum StatEditorPictureId {
  kStatPicDrawGraphs,
  kStatPicGraphEditor,
  kStatPicMain,
  kStatPicToNumbers,
  kStatPicSetGraphs,
  kStatPicViewWindow,
  kStatPicDeleteCell,
  kStatPicDeleteColumn,
  kStatPicInsertCell,
  kStatPicSortUp,
  kStatPicSortDown,
  kStatPicTwoColumns,
  kStatPicThreeColumns,
  kStatPicFourColumns,
  kStatPictureCount,
};

inline constexpr int kStatPictureWidth = 16;
inline constexpr int kStatPictureHeight = 12;

// The picture, kept for the program's life; null for an unknown id.
const UiBitmap* StatEditorPicture(StatEditorPictureId id);
