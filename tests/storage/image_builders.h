// Test data for the virtual handheld: variables of every type in our byte order, temporary folders, file bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "storage/mcs_element.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"

namespace image_test {

using Blob = std::vector<uint8_t>;

// The stored expression "x + 1" in our order and in the handheld's.
inline const Blob kSumComputer = {0x1C, 0x00, 0x0D, 0x02, 0x00, 0x03, 0x00, 0x00, 'x',  0, 0, 0, 0, 0,
                                   0,    0,    0x01, 0x01, 0x00, 0x00, 0x01, 0x01, 0,    0, 0, 0, 0, 0};
inline const Blob kSumHandheld = {0x00, 0x1C, 0x0D, 0x00, 0x02, 0x03, 0x00, 0x00, 'x',  0, 0, 0, 0, 0,
                                   0,    0,    0x01, 0x00, 0x01, 0x00, 0x01, 0x01, 0,    0, 0, 0, 0, 0};

// Blob 0, 1, 2, ... of length n (distinct, so every swap shows).
inline Blob Ramp(size_t n, uint8_t start = 1) {
  Blob b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(start + i);
  return b;
}

inline void Put32(Blob& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void Put16(Blob& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

inline Blob Padded(Blob b) {
  b.resize((b.size() + 3) / 4 * 4, 0);
  return b;
}

// Graph memory in our order: record 0 has blocks of 16 bytes (kind 3) and 12 bytes (kind 0).
inline Blob GraphMemory() {
  Blob b = Ramp(1188 + 28);
  for (size_t r = 0; r < 100; ++r) {
    Put32(b, 288 + 9 * r + 1, 0);
    Put32(b, 288 + 9 * r + 5, 0);
  }
  Put32(b, 289, 16);
  Put32(b, 293, 12);
  Put32(b, 1188 + 8, 3);
  Put32(b, 1204 + 8, 0);
  return b;
}

// A folder snapshot (type 83) in our order: a number, a "LISTSYS" record and a "summary".
inline Blob Container() {
  Blob b(3 * 20 + 12 + 4 + 12 + 8, 0);
  auto entry = [&](int i, const char* name, uint32_t offset, uint32_t size, uint8_t type) {
    std::memcpy(&b[20 * i], name, std::strlen(name));
    Put32(b, 20 * i + 8, offset);
    Put32(b, 20 * i + 12, size);
    b[20 * i + 16] = type;
  };
  entry(0, "x", 60, 12, 1);
  entry(1, "LISTSYS", 72, 4, 78);
  entry(2, "summary", 76, 12, 1);
  for (int i = 0; i < 28; ++i) b[60 + i] = static_cast<uint8_t>(0x40 + i);
  Put32(b, b.size() - 8, 3);
  return b;
}

// Writes into folder one variable of every type the conversion knows, and a few it does not,
// plus a list and a matrix mixing numbers, complex numbers, strings and expressions.
inline void FillEveryType(const char* folder) {
  struct Var {
    const char* name;
    uint8_t type;
    Blob data;
  };
  Blob function = Ramp(16);
  Put32(function, 8, 3);
  const Var vars[] = {
      {"num", 1, Ramp(12)},          {"cplx", 2, Ramp(24)},        {"int", 3, Ramp(8)},
      {"flt", 4, Ramp(12)},          {"str", 5, Padded({'h', 'i', 0})}, {"ex6", 6, Ramp(8)},
      {"file", 9, Ramp(20)},         {"vec", 11, Ramp(16)},        {"expr", 18, kSumComputer},
      {"prog", 71, Ramp(16)},        {"func", 72, function},       {"pict", 77, Ramp(12)},
      {"LISTSYS", 78, Ramp(4)},      {"STATCALC", 78, Ramp(8)},    {"other", 78, Ramp(8)},
      {"exe", 79, Ramp(12)},         {"gmem", 80, GraphMemory()},  {"g3d", 81, Ramp(8)},
      {"snap", 83, Container()},     {"geo", 84, Ramp(8)},         {"reg", 85, Ramp(8)},
      {"odd", 7, Ramp(8)},           {"summary", 1, Ramp(12)},
  };
  for (const Var& v : vars) {
    ASSERT_EQ(McsWriteVariable(folder, v.name, v.type, static_cast<uint32_t>(v.data.size()), v.data.data()), kMcsOk)
        << v.name;
  }
  Blob statsys = Ramp(4 + 2 * 60);
  Put16(statsys, 0, 2);
  ASSERT_EQ(McsWriteVariable(folder, "STATSYS", 78, static_cast<uint32_t>(statsys.size()), statsys.data()), kMcsOk);

  ASSERT_EQ(McsCreateList(folder, "list", 12, 4, 1), kMcsOk);
  const Blob cplx = Ramp(24, 0x30), text = Padded({'a', 'b', 0});
  ASSERT_EQ(McsSetListElement(folder, "list", 12, 0, 1, Ramp(12, 0x20).data()), kMcsOk);
  ASSERT_EQ(McsSetListElement(folder, "list", 24, 1, 2, cplx.data()), kMcsOk);
  ASSERT_EQ(McsSetListElement(folder, "list", 4, 2, 5, text.data()), kMcsOk);
  ASSERT_EQ(McsSetListElement(folder, "list", static_cast<uint32_t>(kSumComputer.size()), 3, 18, kSumComputer.data()),
            kMcsOk);
  ASSERT_EQ(McsCreateMatrix(folder, "mat", 12, 2, 2, 1), kMcsOk);
  ASSERT_EQ(McsSetMatrixElement(folder, "mat", 24, 0, 1, 2, cplx.data()), kMcsOk);
  ASSERT_EQ(
      McsSetMatrixElement(folder, "mat", static_cast<uint32_t>(kSumComputer.size()), 1, 0, 18, kSumComputer.data()),
      kMcsOk);
}

// A folder of its own, with every type, a locked and a protected variable.
inline void FillImage() {
  FillEveryType("main");
  ASSERT_EQ(McsCreateFolder("work"), kMcsOk);
  FillEveryType("work");
  ASSERT_EQ(McsLockVariable("work", "num"), kMcsOk);
  ASSERT_EQ(McsSetVariableFlags("work", "cplx", kMcsProtected), kMcsOk);
  ASSERT_EQ(McsCreateFolder("empty"), kMcsOk);
}

// A folder that removes itself.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tlx-image-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }
  size_t Entries() const {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(path_), {}));
  }

 private:
  std::string path_;
};

inline Blob ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Blob(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::string& path, const Blob& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Blob Text(const std::string& s) { return Blob(s.begin(), s.end()); }

// First differing offset, for messages.
inline std::string FirstDifference(const uint8_t* a, const uint8_t* b, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) {
      char text[64];
      std::snprintf(text, sizeof text, "first difference at %zu: %02x vs %02x", i, a[i], b[i]);
      return text;
    }
  }
  return "identical";
}

}  // namespace image_test
