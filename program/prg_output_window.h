// PrgOutputWindow: the program output window (number 215), an application
// window in a pane of the frame that keeps the lines a program prints and the
// texts it places, saves them into "PrgWinWk" of "@APLWORK" when it goes and
// takes them back when it comes, so a program's output outlives the window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/app_window.h"

class PrgOutputWindow : public AppWindow {
 public:
  static constexpr uint8_t kNumber = 215;
  static constexpr uint16_t kToolButtonId = 1904;
  static constexpr uint16_t kClearCommand = 2600;
  static constexpr uint8_t kLineItem = 17;
  static constexpr uint8_t kLocatedItem = 81;  // 'Q'
  static constexpr int kLineStep = 10;
  static constexpr int kArea = 300;  // the text area's width and height
  static constexpr int kEmptyLineY = -9;

  // Restores the items kept in "PrgWinWk" (when it is there).
  PrgOutputWindow(const UiRect& rect, AppFrame* frame);
  // Saves the items into "PrgWinWk" first.
  ~PrgOutputWindow() override;

  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  ToolBar* CreateToolBar() override;

  // A new printed line below the last one, scrolling the lines up by one
  // step when it would pass the text area; the window scrolls to show it.
  void PrintLine(const char* text);
  // A located text at (column, row) of the text area, replacing a located
  // text at exactly that place.
  void Locate(int column, int row, const char* text);
  // Removes every printed line and located text.
  void Clear();
  // Writes "PrgWinWk" afresh (a failed write deletes it); the store's code.
  int Save();

  int LineY() const { return lineY_; }
  // The items' texts in list order: printed lines, or located texts.
  std::vector<std::string> Texts(uint8_t itemType) const;
  // The offset of an item from the window's left edge and the text area's top.
  void ItemOffset(const UiObject* item, int* x, int* y) const;

 private:
  void Restore();
  UiObject* AddItem(uint8_t itemType, int x, int y, int width, const char* text, uint16_t style, bool toEnd);
  void ShowArea(int top, int bottom);
  void Redraw();

  int lineY_ = kEmptyLineY;
  int scrollY_ = 0;  // how far the text area is scrolled up
};

// The output window to write to: the active pane's when it shows one, else
// the other pane's (made active), else a new one in the other pane's place
// with the focus. Null without a frame.
PrgOutputWindow* PrgFindOutputWindow();
// Invalidates the frame's application area and redraws it.
void PrgRedrawFrame();
