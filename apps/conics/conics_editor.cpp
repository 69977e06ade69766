// The conics editor: "ConicsEq", the form templates and their dialog, the
// rewriting into a form, and the editor window with its store rules.
#include "apps/conics/conics_editor.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "apps/conics/conics_graph_window.h"
#include "apps/graph/app_open_window.h"
#include "apps/graph/app_status_bar.h"
#include "apps/graph/graph_conic.h"
#include "cas/applayer/text_math.h"
#include "cas/core/expr_handle.h"
#include "math2d/edit/math_edit_control.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/tool_bar.h"
#include "ui/tool_icons.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_menu.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"

// The position in this table is the choice the form dialog returns, and the number beside each
// text is the form number handed to conicsForm: choice 4, the circle, sends 7. The last entry lies
// beyond kConicFormChoices, so the dialog does not offer it and ConicsFitIntoForm refuses its
// index. A change of order must be repeated in kFormPictureTexts.
const ConicFormTemplate ConicFormTemplates[kConicFormChoices + 1] = {
    {"x=A*(y-K)^2+H", 2},
    {"x=A*y^2+B*y+C", 3},
    {"y=A*(x-H)^2+K", 4},
    {"y=A*x^2+B*x+C", 5},
    {"(x-H)^2+(y-K)^2=R^2", 7},
    {"A*x^2+A*y^2+B*x+C*y+D=0", 8},
    {"(x-H)^2/A^2+(y-K)^2/B^2=1", 9},
    {"(x-H)^2/A^2-(y-K)^2/B^2=1", 11},
    {"(y-K)^2/A^2-(x-H)^2/B^2=1", 12},
    {"A*x^2+B*x*y+C*y^2+D*x+E*y+F=0", 1},
    {"f(x,y)=g(x,y)", 0},
};

namespace {

constexpr char kSystem[] = "system";
constexpr char kConicsEq[] = "\xE4\x5C";
constexpr uint8_t kTextType = 5;
constexpr int kMemoryFull = 4;
constexpr int kCannotTransform = 72;
constexpr uint16_t kNotice = 3841;
constexpr uint16_t kExtentChanged = 3848;
constexpr uint16_t kEditorWindowCommand = 211;
// A signal type is the base plus the control's id times 16 plus a signal number, here 8.
// ConicsFormDialog::Message relies on this layout when it divides by 16 to get the id back.
constexpr uint16_t kCommitSignal = kUiMsgSignalBase + ConicsEditorWindow::kEditId * 16 + 8;
constexpr uint16_t kOkSignal = kUiMsgSignalBase + ConicsFormDialog::kOkId * 16 + 8;

constexpr uint16_t kItem = kUiMenuEnabled;
constexpr uint16_t kSeparator = kUiMenuGroupBreak | kUiMenuSeparator;

// The menus in screen order: the bar left to right, each menu top to bottom.
const UiMenuLongItem kFitMenu[] = {
    {nullptr, 854, ConicsEditorWindow::kFitForm, kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};
const UiMenuLongItem kFormMenu[] = {
    {nullptr, 853, ConicsEditorWindow::kInsertForm, kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};
const UiMenuLongItem kEditMenu[] = {
    {nullptr, 44, 1026, kItem, nullptr},
    {nullptr, 45, 1027, kItem, nullptr},
    {nullptr, 46, 1028, kItem, nullptr},
    {nullptr, 47, 1030, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {nullptr, 48, ConicsEditorWindow::kClearAll, kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};
const UiMenuLongItem kMenuBar[] = {
    {nullptr, 41, 0, kItem, kEditMenu},
    {nullptr, 130, 0, kItem, kFormMenu},
    {nullptr, 851, 0, kItem, kFitMenu},
    {nullptr, -1, 0, 0, nullptr},
};

// The ten forms as the picture shows them, in the table's order: powers raised and products
// side by side as the editor shows them, so that the longest form fits its row (written as the
// templates stand, "^2" and "*" spelled out, the five longest ran past the dialog's edge).
#define SQ "\xED\xF2"
// Row i here is drawn beside radio button i, whose index selects ConicFormTemplates[i]. A row out
// of step would show one form and insert another.
const char* const kFormPictureTexts[kConicFormChoices] = {
    "x=A(y-K)" SQ "+H",
    "x=Ay" SQ "+By+C",
    "y=A(x-H)" SQ "+K",
    "y=Ax" SQ "+Bx+C",
    "(x-H)" SQ "+(y-K)" SQ "=R" SQ,
    "Ax" SQ "+Ay" SQ "+Bx+Cy+D=0",
    "(x-H)" SQ "/A" SQ "+(y-K)" SQ "/B" SQ "=1",
    "(x-H)" SQ "/A" SQ "-(y-K)" SQ "/B" SQ "=1",
    "(y-K)" SQ "/A" SQ "-(x-H)" SQ "/B" SQ "=1",
    "Ax" SQ "+Bxy+Cy" SQ "+Dx+Ey+F=0",
};
#undef SQ

// The picture of the ten forms: each written in the second built-in font (the narrower) on a
// row of 16 pixels, in the table's order.
const UiBitmap* FormsPicture() {
  // Built on the first call and kept for the life of the program. The static pointer owns the
  // bitmap, so callers must not delete what they get.
  static std::unique_ptr<UiBitmap> picture;
  if (picture) return picture.get();
  // One bit per pixel: 136 pixels make 17 bytes a row, with no padding. The width has to stay a
  // multiple of 8 for this division to hold.
  constexpr int kWidth = 136, kRow = 16, kRowBytes = kWidth / 8;
  picture = std::make_unique<UiBitmap>();
  picture->bitsPerPixel = 1;
  picture->width = kWidth;
  picture->height = kRow * kConicFormChoices;
  picture->dataSize = static_cast<decltype(picture->dataSize)>(kRowBytes * kRow * kConicFormChoices);
  // The trailing parentheses clear the buffer. This is required because the loop below only sets
  // bits and never clears one.
  picture->data = new uint8_t[picture->dataSize]();
  for (int i = 0; i < kConicFormChoices; ++i) {
    int x = 0, at = 0, limit = -1;
    uint16_t code = 0;
    while (UiNextTextCode(kFormPictureTexts[i], &at, &limit, &code) && x < kWidth) {
      // The call takes the code by address and may change it, so width and column are read only
      // afterwards, from the range it returned.
      const UiFont* range = UiResolveGlyph(kUiFontF2, &code);
      const int width = range->GlyphWidth(code);
      const int column = range->GlyphColumn(code);
      for (int gy = 0; gy < range->height; ++gy)
        for (int gx = 0; gx < width && x + gx < kWidth; ++gx) {
          const int c = column + gx;
          // The strip holds all glyphs side by side, leftmost pixel in the highest bit. Strip
          // column 10 is therefore byte 1, mask 0x20.
          if (!(range->strip[gy * range->rowBytes + c / 8] & (0x80 >> (c % 8)))) continue;
          // Glyphs start 3 pixels below the top of their 16-pixel row, so a font taller than 13
          // would run into the next form, or past the buffer on the last one.
          const int y = i * kRow + 3 + gy;
          picture->data[y * kRowBytes + (x + gx) / 8] |= static_cast<uint8_t>(0x80 >> ((x + gx) % 8));
        }
      x += width;
    }
  }
  return picture.get();
}

// The text as the engine shows it in two dimensions, or a plain text of it.
NodeRef MathNodeOf(const MbString& text) {
  return CasEvaluateToMathNode(text, true, false, true, nullptr, nullptr);
}

}  // namespace

// ---- the variable and the forms -----------------------------------------------------------

int ConicsStoreEquation(const MbString& text) {
  // The old variable goes first, so an empty text simply leaves none behind. It also means that
  // after a failed write the earlier equation is no longer stored.
  McsDeleteVariable(kSystem, kConicsEq);
  const size_t length = text.ByteLength();
  if (length == 0) return 0;
  // Rounds up to a multiple of 4 with at least one zero byte at the end: length 3 gives 4, length
  // 4 gives 8, length 5 gives 8. SetInactive compares against the same formula, so the two must
  // change together.
  std::vector<uint8_t> data((length + 4) & ~size_t{3}, 0);
  std::memcpy(data.data(), text.Text(), length);
  const McsError e =
      McsWriteVariable(kSystem, kConicsEq, kTextType, static_cast<uint32_t>(data.size()), data.data());
  return e == kMcsOk ? 0 : kMemoryFull;
}

// Choice 0 on y=x^2 evaluates conicsForm(y=x^2,2) and takes element 7 of the returned list,
// counted from 0, as the rewritten equation. If that element is empty, the caller's text stays
// unchanged and the error number is returned.
int ConicsFitIntoForm(MbString* text, int choice) {
  if (!text || choice < 0 || choice >= kConicFormChoices) return kCannotTransform;
  const std::string command = std::string("conicsForm(") + (text->Text() ? text->Text() : "") + "," +
                              std::to_string(ConicFormTemplates[choice].formNumber) + ")";
  const ExprHandle result(MbString(command.c_str()), 1);
  const MbString list = result.ToText();
  const std::string element = ConicListElement(list.Text() ? list.Text() : "", 7);
  if (element.empty()) return kCannotTransform;
  *text = MbString(element.c_str());
  return 0;
}

// ---- the form dialog ---------------------------------------------------------------------

ConicsFormDialog::ConicsFormDialog(int* index)
    : Dialog(UiRect::Of(2, 0, 157, 205), MsgGetText(850), nullptr, 2, 0),
      index_(index) {
  const int left = clientRect.left, top = clientRect.top, bottom = clientRect.bottom;
  auto* ok = new UiPrompt(UiRect::Of(left + 30, bottom - 15, left + 69, bottom - 3), MsgGetText(93), kOkId, 0x8080);
  auto* cancel =
      new UiPrompt(UiRect::Of(left + 76, bottom - 15, left + 115, bottom - 3), MsgGetText(94), kCancelId, 0x8080);
  ok->RemoveStatus(kUiCanFocus);
  cancel->RemoveStatus(kUiCanFocus);
  Add(ok, false);
  Add(cancel, false);
  // Added from the last so that the child list holds them in the table's order.
  for (int i = kConicFormChoices - 1; i >= 0; --i) {
    // The rows start 11 pixels below the client top and are 16 apart, the same offsets as
    // DrawForms and FormsPicture use. Moving one without the others would separate the buttons
    // from their forms.
    auto* button = new UiRadioButton(
        UiRect::Of(left + 3, top + 11 + 16 * i, clientRect.right - 3, top + 26 + 16 * i), "",
        static_cast<uint16_t>(kFirstButton + i), 0x8041);
    Add(button, false);
  }
  // With the first form selected from the start, pressing OK without a tap gives choice 0.
  if (UiRadioButton* first = Button(0)) first->SetSelected(true);
}

// The type is checked before the cast, because the child list also holds the two prompts.
UiRadioButton* ConicsFormDialog::Button(int i) const {
  for (UiObject* c = firstChild; c; c = c->next)
    if (c->type == 14 && c->id == kFirstButton + i) return static_cast<UiRadioButton*>(c);
  return nullptr;
}

// The forms are not child objects, so they have to be drawn after the base class has drawn the
// dialog and its buttons.
void ConicsFormDialog::Draw() {
  Dialog::Draw();
  DrawForms();
}

void ConicsFormDialog::DrawForms() {
  UiScreen* s = UiGetScreen();
  // Message can also lead here, so the visible state is checked before anything is drawn over the
  // screen.
  if (!s || !(status & kUiVisible)) return;
  const UiBitmap* forms = FormsPicture();
  const UiPoint at{static_cast<int16_t>(clientRect.left + 12), static_cast<int16_t>(clientRect.top + 11)};
  // The dialog's own drawing has ended and given up its invalid area: the picture asks for its own.
  s->Invalidate(UiRect::Of(at.x, at.y, at.x + forms->width - 1, at.y + forms->height - 1));
  s->BeginDraw(this);
  s->DrawBitmap(this, at, forms, false, kUiOr);
  s->EndDraw();
}

int16_t ConicsFormDialog::Message(UiMessage& m) {
  // The selected button is read before the base class handles OK. With Cancel this block is
  // skipped and *index keeps the caller's value.
  if (m.type == kOkSignal && index_) {
    for (UiObject* c = firstChild; c; c = c->next)
      if (c->type == 14 && static_cast<UiRadioButton*>(c)->IsSelected()) {
        *index_ = c->id - kFirstButton;
        break;
      }
  }
  const int16_t result = Dialog::Message(m);
  // A tapped button draws its whole row, the form beside it included: the forms come back.
  const int source = m.type >= kUiMsgSignalBase ? (m.type - kUiMsgSignalBase) / 16 : 0;
  if (source >= kFirstButton && source < kFirstButton + kConicFormChoices) DrawForms();
  return result;
}

bool ConicsRunFormDialog(int* index) {
  // The result is taken before the dialog is destroyed. Callers may use *index only when this
  // returns true.
  auto* dialog = new ConicsFormDialog(index);
  const int result = dialog->RunModal(true, false);
  dialog->Destroy(dialog);
  return result == ConicsFormDialog::kOkId;
}

// ---- the editor window ----------------------------------------------------------------------

ConicsEditorWindow::ConicsEditorWindow(const UiRect& rect, AppFrame* frame) : AppWindow(rect, nullptr, nullptr, frame) {
  type = kNumber;
  saveOnSuspend_ = 1;
  auto* label = new UiTextButton(clientRect.left, clientRect.top, MsgGetText(852), 0, 0x4041, 18);
  label->status &= static_cast<uint16_t>(~kUiCanFocus);
  Add(label, false);
  edit_ = new MathEditControl(
      UiRect::Of(clientRect.left, clientRect.top + 13, clientRect.right - 11, clientRect.bottom), true, kEditId,
      false, 0, 15360, 15360);
  // 0x100 is bit 8, matching the signal number 8 from which kCommitSignal is built.
  edit_->signalMask |= 0x100;
  // The control must exist before Load, which writes into it. FitEdit follows once the text is in,
  // since the equation may have changed the control's size.
  Load();
  SetScrollMode(kUiScrollVerticalAuto);
  Add(edit_, false);
  FitEdit();
  SetFocusTarget(edit_);
}

ConicsEditorWindow::~ConicsEditorWindow() {
  // A failed write is not reported here: the window is going.
  ConicsStoreEquation(Text());
}

MbString ConicsEditorWindow::Text() const {
  MbString text;
  MathEditControlGetText(edit_, &text);
  return text;
}

// Tries the two-dimensional form first. If the engine gives no node, or the control refuses it,
// the plain text is shown instead, so a half-written equation is not lost.
void ConicsEditorWindow::Show(const MbString& text) {
  if (!edit_) return;
  if (text.ByteLength() == 0) {
    edit_->SetText(MbString(""), true);
    return;
  }
  NodeRef node = MathNodeOf(text);
  if (!node.IsSet() || !edit_->SetExpression(node, true)) edit_->SetText(text, true);
}

void ConicsEditorWindow::Repaint() {
  if (status & kUiVisible) PostRedraw();
}

void ConicsEditorWindow::Load() {
  uint8_t varType = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  // The stored bytes are copied into a string, with size as the upper limit of the search for the
  // ending zero, before the control is touched. If there is no variable the control is emptied.
  if (McsFindVariable(kSystem, kConicsEq, &varType, nullptr, &data, &size) == kMcsOk && data) {
    // A text without its zero ends with the variable.
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    Show(MbString(text.c_str()));
  } else if (edit_) {
    edit_->SetText(MbString(""), true);
  }
}

// Shows the control's own text again and stores what the control then gives back. A failed write
// empties the control, in step with the variable that ConicsStoreEquation has already deleted.
int ConicsEditorWindow::StoreText() {
  Show(Text());
  if (edit_) edit_->CursorToEnd();
  Repaint();
  // What the control writes once it shows the equation is what is kept, so
  // that a suspension without an edit finds the same bytes.
  if (ConicsStoreEquation(Text()) != 0) {
    SysShowError(kMemoryFull, 0);
    if (edit_) edit_->SetText(MbString(""), true);
    Repaint();
    return kMemoryFull;
  }
  return 0;
}

// Loads from the variable each time the window becomes active, so it replaces whatever the control
// held. SetInactive or a store before it is what keeps the user's edits.
void ConicsEditorWindow::SetActive() {
  AppWindow::SetActive();
  Load();
  AppStatusBar::RefreshIfBar(StatusLine());
  Repaint();
}

void ConicsEditorWindow::SetInactive() {
  // A zero flag means the draw command has just stored the text. It counts for one suspension only
  // and is set back to 1, so the next one saves again.
  if (saveOnSuspend_ == 0) {
    AppWindow::SetInactive();
    saveOnSuspend_ = 1;
    return;
  }
  const MbString text = Text();
  const size_t length = text.ByteLength();
  uint8_t varType = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  // The size test comes before memcmp and data[length], and the && order matters: a matching size
  // is always greater than length, so both reads stay inside the variable.
  if (McsFindVariable(kSystem, kConicsEq, &varType, nullptr, &data, &size) == kMcsOk) {
    // The same bytes: nothing to write, and the store's change bits stay clear.
    if (length > 0 && varType == kTextType && data && size == ((length + 4) & ~size_t{3}) &&
        std::memcmp(data, text.Text(), length) == 0 && data[length] == 0) {
      AppWindow::SetInactive();
      return;
    }
    // For an empty text this is the step that clears the variable, because the store below runs
    // only when length is above 0.
    McsDeleteVariable(kSystem, kConicsEq);
  }
  if (length > 0 && ConicsStoreEquation(text) != 0) {
    SysShowError(kMemoryFull, 0);
    if (edit_) edit_->SetText(MbString(""), true);
    Repaint();
  }
  AppWindow::SetInactive();
}

void ConicsEditorWindow::Resize(const UiRect& rect) {
  AppWindow::Resize(rect);
  if (!edit_) return;
  UiRect r = edit_->realRect;
  // Both edges are computed from the new client area: the right one is set here, 11 pixels in as
  // in the constructor, and FitEdit then stretches the bottom if needed.
  r.right = static_cast<int16_t>(clientRect.right - 11);
  edit_->Resize(r);
  FitEdit();
}

// Only ever enlarges the control, so an equation wider than the window keeps its extent. With a
// client area from 0 to 150 the least width is 139: a right edge of 100 moves to 139, while one of
// 300 stays.
void ConicsEditorWindow::FitEdit() {
  if (!edit_) return;
  UiRect r = edit_->realRect;
  const int width = clientRect.right - 11 - clientRect.left;
  r.right = UiClamp16(std::max<int>(r.right, r.left + width));
  r.bottom = std::max(r.bottom, clientRect.bottom);
  // An extent change brings control back here through kExtentChanged, so an unchanged rectangle
  // must not be resized again.
  if (!(r == edit_->realRect)) edit_->Resize(r);
}

UiObject* ConicsEditorWindow::CreateStatusLine() { return ConicsWindowCreateStatusBar(); }

ToolBar* ConicsEditorWindow::CreateToolBar() {
  if (!Frame()) return nullptr;
  auto* bar = new AppToolBar(Frame()->ToolAreaRect());
  // Each number serves both as the command sent and as the key of its icon, so one entry in this
  // array defines a whole button.
  const uint16_t commands[4] = {kDraw, kInsertForm, kFitForm, 1905};
  for (int i = 0; i < 4; ++i) {
    const UiRect r = ToolButtonRect();
    bar->AddToolButton(new UiIconButton(UiRect::Of(r.left, r.top, r.left + 20, r.top + 14), UiToolIcon(commands[i]),
                                        commands[i]),
                       false);
  }
  return bar;
}

const UiMenuLongItem* ConicsEditorWindow::MenuItems() const { return kMenuBar; }

int16_t ConicsEditorWindow::Message(UiMessage& m) {
  ObjectManager* manager = UiGetObjectManager();
  switch (m.type) {
    case kCommitSignal:
      // A commit is stored only while the equation control is the input target; otherwise the
      // signal is consumed without effect.
      if (manager && manager->GetInputTarget() == edit_) StoreText();
      return 0;
    case kNotice:
      if (m.data == 1907 || m.data == 1911) AppStatusBar::RefreshIfBar(StatusLine());
      return 0;
    case kExtentChanged:
      // The control is fitted first, so that the scroll bars are worked out from its final size.
      if (m.source == edit_) FitEdit();
      CheckScrollBars();
      Repaint();
      return 0;
    default: break;
  }
  if (m.type == AppCommandSignal(kDraw)) {
    SysBeginBusy();
    // Emptiness is noted before storing, since StoreText also returns 0 for an empty text and its
    // code alone would let the graph open with no equation.
    const bool empty = Text().ByteLength() == 0;
    const int code = StoreText();
    SysEndBusy();
    if (!empty && code == 0) {
      // Cleared before the graph window opens, so that the suspension this brings does not write
      // the equation a second time.
      saveOnSuspend_ = 0;
      AppOpenWindow(kDraw, 0, 1);
    }
    return 0;
  }
  if (m.type == AppCommandSignal(kInsertForm)) {
    int choice = 0;
    if (ConicsRunFormDialog(&choice)) {
      // The template replaces the whole text in the control. The variable is not written here;
      // that happens with the next commit, draw or suspension.
      Show(MbString(ConicFormTemplates[choice].text));
      if (edit_) edit_->CursorToEnd();
      Repaint();
    }
    return 0;
  }
  if (m.type == AppCommandSignal(kFitForm)) {
    MbString text = Text();
    if (text.ByteLength() == 0) return 0;
    int choice = 0;
    if (!ConicsRunFormDialog(&choice)) return 0;
    // On failure only the message is shown and the equation in the control stays as it was,
    // because Show is reached only with a rewritten text.
    if (const int code = ConicsFitIntoForm(&text, choice); code != 0) {
      SysShowError(code, 0);
      return 0;
    }
    Show(text);
    if (edit_) edit_->CursorToEnd();
    Repaint();
    return 0;
  }
  // Takes the equation from the variable again, dropping edits in the control that have not been
  // stored.
  if (m.type == AppCommandSignal(kReload)) {
    Load();
    Repaint();
    return 0;
  }
  if (m.type == AppCommandSignal(kClearAll)) {
    // Confirming empties the control alone. The stored variable is removed later, when the window
    // is suspended or destroyed with the empty text, or when an empty text is committed.
    if (SysConfirmClearAll() == kSysBoxOk && edit_) edit_->SetText(MbString(""), true);
    Repaint();
    return 0;
  }
  if (m.type == AppCommandSignal(kEditorWindowCommand)) {
    AppOpenWindow(m.data, 0, 1);
    return 0;
  }
  return AppWindow::Message(m);
}

AppWindow* ConicsEditorWindowMaker(const UiRect& rect, AppFrame* frame, int32_t, AppWindow*) {
  return new ConicsEditorWindow(rect, frame);
}
