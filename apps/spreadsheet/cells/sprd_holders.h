// The owning holders of a cell's heap data: a text, and an expression tree kept in one
// compact heap block; with their copies and stored forms.
#pragma once

#include <cstdint>

#include "cas/applayer/heap_tree.h"

class DataStream;

// One owned zero-terminated text in the handheld character set; empty is no text.
class SprdTextHolder {
 public:
  SprdTextHolder() = default;
  SprdTextHolder(const SprdTextHolder& other);
  SprdTextHolder& operator=(const SprdTextHolder& other);
  ~SprdTextHolder();

  // A copy of text; null or empty leaves the holder empty.
  void Assign(const char* text);
  void Clear();
  bool IsEmpty() const { return text_ == nullptr; }
  const char* Text() const { return text_ ? text_ : ""; }

  // A 32-bit length (0 for none), then the bytes without terminator.
  void Save(DataStream& stream) const;
  // A length above 0x7FFF sets stream error 25, as does one beyond the bytes left (before
  // anything is allocated); a failed stream leaves the holder empty.
  void Load(DataStream& stream);

 private:
  char* text_ = nullptr;
};

// One owned heap tree (a single compact block, see heap_tree.h), or none.
class SprdTreeHolder {
 public:
  SprdTreeHolder() = default;
  SprdTreeHolder(const SprdTreeHolder& other);
  SprdTreeHolder& operator=(const SprdTreeHolder& other);
  ~SprdTreeHolder();

  // Keeps a copy; the given tree stays the caller's.
  void Assign(const CasHeapTree* tree);
  // Keeps the given tree itself (already one compact block).
  void AssignTaking(CasHeapTree* tree);
  // A copy for the caller; null when empty.
  CasHeapTree* CopyOut() const;
  // The tree itself for the caller; the holder becomes empty.
  CasHeapTree* Take();
  void Clear();
  const CasHeapTree* Get() const { return tree_; }
  bool IsEmpty() const { return tree_ == nullptr; }

  // A presence byte; then a 16-bit size and the stored expression in the handheld's byte
  // order. A tree too large for a 16-bit size is written as none and the stream is failed.
  void Save(DataStream& stream) const;
  // 0 when the tree has a stored form (Save can write it), else the engine's code.
  int StoredFormCode() const;
  // The converse: a size beyond the bytes left sets error 25 before anything is allocated;
  // a damaged stored expression fails the stream (error 415) and leaves the holder empty.
  void Load(DataStream& stream);

 private:
  CasHeapTree* tree_ = nullptr;
};
