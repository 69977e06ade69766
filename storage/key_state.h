// Key and pen input state: the handheld's 42 key states, the pen, and the
// computer keys that stand for handheld keys, kept by a tracker that a host feeds.
#pragma once

#include <cstdint>

inline constexpr int kKeyCount = 42;
inline constexpr int kKeyFirstTested = 8;  // AnyKeyPressed and ClearKeys look from here
inline constexpr int kPcKeyCodes = 256;    // computer key codes 0 to 255

// The state of key index (0 to 41); a state of 1 (pressed and not yet taken)
// is cleared when it is returned. Another index answers 0.
uint8_t KeyTakePressed(int index);
// 1 when any key state of indexes 8 to 41 is not 0, else 0.
int AnyKeyPressed();
// Sets the key states of indexes 8 to 41 to 0.
void ClearKeys();
// The pen-down word and the pen's coordinates (outputs may be null).
uint32_t PenDown();
void GetPenPosition(int32_t* x, int32_t* y);

// 1 when one of the computer keys that stand for handheld key index is down,
// or was pressed since the previous query of that computer key; else 0 (also
// for an index without computer keys). The keys are asked in table order.
int PcKeyDown(int index);
// How many computer keys stand for index (0 to 2), and which (null keys:
// only the count).
int PcKeysOf(int index, uint8_t keys[2]);

// What a host feeds. The exchange program feeds nothing, so no key is ever
// pressed there.
// Marks key index (0 to 41) as pressed and not yet taken.
void KeyFeedPressed(int index);
void PenFeed(uint32_t down, int32_t x, int32_t y);
// A computer key went down or up (codes 0 to 255; others are ignored). A key
// that went down stays "pressed since the previous query" until asked once.
void PcKeyFeed(int code, bool down);

// Every global of the input state.
struct KeyGlobals {
  uint8_t keys[kKeyCount] = {};
  uint32_t penDown = 0;
  int32_t penX = 0;
  int32_t penY = 0;
  bool pcDown[kPcKeyCodes] = {};
  bool pcPressedSinceQuery[kPcKeyCodes] = {};
};

KeyGlobals& KeyState();
// Nothing pressed, pen up at (0, 0). For tests.
void KeyResetState();
