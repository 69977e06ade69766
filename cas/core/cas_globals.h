// Every global of the algebra engine core in one place, with the test reset.
#pragma once

#include <cstdint>

#include "cas/core/cas_memory.h"

struct ExprNode;

struct CasHeapState {
  uint8_t* region = nullptr;  // owned, from the C++ allocator
  uint32_t regionSize = 0;
  int units = 4;
  CasRef top = 0;             // chunk offset of the top chunk
  CasRef lastRemainder = 0;   // chunk offset, all ones when none
  CasRef binHead[64] = {};    // chunk offsets (all ones: none); free chunks link by offsets
  CasRef binTail[64] = {};
  uint16_t binMap = 0;        // one bit per group of four bins
};

struct CasErrorState {
  int depth = 0;              // open catch levels, 0 to 10
  int savedBackend = 0;       // decimal backend when the first level opened
  char message[20] = {};      // first 20 characters of the last CasThrowText
};

struct CasStoredState {
  bool bigEndian = false;     // stored images in the handheld's byte order
  bool fromHandheld = false;  // flag bytes go from the handheld layout to memory
  bool rawLoad = false;       // loader keeps bound-variable commands as read
};

struct CasTextOutState {
  int count = 0;              // bytes written through the counted text output
};

// Calls out of the core that other layers or later parts install.
struct CasHooks {
  int (*pendingBreak)() = nullptr;  // break polls; none answers 0
  int (*secondBreak)() = nullptr;
  ExprNode* (*boundVarWrap)(ExprNode* node, ExprNode* second) = nullptr;
};

struct CasGlobals {
  CasHeapState heap;
  NodePool pool8;
  NodePool pool16;
  CasErrorState error;
  CasStoredState stored;
  CasTextOutState textOut;
  CasHooks hooks;
  bool appEvalFlag = false;   // application-evaluation flag, cleared by the memory reset
};

extern CasGlobals g_cas;

// Tests: frees the engine region and puts every global back to its start value.
void CasResetEngineForTest();
