// The list editor's tests: a frame from the applications' test driver with the editor opened
// through the window opener, and readers of the lists, "LISTSYS" and "LISTCAL".
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/driver/driver_test.h"
#include "apps/stat/app/editor/stat_editor_pane.h"
#include "apps/stat/app/editor/stat_editor_window.h"
#include "apps/stat/app/editor/stat_list_grid.h"
#include "apps/stat/app/stat_cell_value.h"
#include "apps/stat/app/stat_list_sys.h"
#include "apps/stat/app/stat_lists.h"
#include "numtext/decimal.h"
#include "storage/mcs_variable.h"
#include "ui/app_frame.h"
#include "ui/ui_controls.h"

// Gives the tests the open editor and a way to its lists past the user interface. Editor() looks
// window 212 up in the frame on each call, so it and the two accessors built on it are null until
// a script has opened the window. The list helpers go straight to main memory: a test seeds lists
// before opening the editor, runs a script, then compares values or raw bytes with what it
// expects.
class StatEditorTest : public AppDriverTest {
 protected:
  StatEditorWindow* Editor() const {
    return driver.Frame() ? dynamic_cast<StatEditorWindow*>(driver.Frame()->FindWindowByNumber(212)) : nullptr;
  }
  StatListGrid* Grid() const { return Editor() ? Editor()->Grid() : nullptr; }
  StatEditorPane* Pane() const { return Editor() ? Editor()->Pane() : nullptr; }

  // The values of a list of "system" as numbers printed with 15 digits ("?" for another kind).
  static std::vector<std::string> List(const char* folder, const char* name) {
    std::vector<std::string> out;
    const int n = StaListLength(folder, name);
    // Elements count from 1. An unreadable one still adds its "?", so the result stays as long as
    // the list and positions match.
    for (int m = 1; m <= n; ++m) {
      StatCellValue cell;
      if (!StaListReadCell(folder, name, m, &cell)) {
        out.push_back("?");
        continue;
      }
      const char* text = cell.EditText();
      out.push_back(text ? text : "?");
    }
    return out;
  }
  static std::vector<std::string> SystemList(int n) { return List("system", StatSystemListName(n)); }
  // A failed ASSERT leaves just this helper; the calling test runs on with the list half written.
  static void WriteList(const char* folder, const char* name, const std::vector<int>& values) {
    ASSERT_EQ(StaListCreateEmpty(folder, name), 0);
    for (size_t i = 0; i < values.size(); ++i)
      ASSERT_TRUE(StaListWriteReal(folder, name, static_cast<int>(i + 1), DecimalNumber(values[i])));
  }
  static std::string Bytes(const char* folder, const char* name) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    uint8_t type = 0;
    // "absent" cannot be mistaken for content, since a variable that is found ends in a slash and
    // its type, such as "/10" for a list.
    if (McsFindVariable(folder, name, &type, nullptr, &data, &size) != kMcsOk) return "absent";
    return std::string(reinterpret_cast<const char*>(data), size) + "/" + std::to_string(type);
  }
  static std::string TextOf(const UiTextButton* b) { return b && b->Text() ? b->Text() : ""; }

};
