// Pictures: the owner of one monochrome bitmap and its picture variable.
#include "apps/main/picture.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "math2d/math_services.h"
#include "ui/app_frame.h"
#include "ui/data_stream.h"
#include "ui/object_manager.h"
#include "ui/ui_bitmap.h"
#include "ui/var_stream.h"
#include "storage/mcs_variable.h"

namespace {

// The bitmap record before the rows of a picture variable.
constexpr uint32_t kRecordBytes = 16;

// A blank one-bit bitmap, the form the handheld screen makes; null when the
// size does not fit the record's 16-bit fields or the bytes cannot be had.
UiBitmap* NewBitmap(int width, int height) {
  // The upper limit keeps the casts below from cutting a size down to its low 16 bits.
  if (width < 1 || height < 1 || width > 0xFFFF || height > 0xFFFF) return nullptr;
  auto* bitmap = new (std::nothrow) UiBitmap;
  if (!bitmap) return nullptr;
  bitmap->width = static_cast<uint16_t>(width);
  bitmap->height = static_cast<uint16_t>(height);
  // Width and height must be set before this, since PixelBytes works from them. The trailing
  // parentheses zero the bytes, and callers rely on that by writing only set pixels.
  bitmap->data = new (std::nothrow) uint8_t[static_cast<size_t>(bitmap->PixelBytes())]();
  if (!bitmap->data) {
    delete bitmap;
    return nullptr;
  }
  return bitmap;
}

bool HasBits(const UiBitmap* b) { return b && b->data && b->width > 0 && b->height > 0; }

// The leftmost pixel is the highest bit of its byte. For x = 10 that is byte 1, shifted right by 7
// - 2 = 5. Coordinates are not checked here, so callers must stay inside the bitmap.
int GetBit(const UiBitmap& b, int x, int y) {
  return (b.data[static_cast<size_t>(y) * b.RowBytes() + (x >> 3)] >> (7 - (x & 7))) & 1;
}

void PutBit(UiBitmap& b, int x, int y, int bit) {
  uint8_t& byte = b.data[static_cast<size_t>(y) * b.RowBytes() + (x >> 3)];
  // The same bit order as GetBit: x = 10 gives 0x80 >> 2 = 0x20 in byte 1.
  const uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
  byte = static_cast<uint8_t>(bit ? (byte | mask) : (byte & ~mask));
}

// The high bits of a partial byte that belong to the picture.
constexpr uint8_t kHighBits[8] = {0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};

// Zero bytes that bring the rows to whole 4-byte words.
int32_t RowPadding(const UiBitmap* b) {
  const int32_t bytes = b ? b->PixelBytes() : 0;
  // 10 bytes need (4 - 2) % 4 = 2 more; the outer remainder turns the 4 that 8 bytes would give
  // into 0.
  return (4 - bytes % 4) % 4;
}

void WritePadding(DataStream& stream, const UiBitmap* b) {
  static const uint8_t zeros[4] = {};
  const int32_t n = RowPadding(b);
  if (n) stream.WriteBytes(zeros, n);
}

}  // namespace

int PictureCheckMemory(int64_t bytes) {
  if (MemHasFree(bytes)) return 1;
  // A refusal has a side effect: the input owners are popped before 0 is returned.
  PopAllInputOwners();
  return 0;
}

int PictureCheckBitmapMemory(int width, int height) {
  // The row is rounded up to whole bytes and widened before the product, which could exceed an
  // int. A size of 160 by 128 gives 20 * 128 = 2560 bytes, plus the reserve. Negative sizes count
  // as 0.
  const int64_t bytes = static_cast<int64_t>((std::max(width, 0) + 7) / 8) * std::max(height, 0);
  return PictureCheckMemory(bytes + kPictureMemoryReserve);
}

// The picture takes ownership of the bitmap and deletes it in Clear.
Picture::Picture(UiBitmap* bitmap) { SetBitmap(bitmap); }

Picture::Picture(int width, int height) { Create(width, height); }

Picture::~Picture() { Clear(); }

// Sizes below 1 are raised to 1. The result says whether a bitmap is held afterwards: when no new
// one can be made, the previous one stays and still gives 1.
int Picture::Create(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (!PictureCheckBitmapMemory(width, height)) return bitmap_ != nullptr;
  UiBitmap* made = NewBitmap(width, height);
  if (made) SetBitmap(made);
  return bitmap_ != nullptr;
}

int Picture::CreateScreenSized() {
  const ObjectManager* manager = UiGetObjectManager();
  if (!manager) return 0;
  return Create(manager->realRect.Width(), manager->realRect.Height());
}

// Keeps the top left part that fits both sizes and leaves added area blank. On false the picture
// is unchanged, since the new bitmap replaces the old only at the end.
bool Picture::Resize(int width, int height) {
  if (!HasBits(bitmap_)) return false;
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (!PictureCheckBitmapMemory(width, height)) return false;
  UiBitmap* made = NewBitmap(width, height);
  if (!made) return false;
  const UiBitmap& old = *bitmap_;
  const int rows = std::min<int>(old.height, made->height);
  const int pixels = std::min<int>(old.width, made->width);
  for (int y = 0; y < rows; ++y) {
    const uint8_t* from = old.data + static_cast<size_t>(y) * old.RowBytes();
    uint8_t* to = made->data + static_cast<size_t>(y) * made->RowBytes();
    std::memcpy(to, from, static_cast<size_t>(pixels / 8));
    if (const int rest = pixels % 8) {
      // Only pixels inside the common width are taken from the last byte. A row of 10 pixels has 6
      // spare bits, which Invert sets along with the rest; without the mask 0xC0 they would appear
      // as pixels after widening to 16.
      const uint8_t mask = kHighBits[rest];
      to[pixels / 8] = static_cast<uint8_t>((to[pixels / 8] & ~mask) | (from[pixels / 8] & mask));
    }
  }
  // This deletes the bitmap that old refers to, so it has to follow the copying.
  SetBitmap(made);
  return true;
}

void Picture::SetBitmap(UiBitmap* bitmap) {
  // Without this test, passing the held bitmap again would delete it and then keep the dangling
  // pointer.
  if (bitmap == bitmap_) return;
  Clear();
  bitmap_ = bitmap;
  byteSize_ = bitmap ? bitmap->PixelBytes() : 0;
}

// Ownership passes to the caller, who must delete the bitmap; the picture is empty afterwards.
UiBitmap* Picture::Detach() {
  UiBitmap* b = bitmap_;
  bitmap_ = nullptr;
  byteSize_ = 0;
  return b;
}

void Picture::Clear() {
  delete bitmap_;
  bitmap_ = nullptr;
  byteSize_ = 0;
}

UiBitmap* Picture::Duplicate() const {
  if (!HasBits(bitmap_)) return nullptr;
  UiBitmap* copy = NewBitmap(bitmap_->width, bitmap_->height);
  if (!copy) return nullptr;
  // The copy has pixel bytes of its own, so it must not carry the borrowed mark of its source.
  copy->flags = static_cast<uint8_t>(bitmap_->flags & ~UiBitmap::kFlagBorrowed);
  copy->bitsPerPixel = bitmap_->bitsPerPixel;
  copy->transparent = bitmap_->transparent;
  std::memcpy(copy->data, bitmap_->data, static_cast<size_t>(bitmap_->PixelBytes()));
  return copy;
}

void Picture::Assign(const Picture& other) {
  if (&other == this) return;
  const UiBitmap* source = other.bitmap_;
  // With equal sizes only the pixels are copied, and the bitmap object stays the same for those
  // who hold a pointer to it. Otherwise it is replaced, and an empty source or a failed copy
  // leaves this picture empty.
  if (HasBits(bitmap_) && HasBits(source) && source->width == bitmap_->width && source->height == bitmap_->height) {
    std::memcpy(bitmap_->data, source->data, static_cast<size_t>(source->PixelBytes()));
    return;
  }
  SetBitmap(other.Duplicate());
}

void Picture::Invert() {
  if (!HasBits(bitmap_)) return;
  for (int32_t i = 0; i < bitmap_->PixelBytes(); ++i) bitmap_->data[i] = static_cast<uint8_t>(~bitmap_->data[i]);
}

void Picture::FlipVertical() {
  if (!HasBits(bitmap_) || bitmap_->height < 2) return;
  const size_t stride = static_cast<size_t>(bitmap_->RowBytes());
  // Rows are exchanged in place from both ends inwards; the middle row of an odd height stays
  // where it is.
  for (int top = 0, bottom = bitmap_->height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(bitmap_->data + top * stride, bitmap_->data + (top + 1) * stride, bitmap_->data + bottom * stride);
}

// Every row is mirrored, a single row too: a one-row picture is as much a
// picture as a taller one.
void Picture::FlipHorizontal() {
  if (!HasBits(bitmap_) || bitmap_->width < 2) return;
  // Mirroring moves pixels across byte borders, so it builds a second bitmap: at width 10, column
  // 0 goes to column 9. If that cannot be had, the picture stays as it is.
  UiBitmap* made = NewBitmap(bitmap_->width, bitmap_->height);
  if (!made) return;
  made->flags = bitmap_->flags;
  made->transparent = bitmap_->transparent;
  const int w = bitmap_->width;
  for (int y = 0; y < bitmap_->height; ++y)
    for (int x = 0; x < w; ++x)
      if (GetBit(*bitmap_, x, y)) PutBit(*made, w - 1 - x, y, 1);
  SetBitmap(made);
}

void Picture::LoadFrom(const Picture& source, const UiRect& rect) {
  const UiBitmap* from = source.bitmap_;
  if (&source == this) return;
  // The size alone decides this case; the rectangle's left and top are not consulted, and the
  // whole source is copied.
  if (HasBits(from) && rect.Width() == from->width && rect.Height() == from->height) {
    SetBitmap(source.Duplicate());
    return;
  }
  if (!Create(rect.Width(), rect.Height()) || !HasBits(from)) return;
  // Only the part of the rectangle that lies on the source has pixels.
  for (int y = 0; y < bitmap_->height; ++y) {
    const int sy = y + rect.top;
    if (sy < 0 || sy >= from->height) continue;
    for (int x = 0; x < bitmap_->width; ++x) {
      // The rectangle is in source coordinates. With left = -2, columns 0 and 1 fall outside and
      // stay blank, and column 2 takes source column 0.
      const int sx = x + rect.left;
      if (sx >= 0 && sx < from->width && GetBit(*from, sx, sy)) PutBit(*bitmap_, x, y, 1);
    }
  }
}

void Picture::Save(DataStream& stream, int) const {
  if (bitmap_) {
    stream.WriteBitmap(*bitmap_, false);
    return;
  }
  // An absent picture is still written, as an empty header, so that Load finds a record and reads
  // it back as no picture.
  const UiBitmap empty;
  stream.WriteBitmap(empty, false);
}

void Picture::Load(DataStream& stream) {
  // Clearing first means that a failed read leaves no picture rather than the former one.
  Clear();
  std::unique_ptr<UiBitmap> read = stream.ReadBitmap();
  if (!read || stream.Failed()) return;
  // An empty header stands for no picture.
  if (read->width == 0 || read->height == 0) return;
  SetBitmap(read.release());
}

int Picture::LoadVariable(const char* folder, const char* name, Rows rows) {
  {
    // The inner block ends the reader before the variable is looked up directly below.
    McsVarReader in(name, folder ? folder : "", kPictureVarType);
    Load(in);
    if (!in.Failed()) return 1;
  }
  Clear();
  if (rows != Rows::kPresent) return 0;
  // Only a plain one-bit record is read this way; every row it holds in full is taken.
  uint8_t type = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (McsFindVariable(folder ? folder : "", name, &type, nullptr, &data, &size) != kMcsOk ||
      type != kPictureVarType || !data || size < kRecordBytes)
    return 0;
  if ((data[0] & (UiBitmap::kFlagCompressed | 0x40)) != 0 || data[1] != 1) return 0;
  const int width = data[2] | (data[3] << 8);
  const int height = data[4] | (data[5] << 8);
  if (width == 0 || height == 0) return 0;
  const uint32_t rowBytes = (static_cast<uint32_t>(width) + 7) / 8;
  // Whole rows only: a width of 10 takes 2 bytes a row, so a 47-byte variable holds (47 - 16) / 2
  // = 15 rows, even if its header says 20.
  const uint32_t held = (size - kRecordBytes) / rowBytes;
  const int present = static_cast<int>(std::min<uint32_t>(static_cast<uint32_t>(height), held));
  // A valid header without one full row counts as loaded, with no picture held.
  if (present == 0) return 1;
  // Clear has run, so a result of 1 means a new bitmap. Its row length must match the record,
  // because the rows are copied below as one block.
  if (!Create(width, present) || bitmap_->RowBytes() != static_cast<int32_t>(rowBytes)) {
    Clear();
    return 0;
  }
  std::memcpy(bitmap_->data, data + kRecordBytes, static_cast<size_t>(present) * rowBytes);
  return 1;
}

int Picture::SaveVariable(const char* folder, const char* name) const {
  McsVarWriter out(name, folder ? folder : "", kPictureVarType);
  // The same sequence is sent before and after StartWritingPass, so a change to what is written
  // belongs in both places.
  Save(out, 3);
  WritePadding(out, bitmap_);
  out.StartWritingPass();
  if (!out.IsWritingPass() || out.Failed()) return 0;
  Save(out, 3);
  WritePadding(out, bitmap_);
  return out.Ok() ? 1 : 0;
}

int Picture::Width() const { return bitmap_ ? bitmap_->width : 0; }

int Picture::Height() const { return bitmap_ ? bitmap_->height : 0; }

int Picture::Pixel(int x, int y) const {
  // Points outside the picture, and an absent picture, read as 0.
  if (!HasBits(bitmap_) || x < 0 || y < 0 || x >= bitmap_->width || y >= bitmap_->height) return 0;
  return GetBit(*bitmap_, x, y);
}

void PositionedPicture::LoadFrom(const Picture& source, const UiRect& rect) {
  Picture::LoadFrom(source, rect);
  // The rectangle is recorded as given, whatever became of the bitmap: a width of 0 is kept as 0
  // although Create makes at least one column.
  x_ = rect.left;
  y_ = rect.top;
  width_ = static_cast<int16_t>(rect.Width());
  height_ = static_cast<int16_t>(rect.Height());
}
