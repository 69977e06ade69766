// The arrowhead pictures, drawn here as rows of '#' (ink) and '.' (left as it
// is): each points from the segment's end in its sector's direction, the 3 x 3
// ones centred on the end, the 5 x 5 ones reaching one pixel beyond it.
#include "apps/diffeq/diffeq_arrowheads.h"

#include <array>
#include <cstddef>

namespace {

constexpr const char* kSmall[8][3] = {
    {"#..", ".#.", "#.."},  // 0 east
    {"...", "##.", ".#."},  // 1 north-east
    {"...", ".#.", "#.#"},  // 2 north
    {"...", ".##", ".#."},  // 3 north-west
    {"..#", ".#.", "..#"},  // 4 west
    {".#.", ".##", "..."},  // 5 south-west
    {"#.#", ".#.", "..."},  // 6 south
    {".#.", "##.", "..."},  // 7 south-east
};

constexpr const char* kLarge[8][5] = {
    {".#...", ".##..", ".####", ".##..", ".#..."},  // 0
    {"..###", "...##", "....#", ".....", "....."},  // 1
    {"..#..", "..#..", ".###.", "#####", "....."},  // 2
    {"###..", "##...", "#....", ".....", "....."},  // 3
    {"...#.", "..##.", "####.", "..##.", "...#."},  // 4
    {".....", ".....", "#....", "##...", "###.."},  // 5
    {".....", "#####", ".###.", "..#..", "..#.."},  // 6
    {".....", ".....", "....#", "...##", "..###"},  // 7
};

// Where the end lies in the 5 x 5 pictures, sectors 0 to 8.
constexpr UiPoint kOffsets[9] = {{3, 2}, {3, 1}, {2, 1}, {1, 1}, {1, 2}, {1, 3}, {2, 3}, {3, 3}, {3, 2}};

struct Picture {
  std::array<uint8_t, 5> rows{};
  UiBitmap bitmap;
};

template <int N>
void Build(const char* const (&art)[N], Picture* p) {
  for (int r = 0; r < N; ++r) {
    uint8_t bits = 0;
    for (int c = 0; c < N; ++c)
      if (art[r][c] == '#') bits = static_cast<uint8_t>(bits | (0x80 >> c));
    p->rows[static_cast<size_t>(r)] = bits;
  }
  p->bitmap.Borrow(p->rows.data(), N, N, 1, 0xFF);
}

struct Pictures {
  Picture small[8];
  Picture large[8];
  Pictures() {
    for (int s = 0; s < 8; ++s) {
      Build<3>(kSmall[s], &small[s]);
      Build<5>(kLarge[s], &large[s]);
    }
  }
};

const Pictures& All() {
  static const Pictures pictures;
  return pictures;
}

}  // namespace

const UiBitmap* DiffEqArrowhead(int32_t size, int32_t sector) {
  if (sector < 0 || sector > 8) return nullptr;
  const int32_t s = sector == 8 ? 0 : sector;
  if (size == 3) return &All().small[s].bitmap;
  if (size == 5) return &All().large[s].bitmap;
  return nullptr;
}

UiPoint DiffEqArrowheadOffset(int32_t sector) {
  if (sector < 0 || sector > 8) return UiPoint{};
  return kOffsets[sector];
}
