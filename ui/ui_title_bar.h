// UiTitleBar: the title of a decorated window with its system menu, close,
// minimise and maximise buttons; dragging the title moves the window.
#pragma once

#include <cstdint>

#include "ui/ui_controls.h"

class UiPopupMenu;

class UiTitleBar : public UiObject, public UiTextHolder {
 public:
  static constexpr uint16_t kCompact = 0x0080;     // 3 pixels lower, inverted, no menu or size buttons
  static constexpr uint16_t kSystemMenu = 0x0200;
  static constexpr uint16_t kSizeButtons = 0x0400;
  static constexpr uint16_t kCloseButton = 0x0800;

  UiTitleBar(const char* text, uint16_t style);
  ~UiTitleBar() override;

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  // Takes the parent's top edge (inset by its frame) and lays the buttons out.
  void FitToParent();
  void RemoveCloseButton();
  int TitleHeight() const { return height_; }
  UiPopupMenu* SystemMenu() const { return menu_; }
  UiObject* CloseButton() const { return close_; }

 private:
  void LayoutButtons();

  UiIconButton* menuButton_ = nullptr;
  UiIconButton* close_ = nullptr;
  UiIconButton* minimise_ = nullptr;
  UiIconButton* maximise_ = nullptr;
  UiPopupMenu* menu_ = nullptr;
  int height_ = 0;
};

// The button pictures: 0 system menu, 1 close, 2 minimise, 3 maximise.
const UiBitmap* UiTitleButtonImage(int which);
