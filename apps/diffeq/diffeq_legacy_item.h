// The equation items of the version-3 record of the differential-equation
// graph: two expression pairs, two further expressions and a kind, read only
// to turn them into the equations of today's sets.
#pragma once

#include <cstdint>
#include <memory>

#include "apps/diffeq/diffeq_list.h"
#include "cas/core/expr_handle.h"

class DiffEqLegacyItem : public DiffEqItem {
 public:
  DiffEqLegacyItem() : first(ExprHandle()), second(ExprHandle()) {}

  // Four stored expressions, then (from stream version 2) a 16-bit kind;
  // before that the kind is 1 when the second pair is empty, else 2.
  void Load(DataStream& stream) override;
  void Save(DataStream& stream) const override;

  ExprPair first;
  ExprPair second;
  ExprHandle third;
  ExprHandle fourth;
  int16_t kind = 1;
};

class DiffEqLegacyList : public DiffEqList {
 public:
  std::unique_ptr<DiffEqItem> CreateItem() const override { return std::make_unique<DiffEqLegacyItem>(); }
  const DiffEqLegacyItem* Item(int32_t i) const { return static_cast<const DiffEqLegacyItem*>(GetItem(i)); }
};
