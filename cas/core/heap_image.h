// A StoredExpr image of a tree in a buffer of the C heap, for the numeric
// services above the engine, which read it while the engine's own memory
// keeps moving under them; freed on every way out, a raised error included.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "cas/core/cas_error.h"
#include "cas/core/expr_node.h"
#include "cas/core/stored_expr.h"

class CasHeapImage {
 public:
  // Takes t. A tree whose image would pass 64 KB leaves get() null.
  explicit CasHeapImage(ExprNode* t) {
    const int size = CasStoredExprSize(t);
    if (size > 0) {
      data_ = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size), 1));
      if (!data_) {
        CasFreeTree(t);
        CasThrow(kCasMemory);
      }
      CasStoreExpr(&t, data_, size);
    }
    CasFreeTree(t);
  }
  ~CasHeapImage() { std::free(data_); }
  CasHeapImage(const CasHeapImage&) = delete;
  CasHeapImage& operator=(const CasHeapImage&) = delete;
  const uint8_t* get() const { return data_; }

 private:
  uint8_t* data_ = nullptr;
};
