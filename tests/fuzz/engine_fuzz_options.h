// The address sanitizer's settings for the fuzz targets of the algebra engine; included once
// by each such target.
#pragma once

// The sanitizer keeps the call stack of every allocation and free in a store it never empties,
// one entry per distinct stack. The engine's walks and sorts allocate host-heap vectors at
// every depth of their recursion, so nearly every stack is new: one pass over the command
// target's corpus made 20 million allocations with 12 million distinct 30-frame stacks, 2.9 GB
// of that store, past the fuzzer's 2 GB limit, while the engine's own memory and its vectors
// together never held more than 2.5 MB. Eight frames still name the allocating function and
// its callers and keep the store near 40 MB; the stack of a fault itself is printed whole.
// The replay program, which links every target, has the same setting of its own.
#ifndef TLX_FUZZ_REPLAY
extern "C" const char* __asan_default_options() { return "malloc_context_size=8"; }
#endif
