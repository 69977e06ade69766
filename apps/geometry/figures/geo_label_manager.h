// The names that new figures of a document show: nine generators, one per
// label category (points get capital letters, lines small letters, other
// figures a prefix with a running number), saved and loaded with the
// document. A name given back is reused only when it was the generator's
// most recent one.
#pragma once

#include <cstdint>
#include <memory>

#include "ui/mb_string.h"

class DataStream;

class GeoLabelGenerator {
 public:
  GeoLabelGenerator() = default;
  GeoLabelGenerator(const GeoLabelGenerator&) = delete;
  GeoLabelGenerator& operator=(const GeoLabelGenerator&) = delete;
  virtual ~GeoLabelGenerator() = default;

  virtual MbString Next() = 0;
  virtual void GiveBack(const MbString& /*name*/) {}
  virtual void Reset() {}
  // The tag, then the generator's fields.
  virtual void Save(DataStream& /*stream*/) const {}
  // The fields after the tag.
  virtual void Load(DataStream& /*stream*/) {}

  // Reads a tag and the generator it names: 1 prefix, 2 letters, 3 a
  // manager, 4 a number. Any other tag, and a manager inside a manager
  // (which would recurse for as long as the stream repeats the tag), give
  // null with nothing more read.
  static std::unique_ptr<GeoLabelGenerator> LoadGenerator(DataStream& stream, bool insideManager);
};

// prefix + counter in decimal: L0, L1, ...
class GeoPrefixLabelGenerator : public GeoLabelGenerator {
 public:
  GeoPrefixLabelGenerator(const char* prefix, int32_t counter) : prefix_(prefix), counter_(counter) {}
  MbString Next() override;
  // Takes back prefix + (counter - 1) only.
  void GiveBack(const MbString& name) override;
  void Reset() override { counter_ = 0; }
  void Save(DataStream& stream) const override;
  void Load(DataStream& stream) override;
  int32_t Counter() const { return counter_; }

 protected:
  static constexpr int32_t kTag = 1;
  void SaveFields(DataStream& stream, int32_t tag) const;

  MbString prefix_;
  int32_t counter_;
};

// The counter alone: 1, 2, ...
class GeoNumberLabelGenerator : public GeoPrefixLabelGenerator {
 public:
  explicit GeoNumberLabelGenerator(int32_t counter) : GeoPrefixLabelGenerator("", counter) {}
  void GiveBack(const MbString& name) override;
  void Reset() override { counter_ = 1; }
  void Save(DataStream& stream) const override;
  void Load(DataStream& stream) override;
};

// Words over count letters from first: A .. Z, AA, AB, ...
class GeoLetterLabelGenerator : public GeoLabelGenerator {
 public:
  GeoLetterLabelGenerator(char first, int32_t count, int32_t index) : first_(first), count_(count), index_(index) {}
  MbString Next() override;
  // Takes back the word of index - 1 only.
  void GiveBack(const MbString& name) override;
  void Reset() override { index_ = 0; }
  void Save(DataStream& stream) const override;
  // Refuses (the stream fails) a letter count below 2 or letters past the
  // byte range, and a negative index.
  void Load(DataStream& stream) override;
  // The word of index n.
  MbString Word(int32_t n) const;
  int32_t Index() const { return index_; }

 private:
  char first_;
  int32_t count_;
  int32_t index_;
};

class GeoLabelManager : public GeoLabelGenerator {
 public:
  static constexpr int kCategories = 9;

  // The nine generators: 0 "v" numbered from 0, 1 six letters from r, 2
  // the capitals, 3 "L", 4 "C", 5 "u", 6 "x", 7 "y" numbered from 0, 8
  // numbers from 1.
  GeoLabelManager();

  // A category outside 1 to 8 uses generator 0. A missing generator (lost
  // to a stream that named none) answers the empty name.
  MbString NextLabel(int32_t category);
  // Categories 1 to 5 and 8 to their generator, any other to generator 0.
  void GiveBackLabel(int32_t category, const MbString& name);

  MbString Next() override;
  // Offered to generators 0 to 5 and 8.
  void GiveBack(const MbString& name) override;
  // Generators 0 to 5 and 8; 6 and 7 count on.
  void Reset() override;
  void Save(DataStream& stream) const override;
  // Reads the manager's own tag, then the generators; a stream of a
  // version below 3 holds eight and category 8 starts afresh at 1. A stream
  // already failed changes nothing.
  void Load(DataStream& stream) override;

  GeoLabelGenerator* Generator(int32_t category) const;

 private:
  std::unique_ptr<GeoLabelGenerator> generators_[kCategories];
};
