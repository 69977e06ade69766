// Graph memories: every graph function, the sheet names and the view window saved as one
// variable of type 80 under any name, and recalled from it.
#pragma once

#include <cstdint>

inline constexpr uint8_t kGraphMemType = 80;
// Fixed part of the record: sheet names, view window, five system numbers, four settings,
// 100 slot entries of 9 bytes; the function records follow.
inline constexpr uint32_t kGraphMemHeaderSize = 1188;
inline constexpr uint32_t kGraphMemSheets = 0;
inline constexpr uint32_t kGraphMemViewWindow = 80;
inline constexpr uint32_t kGraphMemNumbers = 212;
inline constexpr uint32_t kGraphMemSettings = 272;
inline constexpr uint32_t kGraphMemSlots = 288;
inline constexpr uint32_t kGraphMemSlotEntry = 9;

// Kinds of slot entries.
enum GraphMemKind : uint8_t { kGraphMemNone = 0, kGraphMemY = 1, kGraphMemX = 2, kGraphMemR = 3, kGraphMemXt = 4 };

// Writes the graph memory folder\name: 0; 47 when the store refuses it as locked (0x32) or
// not replaceable (0x35); 64 when protected (0x34); 4 otherwise. Shade functions are not saved.
int GraphMemStore(const char* folder, const char* name);

// Restores every slot from the graph memory folder\name: 0; 32 when it is missing, not of
// type 80, or damaged (too short, slot sizes past its end, a function record that is too short
// or disagrees with its own text size): nothing is changed then; 4 when a function variable
// cannot be written (earlier slots stay restored, the failing one deleted); 1 when an
// interrupt is pending between slots.
int GraphMemRecall(const char* folder, const char* name);
