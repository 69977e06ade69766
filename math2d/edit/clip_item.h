// The clipboard's content objects: ClipItem, the base that offers its
// content in clip formats, ClipTextItem (a text) and ClipMathItem (a math
// tree), with the formats and the hook through which the picture items of
// the applications take part.
#pragma once

#include "math2d/nodes/math_node.h"
#include "ui/mb_string.h"

class DataStream;

// Clip formats. 0, 1, 9 and 11 name the kinds stored in "ClipData" too;
// 3 to 7 and 10 are never offered.
constexpr int kClipText = 0;
constexpr int kClipMath = 1;
constexpr int kClipAttached = 2;
constexpr int kClipMultiLineText = 8;
constexpr int kClipMultiLineMath = 9;
constexpr int kClipBitmap = 11;

// An object of the source application that an item carries (format 2); the
// item owns it.
class ClipAttachment {
 public:
  virtual ~ClipAttachment() = default;
  virtual int Value() const = 0;
};

// The base item: without content it offers only an attached object.
class ClipItem {
 public:
  ClipItem() = default;
  ClipItem(const ClipItem&) = delete;
  ClipItem& operator=(const ClipItem&) = delete;
  // Deletes the attached object.
  virtual ~ClipItem();

  virtual bool HasFormat(int format) const;
  // The content in a format: 0 and 8 into an MbString, 1 and 9 into a
  // NodeRef, 2 into an int, 11 into a picture of the installed picture
  // hook. Formats 3-7 and 10 give nothing; a format above 11 gives nothing
  // and is returned.
  virtual int GetData(void* out, int format) const;
  // The linear text of the item's tree (format 9, else 1); a tree that is
  // not plain text is reformatted by the engine. Empty without a tree.
  virtual void GetText(MbString* out) const;
  // GetText cut at the first line break, tabs made spaces.
  virtual void GetFirstLineText(MbString* out) const;
  virtual void GetMath(NodeRef* out) const;
  virtual int GetAttachedValue(int* out) const;

  // Takes ownership of the object (deleting one held before).
  void Attach(ClipAttachment* object);

  ClipAttachment* attached = nullptr;
};

class ClipTextItem : public ClipItem {
 public:
  explicit ClipTextItem(const char* text) : text_(text) {}
  explicit ClipTextItem(const MbString& text) : text_(text) {}

  // 0 always, 8 when the text holds a carriage return or a line feed.
  bool HasFormat(int format) const override;
  void GetText(MbString* out) const override;
  const MbString& Text() const { return text_; }

 private:
  MbString text_;
};

// A main-memory variable being dragged: it offers its name as text, so that
// a receiver that knows nothing of variables takes the name, while one that
// does (the geometry canvas) builds on the variable itself.
class ClipVariableItem : public ClipTextItem {
 public:
  ClipVariableItem(const char* folder, const char* name) : ClipTextItem(name), folder_(folder) {}

  const MbString& Folder() const { return folder_; }
  const MbString& Name() const { return Text(); }

 private:
  MbString folder_;
};

class ClipMathItem : public ClipItem {
 public:
  explicit ClipMathItem(const NodeRef& node) : node_(node) {}

  // 0, 1 and 11; 8 and 9 when the tree holds a line break.
  bool HasFormat(int format) const override;
  void GetText(MbString* out) const override;
  void GetMath(NodeRef* out) const override;
  const NodeRef& Node() const { return node_; }

 private:
  NodeRef node_;
};

// The picture items (format 11) belong to the applications' subsystem; it
// installs these at start-up. Without them a math item offers format 11 but
// renders no picture, and a stored picture reads as an item without content.
struct ClipPictureHooks {
  // Draws the item's tree (format 9, else 1) into a new picture, stored
  // through out (the picture holder type is the installer's); false when
  // nothing was drawn.
  bool (*renderMath)(const ClipItem* item, void* out) = nullptr;
  // Writes the picture record (mode 3) of an item that offers format 11
  // and no tree; false when the item holds no picture it knows.
  bool (*savePicture)(const ClipItem* item, DataStream& stream) = nullptr;
  // Reads a picture record and makes its item; null when the record is
  // damaged (the stream then holds the error).
  ClipItem* (*loadPicture)(DataStream& stream) = nullptr;
};

void ClipSetPictureHooks(const ClipPictureHooks* hooks);
const ClipPictureHooks& ClipPictures();
