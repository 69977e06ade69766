/*
 * Builds the on-screen keyboard, a notebook of four key pages with three edit keys, and shows or
 * hides it through one global controller. The free functions reach that controller through
 * Keyboard(), which has the factory create it on first use. Showing adds the panel to the object
 * manager, and the panel counts as shown while it has a parent. The frame variant also shrinks the
 * application area before showing and restores it before hiding. Controller and panel may each be
 * destroyed first, so the links between them are cut before either deletes the other.
 */
#include "ui/soft_keyboard.h"

#include <new>

#include "storage/messages.h"
#include "ui/app_frame.h"
#include "ui/catalog_key_page.h"
#include "ui/key_button.h"
#include "ui/letter_key_page.h"
#include "ui/math_key_page.h"
#include "ui/object_manager.h"
#include "ui/ui_screen.h"

namespace {

SoftKeyboard* g_keyboard = nullptr;
SoftKeyboardFactory* g_factory = nullptr;

SoftKeyboardFactory* Factory() {
  static SoftKeyboardFactory defaultFactory;
  if (!g_factory) g_factory = &defaultFactory;
  return g_factory;
}

// A failed creation leaves g_keyboard null, so callers must test the result, and the next call
// tries again.
SoftKeyboard* Keyboard() {
  if (!g_keyboard) g_keyboard = Factory()->CreateKeyboard();
  return g_keyboard;
}

// The edit keys' pictures: one byte a row, leftmost pixel in the top bit.
struct EditImage {
  UiBitmap bitmap;
  EditImage(const uint8_t* rows, int width) { bitmap.Borrow(rows, width, 6); }
};

// The index follows the order of the edit key ids from kCutId on. The row tables are static, so
// they outlive the bitmaps that borrow them.
const UiBitmap* EditKeyImage(int i) {
  static const uint8_t kCut[6] = {0xC1, 0x66, 0x3C, 0x18, 0x3C, 0xE2};
  static const uint8_t kCopy[6] = {0x08, 0x1C, 0x3E, 0x08, 0x08, 0xF8};
  static const uint8_t kPaste[6] = {0xF8, 0x08, 0x08, 0x3E, 0x1C, 0x08};
  static const EditImage images[3] = {{kCut, 8}, {kCopy, 7}, {kPaste, 7}};
  return &images[i].bitmap;
}

void ApplyFrontRule(int n) {
  KeyboardNotebook* panel = SoftKeyboardPanel();
  if (!panel || n == 0) return;
  if (n > 0) {
    panel->AddStatus(kUiKeptInFront);
  } else {
    panel->RemoveStatus(kUiKeptInFront);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// KeyboardNotebook

KeyboardNotebook::KeyboardNotebook(const UiRect& rect) : UiNotebook(rect, 0x0401, 4, 7) {
  // The pages of the notebook: mathematics, letters, the catalogue, templates.
  static const int kTabs[4] = {334, 318, 319, 320};
  for (int page = 0; page < 4; ++page) {
    UiObject* client = nullptr;
    switch (page) {
      case 0:
        client = new MathKeyPage(clientRect);
        break;
      case 1:
        client = new LetterKeyPage(clientRect);
        break;
      case 2:
        client = new CatalogKeyPage(clientRect);
        break;
      default:
        client = new TemplateKeyPage(clientRect);
        break;
    }
    client->SetUserValue(1, true);
    SetPageClient(page, client);
    SetPageText(page, MsgGetText(kTabs[page]));
  }
  // The panel starts out kept in front; ApplyFrontRule can change that bit later.
  status = static_cast<uint16_t>((status & ~(kUiCanFocus | 0x0080 | 0x0200)) | kUiNonClient | kUiKeptInFront);
  static const int kOffsets[3] = {52, 34, 16};
  for (int i = 0; i < 3; ++i) {
    // Each key spans 17 columns with one free column between keys, and the last ends on the
    // panel's right edge. With right at 127 they cover 75..91, 93..109 and 111..127.
    const int l = realRect.right - kOffsets[i], t = realRect.top + 1;
    editKeys_[i] = new KeyButton(UiRect::Of(l, t, l + 16, t + 10), "", static_cast<uint16_t>(kCutId + i), 0xA000);
    editKeys_[i]->SetBitmap(EditKeyImage(i));
    UiObject::Add(editKeys_[i], false);
  }
}

// Destroying the panel also deletes the controller that g_keyboard holds.
KeyboardNotebook::~KeyboardNotebook() { SoftKeyboardOnPanelDestroyed(); }

// ---------------------------------------------------------------------------
// Controllers and the factory

SoftKeyboard::~SoftKeyboard() {
  KeyboardNotebook* panel = panel_;
  // Both pointers are cleared before the panel goes, because its destructor calls
  // SoftKeyboardOnPanelDestroyed, which would otherwise delete this controller a second time.
  panel_ = nullptr;
  if (g_keyboard == this) g_keyboard = nullptr;
  if (!panel) return;
  if (panel->parent) {
    if (ObjectManager* m = UiGetObjectManager()) m->Remove(panel, true);
  }
  // A panel that still has a parent, for instance because there is no object manager, is not
  // deleted here.
  if (!panel->parent) delete panel;
}

int SoftKeyboard::IsShown() const { return panel_ && panel_->parent ? 1 : 0; }

// Answers the state before the call: 1 when the keyboard was already shown, 0 when this call had
// to add the panel.
int SoftKeyboard::Show() {
  if (const int shown = IsShown()) return shown;
  if (panel_) {
    if (ObjectManager* m = UiGetObjectManager()) m->Add(panel_, true);
  }
  return 0;
}

void SoftKeyboard::Hide() {
  if (!panel_ || !panel_->parent) return;
  if (ObjectManager* m = UiGetObjectManager()) m->Remove(panel_, true);
}

void SoftKeyboard::Toggle() {
  if (IsShown()) {
    Hide();
  } else {
    Show();
  }
}

int FrameSoftKeyboard::Show() {
  AppFrame* frame = CurrentAppFrame();
  // Taken before the frame shrinks, so that showing the keyboard again in an already shrunk frame
  // causes no second repaint.
  const bool wasShrunk = frame && frame->IsKeyboardLayout();
  if (frame) frame->ShrinkForKeyboard();
  const int shown = SoftKeyboard::Show();
  // The window above gave up its lower rows (perhaps after drawing itself at its old size on
  // the way): the frame paints what now lies between it and the keyboard.
  if (frame && !wasShrunk && frame->IsKeyboardLayout()) frame->RedrawApplicationArea();
  return shown;
}

// The frame is restored even when the panel is not shown.
void FrameSoftKeyboard::Hide() {
  if (AppFrame* frame = CurrentAppFrame()) frame->RestoreFromKeyboard();
  SoftKeyboard::Hide();
}

// Without memory for the panel, the controller is still created and never counts as shown. If the
// controller fails instead, deleting the panel is harmless: its destructor finds g_keyboard still
// null and returns.
SoftKeyboard* SoftKeyboardFactory::CreateKeyboard() {
  auto* panel = new (std::nothrow) KeyboardNotebook(PanelRect());
  auto* keyboard = new (std::nothrow) FrameSoftKeyboard(panel);
  if (!keyboard) delete panel;
  return keyboard;
}

UiRect SoftKeyboardFactory::PanelRect() const {
  UiRect r = AppLowerPaneRect();
  r.Inflate(1);
  return r;
}

UiRect SoftKeyboardFactory::UpperRect() const {
  return AppUpperPaneRect();
}

// ---------------------------------------------------------------------------
// The free functions

KeyboardNotebook* SoftKeyboardPanel() {
  SoftKeyboard* k = Keyboard();
  return k ? k->Panel() : nullptr;
}

int SoftKeyboardIsShown() {
  SoftKeyboard* k = Keyboard();
  return k ? k->IsShown() : 0;
}

int SoftKeyboardShow() {
  SoftKeyboard* k = Keyboard();
  return k ? k->Show() : 0;
}

void SoftKeyboardHide() {
  if (SoftKeyboard* k = Keyboard()) k->Hide();
}

void SoftKeyboardToggleSlot() {
  if (SoftKeyboard* k = Keyboard()) k->Toggle();
}

void SoftKeyboardToggle() {
  if (SoftKeyboardIsShown()) {
    SoftKeyboardHide();
  } else {
    SoftKeyboardShow();
  }
}

void SoftKeyboardShowEx(int n) {
  // The front rule is applied even when the keyboard was already shown.
  SoftKeyboardShow();
  ApplyFrontRule(n);
}

void SoftKeyboardHideEx(int n) {
  SoftKeyboardHide();
  ApplyFrontRule(n);
}

void SoftKeyboardOnPanelDestroyed() {
  // Reads g_keyboard directly, since Keyboard() would create a new controller just as a panel is
  // going away. ForgetPanel comes before the delete so that the controller's destructor does not
  // touch the panel that is already being destroyed.
  SoftKeyboard* k = g_keyboard;
  if (!k) return;
  k->ForgetPanel();
  g_keyboard = nullptr;
  delete k;
}

UiRect SoftKeyboardFactoryRect1() { return Factory()->PanelRect(); }

UiRect SoftKeyboardFactoryRect2() { return Factory()->UpperRect(); }

// The destructor resets g_keyboard itself, so the next call that needs a keyboard builds a new
// one; without a keyboard nothing happens.
void SoftKeyboardDiscard() { delete g_keyboard; }
