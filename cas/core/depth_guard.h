// The engine's one depth budget: every walker that recurses over a tree
// enters each level through a guard, and past the cap the calculation ends
// with 4 "Insufficient Memory" instead of a stack overflow. The cap is the
// same in every build, so a deep tree gives the same answer everywhere.
#pragma once

#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"

// Levels of one walk; the deepest guarded walk fits a 4 MiB stack under the sanitizers.
constexpr int kCasMaxTreeDepth = 2000;

class CasDepthGuard {
 public:
  CasDepthGuard() {
    if (++g_cas.treeDepth > kCasMaxTreeDepth) {
      --g_cas.treeDepth;
      CasThrow(kCasMemory);
    }
  }
  ~CasDepthGuard() { --g_cas.treeDepth; }
  CasDepthGuard(const CasDepthGuard&) = delete;
  CasDepthGuard& operator=(const CasDepthGuard&) = delete;
};
