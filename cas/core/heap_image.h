// A StoredExpr image of a tree in a block of the C heap of exactly the
// image's size, for the numeric routines that read an expression while the
// engine's own memory keeps moving under them; freed on every way out, a
// raised error included.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "cas/core/cas_error.h"
#include "cas/core/expr_node.h"
#include "cas/core/stored_expr.h"

class CasHeapImage {
 public:
  // t is consumed; a tree too large for an image leaves the block empty.
  explicit CasHeapImage(ExprNode* t) {
    const int size = CasStoredExprSize(t);
    if (size > 0) {
      data_ = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size), 1));
      if (!data_) {
        CasFreeTree(t);
        CasThrow(kCasMemory);
        return;  // only with no catch level open: the block stays empty
      }
      size_ = size;
      CasStoreExpr(&t, data_, size);
    }
    CasFreeTree(t);
  }
  ~CasHeapImage() { std::free(data_); }
  CasHeapImage(const CasHeapImage&) = delete;
  CasHeapImage& operator=(const CasHeapImage&) = delete;
  const uint8_t* get() const { return data_; }
  int size() const { return size_; }

 private:
  uint8_t* data_ = nullptr;
  int size_ = 0;
};
