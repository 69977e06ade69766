// Helpers of the window tests that run against simulated handhelds: the link's pump, variables
// put into a simulated handheld, and the children an item shows.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <string>
#include <vector>

#include "app/model/exchange_item.h"
#include "link/sim_handheld.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"
#include "storage/store_lock.h"

// The link's pump: the window's events go on while the link waits.
inline bool PumpEvents() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return true;
}

// A variable of n bytes in folder "main" of a simulated handheld's memory.
inline void PutVariable(SimulatedHandheld& handheld, const char* name, size_t n) {
  std::vector<uint8_t> data(n);
  for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(i * 7);
  McsStoreLock lock;
  McsImageSelection selection(handheld.OwnMemory().Image().Memory());
  McsCreateFolder("main");
  ASSERT_EQ(McsWriteVariable("main", name, 4, static_cast<uint32_t>(n), data.data()), kMcsOk);
}

// The children of an item other than its placeholder.
inline std::vector<ItemHandle> Shown(const ItemHandle& item) {
  std::vector<ItemHandle> out;
  for (const ItemHandle& child : item->Children())
    if (child != item->Placeholder()) out.push_back(child);
  return out;
}

inline ItemHandle ChildNamed(const ItemHandle& item, const std::string& name) {
  for (const ItemHandle& child : Shown(item))
    if (child->GetName() == name || child->GetDisplayName() == name) return child;
  return {};
}
