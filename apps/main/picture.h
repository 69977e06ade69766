// Monochrome pictures: Picture, the owner of one toolkit bitmap (create,
// resize keeping the content, copy, invert, mirror, stream and picture
// variable I/O), and PositionedPicture, which also remembers where it lies.
#pragma once

#include <cstdint>

#include "ui/ui_rect.h"

class DataStream;
struct UiBitmap;

// The picture variable's type, and the reserve the toolkit keeps free beside
// a new bitmap.
constexpr uint8_t kPictureVarType = 77;
constexpr int64_t kPictureMemoryReserve = 20496;

class Picture {
 public:
  Picture() = default;
  // Takes ownership of the bitmap (null: an empty picture).
  explicit Picture(UiBitmap* bitmap);
  Picture(int width, int height);
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  virtual ~Picture();

  // A blank bitmap of that size (sizes below 1 count as 1) replaces the old
  // one: 1 when a bitmap exists afterward. When the toolkit cannot spare the
  // bytes its pending input owners are closed and nothing changes.
  int Create(int width, int height);
  // Create with the size of the screen's object manager.
  int CreateScreenSized();
  // Create, keeping the common top-left part of the old content; false when
  // there was no bitmap.
  bool Resize(int width, int height);
  void SetBitmap(UiBitmap* bitmap);
  // The bitmap, forgotten without being freed.
  UiBitmap* Detach();
  void Clear();
  // A new bitmap with the same header and bits; null without one.
  UiBitmap* Duplicate() const;
  // Copies the bits when the sizes agree, else takes a duplicate.
  void Assign(const Picture& other);
  void Invert();
  void FlipVertical();
  void FlipHorizontal();

  // The part of source under rect (source coordinates); outside the source
  // the new bitmap stays blank.
  virtual void LoadFrom(const Picture& source, const UiRect& rect);
  // The stream's bitmap record (an empty 0 x 0 header without a bitmap),
  // pixels uncompressed; mode is the pass the caller's writer is in.
  virtual void Save(DataStream& stream, int mode) const;
  // Reads a bitmap record; a damaged record leaves the picture empty and the
  // stream failed.
  virtual void Load(DataStream& stream);

  // What LoadVariable makes of a record whose rows end before its height:
  // refused, or a picture of the rows present (none: an empty picture).
  enum class Rows { kWhole, kPresent };
  // The type-77 picture variable: the 16-byte record, then the rows padded
  // to whole 4-byte words. 1 on success.
  int LoadVariable(const char* folder, const char* name, Rows rows = Rows::kWhole);
  int SaveVariable(const char* folder, const char* name) const;

  UiBitmap* Bitmap() const { return bitmap_; }
  int32_t ByteSize() const { return byteSize_; }
  int Width() const;
  int Height() const;
  // The pixel at (x, y): 0 or 1; 0 outside.
  int Pixel(int x, int y) const;

 private:
  UiBitmap* bitmap_ = nullptr;
  int32_t byteSize_ = 0;
};

class PositionedPicture : public Picture {
 public:
  PositionedPicture() = default;
  // Also takes the rectangle's top-left corner as the position.
  void LoadFrom(const Picture& source, const UiRect& rect) override;
  UiPoint Position() const { return UiPoint{x_, y_}; }
  void SetPosition(int16_t x, int16_t y) { x_ = x, y_ = y; }
  int16_t PlacedWidth() const { return width_; }
  int16_t PlacedHeight() const { return height_; }

 private:
  int16_t x_ = 0, y_ = 0, width_ = 0, height_ = 0;
};

// 1 when the toolkit can spare n bytes, or the bytes of a bitmap of that size
// plus the reserve; a refusal closes the pending input owners.
int PictureCheckMemory(int64_t bytes);
int PictureCheckBitmapMemory(int width, int height);
