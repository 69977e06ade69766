// Text and tree holders of a cell.
#include "apps/spreadsheet/cells/sprd_holders.h"

#include <cstring>
#include <new>
#include <vector>

#include "apps/spreadsheet/cells/sprd_tree_util.h"
#include "cas/applayer/heap_services.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/stored_expr.h"
#include "ui/data_stream.h"

namespace {

constexpr int32_t kMaxTextLength = 0x7FFF;

// Returns null when memory runs out instead of throwing. The terminator is copied too, and the
// block is to be freed with delete[].
char* CopyText(const char* text) {
  const size_t n = std::strlen(text);
  char* copy = new (std::nothrow) char[n + 1];
  if (copy) std::memcpy(copy, text, n + 1);
  return copy;
}

// The stored expressions of a cell are in the handheld's byte order: the engine's
// big-endian switch on and its big-integer flag bytes converted in the given direction,
// both put back on every way out.
class HandheldOrderScope {
 public:
  // Both setters hand back the previous setting, which is what the destructor restores, so scopes
  // can nest. Pass true to read a stored image and false to measure or write one.
  explicit HandheldOrderScope(bool fromHandheld)
      : bigEndian_(CasSetBigEndian(true)), fromHandheld_(CasSetFromHandheld(fromHandheld)) {}
  ~HandheldOrderScope() {
    CasSetBigEndian(bigEndian_);
    CasSetFromHandheld(fromHandheld_);
  }
  HandheldOrderScope(const HandheldOrderScope&) = delete;
  HandheldOrderScope& operator=(const HandheldOrderScope&) = delete;

 private:
  bool bigEndian_;
  bool fromHandheld_;
};

}  // namespace

// --- SprdTextHolder ---

SprdTextHolder::SprdTextHolder(const SprdTextHolder& other) { Assign(other.text_); }

SprdTextHolder& SprdTextHolder::operator=(const SprdTextHolder& other) {
  if (this != &other) Assign(other.text_);
  return *this;
}

SprdTextHolder::~SprdTextHolder() { Clear(); }

// The copy is made before the old text is freed, so text may point into the holder's own string.
// Null and empty text both leave text_ null, as does a failed allocation.
void SprdTextHolder::Assign(const char* text) {
  char* copy = text && *text ? CopyText(text) : nullptr;
  Clear();
  text_ = copy;
}

void SprdTextHolder::Clear() {
  delete[] text_;
  text_ = nullptr;
}

// The length counts bytes without the terminator; a holder without text writes just the 0.
void SprdTextHolder::Save(DataStream& stream) const {
  const auto length = static_cast<int32_t>(text_ ? std::strlen(text_) : 0);
  stream.WriteInt32(length);
  if (length != 0) stream.WriteBytes(text_, length);
}

void SprdTextHolder::Load(DataStream& stream) {
  Clear();
  const int32_t length = stream.ReadInt32();
  if (stream.Failed()) return;
  // Checked before allocating, so a damaged length cannot ask for a huge block. Negative lengths
  // pass this test and are then read as no text, like 0.
  if (length > kMaxTextLength || (length > 0 && length > stream.MaxReadable())) {
    stream.SetError(kStreamErrBadLength);
    return;
  }
  if (length < 1) return;
  char* text = new (std::nothrow) char[static_cast<size_t>(length) + 1];
  if (!text) {
    stream.SetErrorNoMemory();
    return;
  }
  // The holder was cleared at the start, so a short read leaves it empty rather than with part of
  // a text.
  if (stream.ReadBytes(text, length) != length || stream.Failed()) {
    delete[] text;
    return;
  }
  text[length] = 0;
  // A text with a zero byte inside is kept up to that byte; an empty one is none.
  if (text[0] == 0) {
    delete[] text;
    return;
  }
  text_ = text;
}

// --- SprdTreeHolder ---

SprdTreeHolder::SprdTreeHolder(const SprdTreeHolder& other) { Assign(other.tree_); }

SprdTreeHolder& SprdTreeHolder::operator=(const SprdTreeHolder& other) {
  if (this != &other) Assign(other.tree_);
  return *this;
}

SprdTreeHolder::~SprdTreeHolder() { Clear(); }

// Cloned before the old tree is freed, because tree may be part of the one held here.
void SprdTreeHolder::Assign(const CasHeapTree* tree) {
  CasHeapTree* copy = tree ? CasCloneHeapTree(tree, CasHeapAllocate) : nullptr;
  Clear();
  tree_ = copy;
}

// Ownership passes to the holder, and Clear will free the tree with CasHeapRelease, so it must
// come from the matching allocator. Handing in the tree already held changes nothing; without the
// test it would be freed and then kept.
void SprdTreeHolder::AssignTaking(CasHeapTree* tree) {
  if (tree == tree_) return;
  Clear();
  tree_ = tree;
}

CasHeapTree* SprdTreeHolder::CopyOut() const {
  return tree_ ? CasCloneHeapTree(tree_, CasHeapAllocate) : nullptr;
}

// The caller now owns the tree and the holder is empty, so the destructor will not free it.
CasHeapTree* SprdTreeHolder::Take() {
  CasHeapTree* tree = tree_;
  tree_ = nullptr;
  return tree;
}

void SprdTreeHolder::Clear() {
  if (tree_) CasFreeTreeWith(tree_, CasHeapRelease);
  tree_ = nullptr;
}

// A trial run of Save's first half: the tree is built in engine memory and measured but not
// written. Returns 0 for no tree or a usable size, else the engine's error code.
int SprdTreeHolder::StoredFormCode() const {
  if (!tree_) return 0;
  int code = 0;
  {
    SprdBreakRequestKeep keep;
    HandheldOrderScope order(false);
    code = CasGuarded([&] {
      ExprNode* t = CasTreeFromHeap(tree_);
      // Raising inside the guard turns an unusable size into an ordinary code, handled like the
      // engine's own errors.
      if (CasStoredExprSize(t) <= 0) CasThrow(kCasMemory);
      CasFreeTree(t);
    });
    // Engine memory is reset only at the outermost level; a caller inside a guard of its own may
    // still have nodes there. The reset also reclaims what an error left unfreed.
    if (CasTryDepth() == 0) CasMemoryReset();
  }
  return code;
}

void SprdTreeHolder::Save(DataStream& stream) const {
  if (!tree_) {
    stream.WriteByte(0);
    return;
  }
  std::vector<uint8_t> image;
  int code = 0;
  {
    SprdBreakRequestKeep keep;
    HandheldOrderScope order(false);
    code = CasGuarded([&] {
      ExprNode* t = CasTreeFromHeap(tree_);
      const int size = CasStoredExprSize(t);
      if (size <= 0) CasThrow(kCasMemory);
      image.assign(static_cast<size_t>(size), 0);
      CasStoreExpr(&t, image.data(), size);
      CasFreeTree(t);
    });
    if (CasTryDepth() == 0) CasMemoryReset();
  }
  // The image was built in its own buffer, so nothing has reached the stream yet and a failed
  // conversion leaves no half-written tree.
  if (code) {
    // Written as no tree, and the stream tells the caller that the save is incomplete.
    stream.WriteByte(0);
    stream.SetErrorGeneral();
    return;
  }
  stream.WriteByte(1);
  // The casts carry the 16 bits unchanged: a size of 40000 goes out as -25536, and Load's cast to
  // uint16_t turns it back into 40000.
  stream.WriteInt16(static_cast<int16_t>(static_cast<uint16_t>(image.size())));
  stream.WriteBytes(image.data(), static_cast<int32_t>(image.size()));
}

void SprdTreeHolder::Load(DataStream& stream) {
  Clear();
  const uint8_t present = stream.ReadByte();
  if (stream.Failed() || present == 0) return;
  const auto size = static_cast<uint16_t>(stream.ReadInt16());
  if (stream.Failed()) return;
  if (size > stream.MaxReadable()) {
    stream.SetError(kStreamErrBadLength);
    return;
  }
  std::vector<uint8_t> image(size);
  if (size != 0 && (stream.ReadBytes(image.data(), size) != size || stream.Failed())) return;
  // The root's op is read from image[2] below, so shorter images must stop here, among them one of
  // size 0, for which no bytes were read.
  if (size < 4) {
    stream.SetErrorGeneral();
    return;
  }
  CasHeapTree* tree = nullptr;
  {
    SprdBreakRequestKeep keep;
    HandheldOrderScope order(true);
    tree = CasHeapFromStored(image.data(), image.size());
  }
  // The reader answers a damaged image with an error tree; one is genuine only when the
  // image's root record is an error node.
  const bool storedError = image[2] == kOpError;
  // An error root is accepted if the image itself has kOpError at its root; if the image names
  // another op there, the error came from reading it, and the tree is freed.
  if (!tree || (CasHeapRootOp(tree) == kOpError && !storedError)) {
    if (tree) CasFreeTreeWith(tree, CasHeapRelease);
    stream.SetErrorGeneral();
    return;
  }
  tree_ = tree;
}
