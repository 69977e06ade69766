// The handheld's key and pen state and the tracker of computer keys.
#include "storage/key_state.h"

namespace {

KeyGlobals g_keys;

// Computer key codes (the operating system's virtual-key numbers) of each
// handheld key index; 0 ends a row.
constexpr uint8_t kPcKeys[kKeyCount][2] = {
    {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},   {0, 0},    // 0-7
    {0, 0},   {38, 0},  {0, 0},   {37, 0},  {39, 0},  {8, 0},   {40, 0},  {0, 0},    // 8-15
    {61, 0},  {120, 0}, {121, 0}, {122, 0}, {94, 0},  {47, 111}, {40, 0}, {55, 103},  // 16-23
    {56, 104}, {57, 105}, {42, 106}, {41, 0}, {52, 100}, {53, 101}, {54, 102}, {45, 109},  // 24-31
    {44, 0},  {49, 97}, {50, 98}, {51, 99}, {43, 107}, {0, 0},  {48, 96}, {46, 110},  // 32-39
    {69, 0},  {13, 0},                                                                 // 40-41
};

bool ValidIndex(int index) { return index >= 0 && index < kKeyCount; }

// The operating system's asynchronous key state: down now, or pressed since
// the previous query; the query forgets the press.
bool AskPcKey(uint8_t code) {
  const bool answer = g_keys.pcDown[code] || g_keys.pcPressedSinceQuery[code];
  g_keys.pcPressedSinceQuery[code] = false;
  return answer;
}

}  // namespace

KeyGlobals& KeyState() { return g_keys; }
void KeyResetState() { g_keys = KeyGlobals{}; }

uint8_t KeyTakePressed(int index) {
  if (!ValidIndex(index)) return 0;
  const uint8_t state = g_keys.keys[index];
  if (state == 1) g_keys.keys[index] = 0;
  return state;
}

int AnyKeyPressed() {
  for (int i = kKeyFirstTested; i < kKeyCount; ++i) {
    if (g_keys.keys[i] != 0) return 1;
  }
  return 0;
}

void ClearKeys() {
  for (int i = kKeyFirstTested; i < kKeyCount; ++i) g_keys.keys[i] = 0;
}

uint32_t PenDown() { return g_keys.penDown; }

void GetPenPosition(int32_t* x, int32_t* y) {
  if (x) *x = g_keys.penX;
  if (y) *y = g_keys.penY;
}

int PcKeysOf(int index, uint8_t keys[2]) {
  if (!ValidIndex(index)) return 0;
  int count = 0;
  for (const uint8_t code : kPcKeys[index]) {
    if (code == 0) break;
    if (keys) keys[count] = code;
    ++count;
  }
  return count;
}

int PcKeyDown(int index) {
  uint8_t keys[2] = {};
  const int count = PcKeysOf(index, keys);
  for (int i = 0; i < count; ++i) {
    if (AskPcKey(keys[i])) return 1;
  }
  return 0;
}

void KeyFeedPressed(int index) {
  if (ValidIndex(index)) g_keys.keys[index] = 1;
}

void PenFeed(uint32_t down, int32_t x, int32_t y) {
  g_keys.penDown = down;
  g_keys.penX = x;
  g_keys.penY = y;
}

void PcKeyFeed(int code, bool down) {
  if (code < 0 || code >= kPcKeyCodes) return;
  g_keys.pcDown[code] = down;
  if (down) g_keys.pcPressedSinceQuery[code] = true;
}
