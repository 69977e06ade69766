// The order in which the windows show their menus: each window opened as a user opens it, its
// bar's titles read left to right and a few of its menus top to bottom, where they are drawn,
// against the order the window's menus are meant to show (the last stored record first). The
// windows here are those whose tables once stood in stored order and so showed every list
// upside down.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "apps/driver/driver_test.h"

namespace { inline namespace TLX_UNITY_ID {

struct MenuShown {
  const char* path;
  std::vector<std::string> entries;  // top to bottom; "-" a separator
};

struct OrderCase {
  const char* name;
  const char* open;                 // the script that brings the window up
  std::vector<std::string> titles;  // the window's own titles, left to right
  std::vector<MenuShown> menus;
};

const std::vector<std::string> kGraphEdit = {"Cut", "Copy", "Paste", "Select All", "-", "Clear All"};

const OrderCase kCases[] = {
    {"Graph", "open\t204\n", {"Edit", "Zoom", "Analysis", "♢"},
     {{"Edit", kGraphEdit},
      {"Zoom", {"Box", "Factor", "Zoom In", "Zoom Out", "Auto", "Original", "Square",
                "Round", "Integer", "Previous", "Quick Initialize", "Quick Trig", "Quick log(x)", "Quick e^x",
                "Quick x^2", "Quick -x^2", "Quick Standard"}},
      {"Analysis", {"Trace", "Sketch", "G-Solve", "Modify"}},
      {"Analysis>G-Solve", {"Root", "Max", "Min", "fMax", "fMin", "y-Intercept", "Intersect", "y-Cal", "x-Cal",
                            "∫dx", "Inflection", "Distance", "π∫f(x)²dx"}},
      {"♢", {"Store Picture", "Recall Picture", "-", "Dynamic Graph", "Draw Shade", "Built-In", "Inequality Plot", "-",
             "ReDraw"}},
      {"♢>Inequality Plot", {" and ", " or "}}}},
    {"SequenceGraph", "open\t3000\n", {"Edit", "Zoom", "Analysis", "♢"},
     {{"Edit", kGraphEdit},
      {"Analysis", {"Trace", "Sketch"}},
      {"Analysis>Sketch", {"Cls", "Plot", "Line", "Text", "Circle", "Vertical", "Horizontal"}},
      {"♢", {"Store Picture", "Recall Picture", "-", "ReDraw"}}}},
    {"StatisticsGraph", "open\t3002\n", {"Zoom", "Analysis", "Calc", "♢"},
     {{"Analysis", {"Trace", "Sketch", "Modify"}},
      {"Calc", {"One-Variable", "Two-Variable", "-", "Linear Reg", "MedMed Line", "Quadratic Reg", "Cubic Reg",
                "Quartic Reg", "Logarithmic Reg", "Exponential Reg", "abExponential Reg", "Power Reg",
                "Sinusoidal Reg", "Logistic Reg", "-", "DispStat"}},
      {"♢", {"Store Picture", "Recall Picture", "-", "Graph Function", "-", "ReDraw", "-", "Clear All"}}}},
    {"ConicsGraph", "open\t3001\n", {"Edit", "Zoom", "Analysis", "♢"},
     {{"Analysis", {"Trace", "Sketch", "G-Solve"}},
      {"Analysis>G-Solve", {"Focus", "Vertex", "Directrix", "Symmetry", "Latus Rectum Length", "Center", "Radius",
                            "Asymptotes", "Eccentricity", "x-Intercept", "y-Intercept", "x-Cal", "y-Cal"}},
      {"♢", {"Store Picture", "Recall Picture", "-", "ReDraw"}}}},
    {"Table", "open\t205\n", {"Edit", "T-Fact", "Graph", "♢"},
     {{"Edit", kGraphEdit},
      {"T-Fact", {"Delete", "Insert", "Add"}},
      {"Graph", {"G-Connect", "G-Plot"}},
      {"♢", {"Table to List", "ReTable", "Delete Table", "Link"}}}},
    {"SequenceTable", "open\t3003\n", {"Edit", "Graph", "♢"},
     {{"Edit", kGraphEdit}, {"♢", {"Table to List", "ReTable", "Delete Table", "Link"}}}},
    {"SummaryTable", "open\t218\n", {"Edit", "Graph", "♢"},
     {{"Graph", {"G-Connect", "G-Plot"}}, {"♢", {"ReTable", "Delete Table", "Link"}}}},
    {"ConicsEditor", "open\t211\n", {"Edit", "Form", "Fit"}, {{"Edit", kGraphEdit}}},
    {"DiffEqEditor", "open\t235\n", {"Edit", "Type"},
     {{"Type", {"1st (Slope Field)", "2nd (Phase Plane)", "Nth (No Field)"}}}},
    {"DiffEqGraph", "open\t239\n", {"Edit", "Zoom", "Analysis"},
     {{"Edit", {"Arrows", "Unit Vectors", "-", "Editor", "Clear All", "-", "ReDraw"}},
      {"Edit>Editor", {"DiffEqGraph Editor", "IC Editor", "Graph Editor"}},
      {"Zoom", {"Box", "Zoom In", "Zoom Out", "Original", "Square", "Previous", "Quick Initialize"}},
      {"Analysis", {"Pan", "Select", "Trace", "Modify"}}}},
    {"Spreadsheet", "open\t228\n", {"File", "Edit", "Graph", "Calc"},
     {{"File", {"New", "Open", "Save", "-", "Import", "Export", "-", "Recalculate"}},
      {"Edit", {"Undo/Redo", "-", "Options", "AutoFit Selection", "Column Width", "Number Format", "-", "Cell Viewer",
                "Goto Cell", "Select Range", "Fill Range", "Fill Sequence", "-", "Insert", "Delete", "-", "Cut",
                "Copy", "Paste", "Select All", "-", "Sort", "Search", "Search Again", "-", "Clear All"}},
      {"Graph>Line", {"Clustered", "Stacked", "100% Stacked"}},
      {"Calc>Regressions", {"Linear Reg", "MedMed Line", "Quadratic Reg", "Cubic Reg", "Quartic Reg",
                            "Logarithmic Reg", "Exponential Reg", "abExponential Reg", "Power Reg", "Sinusoidal Reg",
                            "Logistic Reg"}}}},
    {"Financial", "open\t236\n", {"Calculations", "Edit"},
     {{"Edit", {"Cut", "Copy", "Paste", "Delete", "Delete Page", "-", "Clear Page", "Clear All"}}}},
};

// The texts of entries ordered by where they are drawn: by column on the bar, by row in a menu.
std::vector<std::string> Shown(std::vector<AppDriver::MenuEntry> entries, bool bar) {
  std::stable_sort(entries.begin(), entries.end(), [bar](const AppDriver::MenuEntry& a, const AppDriver::MenuEntry& b) {
    return bar ? a.left < b.left : a.top < b.top;
  });
  std::vector<std::string> out;
  for (const AppDriver::MenuEntry& e : entries) out.push_back(e.separator ? "-" : e.text);
  return out;
}

class MenuOrderTest : public AppDriverTestOn<::testing::TestWithParam<OrderCase>> {};

TEST_P(MenuOrderTest, TitlesAndEntriesStandInScreenOrder) {
  const OrderCase& c = GetParam();
  ASSERT_TRUE(Script(c.open));
  std::vector<AppDriver::MenuEntry> entries;
  std::string failure;
  ASSERT_TRUE(driver.MenuEntries("", &entries, &failure)) << failure;
  // The window's titles come first; the frame's menu and the closing item follow them.
  std::vector<std::string> titles = Shown(entries, true);
  ASSERT_GE(titles.size(), c.titles.size());
  titles.resize(c.titles.size());
  EXPECT_EQ(titles, c.titles);
  for (const MenuShown& menu : c.menus) {
    ASSERT_TRUE(driver.MenuEntries(menu.path, &entries, &failure)) << menu.path << ": " << failure;
    EXPECT_EQ(Shown(entries, false), menu.entries) << menu.path;
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, MenuOrderTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

}}  // namespace
