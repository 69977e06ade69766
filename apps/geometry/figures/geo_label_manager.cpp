// The label generators and the manager of the nine categories, with their
// stored form.
#include "apps/geometry/figures/geo_label_manager.h"

#include <cstdio>
#include <new>
#include <string>

#include "ui/data_stream.h"

namespace {

// Hands out the labels of new figures, takes the latest one back and stores the running state. The
// manager maps a category to one of its generators; Next builds a name from the current counter
// and then advances it, while GiveBack steps the counter back only when the name matches the step
// just before it. Save writes a tag that picks the class and then the fields, so the order of
// writes in a Save and reads in the matching Load must change together. A slot without a generator
// is null, and the manager's methods test for that.
constexpr int32_t kTagPrefix = 1;
constexpr int32_t kTagLetters = 2;
constexpr int32_t kTagManager = 3;
constexpr int32_t kTagNumber = 4;

MbString Join(const MbString& prefix, int32_t counter) {
  // The longest int32_t text, -2147483648, takes 11 characters and the terminating zero, so it
  // fits.
  char digits[16];
  std::snprintf(digits, sizeof digits, "%d", static_cast<int>(counter));
  std::string text = prefix.Text();
  text += digits;
  return MbString(text.c_str());
}

// The number after prefix in name; false when there is none.
bool NumberAfter(const MbString& prefix, const MbString& name, int64_t* out) {
  const std::string p = prefix.Text();
  const std::string n = name.Text();
  // A name equal to the bare prefix has no digits after it and is refused here, which also makes
  // the read of n[i] below valid.
  if (n.size() <= p.size() || n.compare(0, p.size(), p) != 0) return false;
  int64_t value = 0;
  bool negative = false;
  size_t i = p.size();
  if (n[i] == '-') {
    negative = true;
    ++i;
  }
  if (i == n.size()) return false;
  for (; i < n.size(); ++i) {
    if (n[i] < '0' || n[i] > '9') return false;
    value = value * 10 + (n[i] - '0');
    // Stopping here keeps value below 2^32 before the next multiplication by 10, so a long run of
    // digits cannot overflow the 64-bit value.
    if (value > 0xFFFFFFFFLL) return false;
  }
  *out = negative ? -value : value;
  return true;
}

}  // namespace

// ---- prefix and number

MbString GeoPrefixLabelGenerator::Next() {
  MbString name = Join(prefix_, counter_);
  // The counter stays at INT32_MAX instead of overflowing.
  if (counter_ < INT32_MAX) ++counter_;
  return name;
}

void GeoPrefixLabelGenerator::GiveBack(const MbString& name) {
  int64_t number = 0;
  // After L0, L1 and L2 the counter is 3: giving back L2 matches 2 + 1 and the next name is L2
  // again, while giving back L1 changes nothing. The 64-bit number keeps the addition from
  // overflowing.
  if (NumberAfter(prefix_, name, &number) && number + 1 == counter_) --counter_;
}

void GeoPrefixLabelGenerator::SaveFields(DataStream& stream, int32_t tag) const {
  stream.WriteInt32(tag);
  // The number generator's prefix is set empty by its constructor, so its stored form leaves the
  // prefix out and its Load reads the counter alone.
  if (tag == kTagPrefix) prefix_.Save(stream);
  stream.WriteInt32(counter_);
}

void GeoPrefixLabelGenerator::Save(DataStream& stream) const { SaveFields(stream, kTagPrefix); }

void GeoPrefixLabelGenerator::Load(DataStream& stream) {
  prefix_.Load(stream);
  counter_ = stream.ReadInt32();
}

void GeoNumberLabelGenerator::GiveBack(const MbString& name) {
  GeoPrefixLabelGenerator::GiveBack(name);
  // With the counter at 1, giving back "0" would match and lower it to 0; this puts it back to 1,
  // the first number of this generator.
  if (counter_ <= 0) counter_ = 1;
}

void GeoNumberLabelGenerator::Save(DataStream& stream) const { SaveFields(stream, kTagNumber); }

void GeoNumberLabelGenerator::Load(DataStream& stream) { counter_ = stream.ReadInt32(); }

// ---- letters

MbString GeoLetterLabelGenerator::Word(int32_t n) const {
  // Each step divides n by the letter count (at least 2): at most 31 letters.
  std::string out;
  int64_t rest = n < 0 ? 0 : n;
  // A base of 1 would never make rest smaller and the loop would not end.
  const int64_t b = count_ < 2 ? 2 : count_;
  std::string tail;
  for (;;) {
    if (rest < b) {
      // The cast through uint8_t keeps letters above 127 from turning negative before the offset
      // is added.
      tail.insert(tail.begin(), static_cast<char>(static_cast<uint8_t>(first_) + rest));
      break;
    }
    const int64_t q = rest / b;
    tail.insert(tail.begin(), static_cast<char>(static_cast<uint8_t>(first_) + rest % b));
    // The leading letter has no zero digit, so a quotient of 1 must stand for the first letter.
    // With 26 letters from A, index 26 gives remainder 0 (A) and quotient 1, passed on as 0 (A):
    // AA; index 52 gives A and quotient 2, passed on as 1 (B): BA.
    rest = q < b ? q - 1 : q;
  }
  out = tail;
  return MbString(out.c_str());
}

MbString GeoLetterLabelGenerator::Next() {
  MbString word = Word(index_);
  if (index_ < INT32_MAX) ++index_;
  return word;
}

void GeoLetterLabelGenerator::GiveBack(const MbString& name) {
  // The previous word is built again and compared, so no name has to be parsed back into an index;
  // index 0 has no previous word.
  if (index_ > 0 && Word(index_ - 1).Compare(name) == 0) --index_;
}

void GeoLetterLabelGenerator::Save(DataStream& stream) const {
  stream.WriteInt32(kTagLetters);
  stream.WriteInt32(index_);
  const uint8_t letter = static_cast<uint8_t>(first_);
  stream.WriteBytes(&letter, 1);
  stream.WriteInt32(count_);
}

void GeoLetterLabelGenerator::Load(DataStream& stream) {
  const int32_t index = stream.ReadInt32();
  uint8_t letter = 0;
  stream.ReadBytes(&letter, 1);
  const int32_t count = stream.ReadInt32();
  if (stream.Failed()) return;
  // Letters must be plain bytes above the terminating zero, and one letter
  // alone would make no words beyond itself.
  if (index < 0 || count < 2 || letter == 0 || letter + count > 256) {
    stream.SetErrorGeneral();
    return;
  }
  // The fields change only after all three values have passed, so a refused load leaves the
  // generator as it was. A first letter of 230 with 26 letters just passes, its last letter being
  // byte 255.
  index_ = index;
  first_ = static_cast<char>(letter);
  count_ = count;
}

// ---- the factory

std::unique_ptr<GeoLabelGenerator> GeoLabelGenerator::LoadGenerator(DataStream& stream, bool insideManager) {
  const int32_t tag = stream.ReadInt32();
  if (stream.Failed()) return nullptr;
  std::unique_ptr<GeoLabelGenerator> g;
  switch (tag) {
    case kTagPrefix:
      g.reset(new (std::nothrow) GeoPrefixLabelGenerator("", 0));
      break;
    case kTagLetters:
      g.reset(new (std::nothrow) GeoLetterLabelGenerator('A', 26, 0));
      break;
    case kTagManager: {
      if (insideManager) return nullptr;
      auto manager = std::unique_ptr<GeoLabelManager>(new (std::nothrow) GeoLabelManager());
      // The manager's load reads its own tag first.
      if (manager) manager->Load(stream);
      return manager;
    }
    case kTagNumber:
      g.reset(new (std::nothrow) GeoNumberLabelGenerator(1));
      break;
    default:
      return nullptr;
  }
  // The constructor arguments above are only starting values for this Load. The generator is
  // returned even when its Load fails, so callers must ask the stream, not the pointer, whether it
  // worked.
  if (g) g->Load(stream);
  return g;
}

// ---- the manager

GeoLabelManager::GeoLabelManager() {
  generators_[0].reset(new (std::nothrow) GeoPrefixLabelGenerator("v", 0));
  // The six letters are r to w, and index 6 continues with rr.
  generators_[1].reset(new (std::nothrow) GeoLetterLabelGenerator('r', 6, 0));
  generators_[2].reset(new (std::nothrow) GeoLetterLabelGenerator('A', 26, 0));
  generators_[3].reset(new (std::nothrow) GeoPrefixLabelGenerator("L", 0));
  generators_[4].reset(new (std::nothrow) GeoPrefixLabelGenerator("C", 0));
  generators_[5].reset(new (std::nothrow) GeoPrefixLabelGenerator("u", 0));
  generators_[6].reset(new (std::nothrow) GeoPrefixLabelGenerator("x", 0));
  generators_[7].reset(new (std::nothrow) GeoPrefixLabelGenerator("y", 0));
  generators_[8].reset(new (std::nothrow) GeoNumberLabelGenerator(1));
}

GeoLabelGenerator* GeoLabelManager::Generator(int32_t category) const {
  return category >= 0 && category < kCategories ? generators_[category].get() : nullptr;
}

MbString GeoLabelManager::NextLabel(int32_t category) {
  GeoLabelGenerator* g = Generator(category >= 1 && category <= 8 ? category : 0);
  return g ? g->Next() : MbString();
}

void GeoLabelManager::GiveBackLabel(int32_t category, const MbString& name) {
  // Categories 6 and 7 are left out, so a name such as x0 is offered to generator 0, whose prefix
  // v does not match, and the x and y counters never step back.
  const bool own = (category >= 1 && category <= 5) || category == 8;
  GeoLabelGenerator* g = Generator(own ? category : 0);
  if (g) g->GiveBack(name);
}

MbString GeoLabelManager::Next() { return NextLabel(0); }

void GeoLabelManager::GiveBack(const MbString& name) {
  // The category is not known here, so the name is offered to several generators. With the
  // constructor's prefixes and letters it can fit at most one of them.
  for (int32_t i : {0, 1, 2, 3, 4, 5, 8})
    if (generators_[i]) generators_[i]->GiveBack(name);
}

void GeoLabelManager::Reset() {
  for (int32_t i : {0, 1, 2, 3, 4, 5, 8})
    if (generators_[i]) generators_[i]->Reset();
}

void GeoLabelManager::Save(DataStream& stream) const {
  stream.WriteInt32(kTagManager);
  for (const auto& g : generators_) {
    // A missing generator is written as a tag that loads back as none.
    if (g) {
      g->Save(stream);
    } else {
      stream.WriteInt32(0);
    }
  }
}

void GeoLabelManager::Load(DataStream& stream) {
  if (stream.Failed()) return;
  stream.ReadInt32();
  // Clearing all slots first means that a stream failing halfway leaves the unread ones null
  // rather than holding generators from before the load.
  for (auto& g : generators_) g.reset();
  for (int32_t i = 0; i < 8; ++i) generators_[i] = LoadGenerator(stream, true);
  if (stream.CurrentVersion() < 3) {
    generators_[8].reset(new (std::nothrow) GeoNumberLabelGenerator(1));
  } else {
    generators_[8] = LoadGenerator(stream, true);
  }
}
