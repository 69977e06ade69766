// What the tests of the whole window share: the link set up for simulated handhelds inside the
// window's event loop, variables put into a simulated handheld, the items as the views show
// them, and the window made the active one.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "app/exchange/main_frame.h"
#include "app/model/exchange_item.h"
#include "app/startup/startup.h"
#include "link/link_hooks.h"
#include "link/link_timeouts.h"
#include "link/sim_handheld.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"
#include "storage/store_lock.h"

// The example virtual handheld file that the program ships (resources/examples).
inline const std::string& ExampleImageFile() {
  static const std::string path =
      (std::filesystem::path(TLX_TEST_DATA).parent_path() / "../../../resources/examples/example.vtb")
          .lexically_normal()
          .string();
  return path;
}

// The link's waits dispatch the window's events.
inline bool PumpWindowEvents() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return true;
}

// Scaled time-outs without keep-alive traffic, the window's pump, the handheld software.
inline void SetUpLinkForWindow() {
  LinkResetGlobals();
  LinkTimeouts timeouts = LinkTimeouts{}.Scaled(10);
  timeouts.portOpenPause = 1;
  timeouts.keepAlive = 100000;
  LinkCurrentTimeouts() = timeouts;
  LinkSetPumpHook(&PumpWindowEvents);
  InstallHandheldSoftware();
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

// Shows the frame and makes it the active window: the commands act on the view that has the
// focus. False when the window system never showed or activated it.
inline bool ShowActive(CMainFrame& frame) {
  frame.show();
  if (!QTest::qWaitForWindowExposed(&frame)) return false;
  frame.activateWindow();
  return QTest::qWaitForWindowActive(&frame);
}

// Gives widget the focus inside the frame, which a modal dialog may have made inactive.
inline bool FocusIn(CMainFrame& frame, QWidget* widget) {
  frame.activateWindow();
  if (!QTest::qWaitForWindowActive(&frame)) return false;
  widget->setFocus();
  QCoreApplication::processEvents();
  return true;
}
