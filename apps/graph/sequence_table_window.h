// TableWindowAlt: the sequence table (window 205 in mode 3003) on "SqResult": the function
// table's grid, cursor, cells and clearing with the sequences' items, headers, formulas,
// menus and build.
#pragma once

#include <cstdint>

#include "apps/graph/table_window.h"

class TableWindowAlt : public TableWindow {
 public:
  TableWindowAlt(const UiRect& rect, AppFrame* frame);

  int LoadItems() override;
  int ItemOfColumn(int column) const override;
  int FirstColumnOfItem(int item) const override;
  void ShowColumnFormula(int column) override;
  void ColumnHeader(int column, char* out) const override;
  int ColumnsPerItem() const override;
  int16_t Message(UiMessage& message) override;
  void FillToolBar(ToolBar* bar) override;
  const UiMenuLongItem* MenuItems() const override;

  // Loads the items and builds "SqResult"; shows a failure. 0 on success.
  int Build();

  int32_t tableKind = 0;  // 0 to 4, a copy of "Sequence" element 4
};
