// A spreadsheet double behind the statistics application's sheet interface: a grid of numbers
// and texts with a selection, in a plain window of number 228 that the hook finds, with what
// the interface promises (ranges by text, narrowing to data, copies of one column into
// "cells%02u", matrix texts, and a paste where a list text in braces fills cells downwards).
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "apps/stat/app/stat_sheet_host.h"
#include "numtext/number_text.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "ui/app_window.h"

// Keeps cell texts in a sparse map and answers the sheet interface from it, so a test can see what
// the wizard reads and writes. Set and Select prepare the grid; ParseRange, NarrowToData,
// CopyColumnToList and RangeToMatrixText hand it out. Writing takes two calls in order: MoveCursor
// picks the cell, then PasteText logs the text and stores it in the same cells that Get reads.
// Parsed ranges stay within rows 1 to 999 and columns 1 to 64.
class SheetDouble : public AppWindow, public StatSheetHost {
 public:
  explicit SheetDouble(const UiRect& rect, AppFrame* frame) : AppWindow(rect, nullptr, nullptr, frame) { type = 228; }

  // --- the test's grid (row 1.., column 1..)
  void Set(int row, int column, const std::string& text) { cells_[{row, column}] = text; }
  // A cell never set and a cell set to "" read the same, and looking does not create an entry.
  std::string Get(int row, int column) const {
    auto it = cells_.find({row, column});
    return it == cells_.end() ? "" : it->second;
  }
  void Select(int r1, int c1, int r2, int c2) {
    selection_ = {static_cast<int16_t>(r1), static_cast<int16_t>(c1), static_cast<int16_t>(r2),
                  static_cast<int16_t>(c2)};
  }
  const std::vector<std::pair<std::string, std::string>>& Pastes() const { return pastes_; }
  int cellEntry = 0;
  int toolSignals = 0;

  // --- StatSheetHost
  std::string SheetFolder() const override { return "main"; }
  std::string SheetName() const override { return "sheet"; }
  int LinkFlag() const override { return link_; }
  void SetLinkFlag(int on) override { link_ = on; }
  void SetCellEntryLayout(bool on) override { cellEntry = on ? 1 : 0; }
  void PostToolSignal() override { ++toolSignals; }
  SprdRange Selection() const override { return selection_; }
  void MoveCursor(int row, int column) override {
    cursorRow_ = row;
    cursorColumn_ = column;
  }
  // The cursor stays where it was after a paste, so a second paste without MoveCursor writes over
  // the first. A null text counts as empty.
  bool PasteText(const char* text) override {
    const std::string t = text ? text : "";
    pastes_.emplace_back(CellName(cursorRow_, cursorColumn_), t);
    if (t.size() >= 2 && t.front() == '{' && t.back() == '}') {
      int row = cursorRow_;
      std::string item;
      bool quoted = false;
      // The bounds leave out both braces. With the cursor on D1, {1,"a,b",3} puts 1 in D1, a,b in
      // D2 and 3 in D3, since a comma inside quotes does not split.
      for (size_t i = 1; i + 1 <= t.size() - 1; ++i) {
        const char c = t[i];
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) {
          Set(row++, cursorColumn_, Unquote(item));
          item.clear();
        } else {
          item += c;
        }
      }
      // The last item has no comma behind it and is stored here. "{}" writes nothing, while "{1,}"
      // still stores an empty text in the second row.
      if (!item.empty() || t != "{}") Set(row, cursorColumn_, Unquote(item));
    } else {
      Set(cursorRow_, cursorColumn_, t);
    }
    return true;
  }
  // "B2:C6" gives rows 2 to 6 and columns 2 to 3; "B2" gives the same cell for both corners. The
  // corners keep their written order, and the range is untouched on failure.
  bool ParseRange(const char* text, SprdRange* range) const override {
    int r1, c1, r2, c2;
    const std::string t = text ? text : "";
    const size_t colon = t.find(':');
    if (!Cell(t.substr(0, colon), &r1, &c1)) return false;
    if (colon == std::string::npos) {
      r2 = r1;
      c2 = c1;
    } else if (!Cell(t.substr(colon + 1), &r2, &c2)) {
      return false;
    }
    *range = {static_cast<int16_t>(r1), static_cast<int16_t>(c1), static_cast<int16_t>(r2), static_cast<int16_t>(c2)};
    return true;
  }
  bool NarrowToData(SprdRange* range) const override {
    // The minimums start one past the limits and the maximums at 0, so the first match replaces
    // them all, and r2 still 0 means no data.
    int r1 = 1000, c1 = 65, r2 = 0, c2 = 0;
    // A row1 of 0 stands for whole columns and a column1 of 0 for whole rows. Rows 0 to 0 in
    // column 1, with data in A2 to A6, narrow to A2:A6.
    const int rowLow = range->row1 ? range->row1 : 1, rowHigh = range->row1 ? range->row2 : 999;
    const int colLow = range->column1 ? range->column1 : 1, colHigh = range->column1 ? range->column2 : 64;
    for (const auto& [at, text] : cells_) {
      if (text.empty() || at.first < rowLow || at.first > rowHigh || at.second < colLow || at.second > colHigh) continue;
      r1 = std::min(r1, at.first);
      r2 = std::max(r2, at.first);
      c1 = std::min(c1, at.second);
      c2 = std::max(c2, at.second);
    }
    if (r2 == 0) return false;
    *range = {static_cast<int16_t>(r1), static_cast<int16_t>(c1), static_cast<int16_t>(r2), static_cast<int16_t>(c2)};
    return true;
  }
  std::string RangeText(const SprdRange& r) const override {
    const std::string first = CellName(r.row1, r.column1);
    return r.row1 == r.row2 && r.column1 == r.column2 ? first : first + ":" + CellName(r.row2, r.column2);
  }
  std::string CellText(int row, int column) const override { return Get(row, column); }
  // Returns the number of values copied, 0 for a text that does not parse or spans several
  // columns, and -1 for a blank above a value.
  int32_t CopyColumnToList(const char* rangeText, int n, const char* folder) override {
    SprdRange r{};
    if (!ParseRange(rangeText, &r) || r.column1 != r.column2) return 0;
    std::vector<DecimalNumber> values;
    bool gap = false;
    for (int row = r.row1; row <= r.row2; ++row) {
      const std::string t = Get(row, r.column1);
      if (t.empty()) {
        gap = true;
        continue;
      }
      // Blanks at the end are tolerated: 2, 3, blank gives two values, but 2, blank, 4 stops here,
      // before the old list is deleted.
      if (gap) return -1;
      DecimalNumber x{};
      BcdFromText(t.c_str(), &x);
      values.push_back(x);
    }
    char name[16];
    std::snprintf(name, sizeof name, "cells%02u", static_cast<unsigned>(n));
    McsDeleteVariable(folder, name);
    McsCreateList(folder, name, 12, static_cast<uint32_t>(values.size()), 1);
    for (uint32_t k = 0; k < values.size(); ++k) McsSetListElement(folder, name, 12, k, 1, &values[k]);
    return static_cast<int32_t>(values.size());
  }
  // A1:B2 holding 1, 2 over 3, 4 becomes "[[1,2],[3,4]]". A blank cell leaves its place empty
  // between the commas.
  std::string RangeToMatrixText(const char* rangeText) override {
    SprdRange r{};
    if (!ParseRange(rangeText, &r)) return "";
    std::string out = "[";
    for (int row = r.row1; row <= r.row2; ++row) {
      out += row > r.row1 ? ",[" : "[";
      for (int c = r.column1; c <= r.column2; ++c) out += (c > r.column1 ? "," : "") + Get(row, c);
      out += "]";
    }
    return out + "]";
  }

  // The letters have no zero digit, hence the shifts by one: column 26 is Z, 27 is AA and 64 is
  // BL.
  static std::string CellName(int row, int column) {
    std::string name;
    if (column > 26) name += static_cast<char>('A' + (column - 1) / 26 - 1);
    name += static_cast<char>('A' + (column - 1) % 26);
    return name + std::to_string(row);
  }

 private:
  static std::string Unquote(const std::string& s) {
    return s.size() >= 2 && s.front() == '"' && s.back() == '"' ? s.substr(1, s.size() - 2) : s;
  }
  // Wants one or two capital letters and then digits, so "Z", "b2" and "AAA1" all fail. "BL"
  // counts as 2 * 26 + 12 = 64, the last column. The outputs are set on success alone.
  static bool Cell(const std::string& t, int* row, int* column) {
    size_t i = 0;
    int c = 0;
    while (i < t.size() && t[i] >= 'A' && t[i] <= 'Z') c = c * 26 + (t[i++] - 'A' + 1);
    if (c < 1 || c > 64 || i == t.size() || i > 2) return false;
    int r = 0;
    for (; i < t.size(); ++i) {
      if (t[i] < '0' || t[i] > '9') return false;
      r = r * 10 + (t[i] - '0');
    }
    if (r < 1 || r > 999) return false;
    *row = r;
    *column = c;
    return true;
  }

  std::map<std::pair<int, int>, std::string> cells_;
  SprdRange selection_{};
  int link_ = 1;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  // Target cell and raw text of every paste, in order, before any splitting into items.
  std::vector<std::pair<std::string, std::string>> pastes_;
};
