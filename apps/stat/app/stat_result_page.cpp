// StatResultPage: the frame, the two columns and their lines, the form choice of the linear
// regression, and the dispatch of a loaded calculation to its page.
#include "apps/stat/app/stat_result_page.h"

#include <algorithm>
#include <cstring>

#include "apps/stat/app/stat_app_globals.h"
#include "apps/stat/app/stat_calc_params.h"
#include "apps/stat/app/stat_list_selector.h"
#include "apps/stat/app/stat_system_vars.h"
#include "numtext/number_text.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_dialog_window.h"
#include "ui/ui_font.h"
#include "ui/ui_item_list.h"
#include "ui/ui_message.h"
#include "ui/ui_message_window.h"
#include "ui/ui_text_view.h"

namespace {

// Builds a dialog of labelled results and runs it. ShowParams copies the calculation's values into
// shown_ and picks a page method by kind; that method calls BuildFrame and then AddLine or
// AddValueLine row by row, which extend the two text columns. In embedded form the same calls go
// to the host and no controls are made. For the linear regression the kind, position and values
// are kept in the application globals, so that Message can redraw the page when the other form is
// chosen.
constexpr int kMsgPageTitle = 586;
constexpr int kMsgOk = 93;
constexpr int kMsgData = 592;
constexpr int kMsgList = 593;
constexpr int kMsgVariable = 594;
constexpr int kStupFlagDisplay = 0;
constexpr int kStupFlagDigits = 1;
constexpr int kValueFont = 21;
constexpr uint16_t kLabelStyle = 0x4041 | kUiCtlCopyText;  // subtitles are built texts
constexpr uint16_t kItemStyle = 0xA041;
constexpr uint16_t kButtonStyle = 0x8080;
constexpr uint16_t kChoiceSignalMask = 0x2000;  // signal 13: an item chosen
constexpr uint16_t kMsgClose = 6;
constexpr int16_t kClosedResult = 1167;
constexpr int kLabelColumnWidth = 42;

// Each control id owns 16 message numbers above the base: id 509 with signal 13 gives the base
// plus 8157.
uint16_t Signal(uint16_t id, uint16_t signal) { return static_cast<uint16_t>(kUiMsgSignalBase + 16 * id + signal); }

// Indexed by StatResultPage::Relation, so the order must follow that enum; the empty last entry
// serves kTextOnly.
const char* const kRelationSigns[] = {"=", "\xEE\x11", ">", "<", ""};

UiTextButton* MakeLabel(const UiRect& rect, const char* text) {
  auto* label = new UiTextButton(rect, text ? text : "", 0, kLabelStyle);
  label->RemoveStatus(kUiCanFocus);
  return label;
}

UiRect Rect(int l, int t, int r, int b) {
  return UiRect::Of(static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b));
}

}  // namespace

StatResultPage::StatResultPage() : Dialog(3, 0, MsgGetText(kMsgPageTitle), nullptr, 2, 0) {
  type = kModalType;
  StatAppGlobals& app = StatAppState();
  // The linear form state is shared by all pages, so building a page clears what an earlier one
  // left. BuildFrame then makes a plain subtitle unless ShowRegression has set a kind.
  app.linearFormKind = 0;
  app.linearFormValues = nullptr;
  app.linearFormPopup = nullptr;
}

StatResultPage::StatResultPage(int x, int y, const StatCalcParams& params, bool destroyOnClose) : StatResultPage() {
  ShowParams(x, y, params, destroyOnClose);
}

StatResultPage::StatResultPage(int x, int y, StatResultForm form, const DecimalNumber* values, int kind)
    : StatResultPage() {
  switch (form) {
    case StatResultForm::kOneVariable:
      SetValues(values, 14);
      buildError_ = ShowOneVar(x, y, shown_);
      if (buildError_) SysShowError(buildError_, 0);
      break;
    case StatResultForm::kTwoVariable:
      SetValues(values, 16);
      ShowTwoVar(x, y, shown_);
      break;
    case StatResultForm::kRegression:
      // The copy in shown_ is what the page passes on, so the shared state points into the page
      // and not at the caller's array.
      SetValues(values, 14);
      ShowRegression(x, y, shown_, kind);
      break;
  }
}

StatResultPage::~StatResultPage() {
  StatAppGlobals& app = StatAppState();
  // State is cleared only while it still points into this page; a page opened later may have put
  // its own there.
  if (app.linearFormPopup == formChoice_) app.linearFormPopup = nullptr;
  if (app.linearFormValues == shown_) {
    app.linearFormValues = nullptr;
    app.linearFormKind = 0;
  }
}

// Call this before a page is shown, because BuildFrame and AddLine choose their path by type. The
// host is not deleted by the page and must outlive its use; null restores the modal form.
void StatResultPage::SetHost(StatResultHost* host) {
  host_ = host;
  type = host ? kEmbeddedType : kModalType;
}

void StatResultPage::SetValues(const DecimalNumber* values, int count) {
  // Copying the block onto itself with a count of 14 would clear positions 14 to 17, so it is left
  // alone. Otherwise positions from count on, or all of them for null values, are reset.
  if (values == shown_) return;
  for (int k = 0; k < kValueCount; ++k) shown_[k] = values && k < count ? values[k] : DecimalNumber{};
}

void StatResultPage::BuildFrame(int x, int y, const char* title, const char* subtitle) {
  if (type == kEmbeddedType) {
    if (host_) host_->ResultFrame(x, y, title, subtitle);
    return;
  }
  // The decorations come first, since the rectangles below are measured from clientRect.
  LayoutDecorations();
  const int L = clientRect.left, T = clientRect.top, R = clientRect.right, B = clientRect.bottom;
  const int ox = L + x, oy = T + y;
  // A rebuild (the form choice switched) reuses the controls of the first build.
  if (!titleText_) {
    titleText_ = MakeLabel(Rect(ox + 3, oy + 3, ox + 147, oy + 12), title);
    Add(titleText_, false);
  } else {
    titleText_->SetText(title ? title : "");
  }
  StatAppGlobals& app = StatAppState();
  // A nonzero kind puts the drop-down list where the subtitle would stand, so ShowRegression must
  // store the kind before it calls here.
  const bool withChoice = app.linearFormKind != 0;
  if (withChoice) {
    if (!formChoice_) {
      formChoice_ = new UiDropDownList(Rect(ox + 3, oy + 13, ox + 63, oy + 43), kFormChoiceId, 2);
      formChoice_->signalMask |= kChoiceSignalMask;
      formChoice_->AddToEnd(new UiTextButton(0, 0, "y=a\xEE\x92x+b", 1, kItemStyle), false);
      formChoice_->AddToEnd(new UiTextButton(0, 0, "y=a+b\xEE\x92x", 2, kItemStyle), false);
      Add(formChoice_, false);
    }
    // The form the page shows: the intercept first for kind 14.
    formChoice_->SelectIndex(app.linearFormKind == 14 ? 1 : 0);
    StatFoldList(formChoice_, 31);
    app.linearFormPopup = formChoice_;
  } else if (!subtitleText_) {
    subtitleText_ = MakeLabel(Rect(ox + 3, oy + 13, ox + 147, oy + 22), subtitle);
    Add(subtitleText_, false);
  } else {
    subtitleText_->SetText(subtitle ? subtitle : "");
  }
  if (!body_) {
    body_ = new UiDecoratedWindow(Rect(L + 3, T + (withChoice ? 25 : 24), R - 3, B - 18), 0);
    body_->RemoveStatus(kUiCanFocus);
    const UiRect inner = body_->clientRect;
    // Both columns start one line high and AddLine grows them together as rows arrive.
    labels_ = new UiTextView(Rect(inner.left, inner.top, inner.left + kLabelColumnWidth, inner.top + kLineHeight),
                             kLabelColumnId, 0, "", kColumnBytes);
    values_ = new UiTextView(Rect(inner.left + kLabelColumnWidth + 1, inner.top, inner.right, inner.top + kLineHeight),
                             kValueColumnId, 0, "", kColumnBytes);
    labels_->SetFont(UiGetDefaultFont());
    values_->SetFont(UiGetFont(kValueFont));
    labels_->RemoveStatus(kUiCanFocus);
    values_->RemoveStatus(kUiCanFocus);
    body_->Add(labels_, false);
    body_->Add(values_, false);
    body_->SetScrollMode(2);
    Add(body_, false);
  }
  if (!okButton_) {
    okButton_ = new UiPrompt(Rect(L + 53, B - 15, L + 92, B - 3), MsgGetText(kMsgOk), kOkId, kButtonStyle);
    Add(okButton_, false);
  }
}

void StatResultPage::BuildFrameWithData(int x, int y, int titleMessage, bool byVariables) {
  std::string subtitle = MsgGetText(kMsgData);
  subtitle += "=";
  subtitle += MsgGetText(byVariables ? kMsgVariable : kMsgList);
  BuildFrame(x, y, MsgGetText(titleMessage), subtitle.c_str());
}

void StatResultPage::ResetColumns() {
  labelText_.clear();
  valueText_.clear();
  lineCount_ = 0;
}

void StatResultPage::AddLine(const char* label, const char* text, bool first, int relation) {
  if (type == kEmbeddedType) {
    if (host_) host_->ResultLine(label, text, first, relation);
    return;
  }
  if (first) {
    ResetColumns();
  } else {
    // The line break goes into both texts at once, which keeps label n beside value n.
    labelText_ += "\n";
    valueText_ += "\n";
  }
  const int r = relation >= kEqual && relation <= kTextOnly ? relation : kEqual;
  labelText_ += label ? label : "";
  valueText_ += kRelationSigns[r];
  valueText_ += text ? text : "";
  ++lineCount_;
  if (!labels_ || !values_) return;
  // A text beyond the columns' room is cut at a line's end, never inside a character.
  if (labelText_.size() >= kColumnBytes || valueText_.size() >= kColumnBytes) return;
  labels_->SetText(labelText_.c_str());
  values_->SetText(valueText_.c_str());
  // The columns hold every line with the views' margins (two lines of pixels above and two
  // below), so that the last line is drawn too.
  const int lineHeight = std::max({kLineHeight, labels_->LineHeight(), values_->LineHeight()});
  // Five lines of 9 pixels make a height of 48.
  const int height = lineCount_ * lineHeight + 3;
  UiRect l = labels_->realRect, v = values_->realRect;
  l.bottom = static_cast<int16_t>(l.top + height);
  v.bottom = static_cast<int16_t>(v.top + height);
  labels_->Resize(l);
  values_->Resize(v);
  body_->CheckScrollBars();
}

bool StatResultPage::FormatValue(const DecimalNumber& number, char* text, int width) {
  text[0] = 0;
  if (BcdClassify(&number) == kDecimalError) return false;
  const uint8_t display = StupGetFlag(kStupFlagDisplay);
  const uint8_t digits = StupGetFlag(kStupFlagDigits);
  // The display flag decides first, and the digits flag only when display is neither 1 nor 2:
  // display 0 with digits 1 gives mode 2, with other digits mode 3.
  const int mode = display == 1 ? 0 : display == 2 ? 1 : digits == 1 ? 2 : 3;
  BcdToTextDigits(&number, text, width, mode, digits);
  return true;
}

bool StatResultPage::AddValueLine(const char* label, const DecimalNumber& number, bool first, int relation) {
  char text[kNumTextDigitsSize] = {};
  const bool printed = FormatValue(number, text);
  // An error value still adds its row, with the label and sign but no number, so the page keeps
  // its layout.
  AddLine(label, text, first, relation);
  return printed;
}

int StatResultPage::ShowParams(int x, int y, const StatCalcParams& params, bool destroyOnClose) {
  destroyOnClose_ = destroyOnClose;
  buildError_ = 0;
  // The page methods read shown_, so it must be filled before the dispatch below.
  for (int k = 0; k < kValueCount; ++k) shown_[k] = params.Value(k);
  const int kind = params.kind;
  if (kind == 1) {
    buildError_ = ShowOneVar(x, y, shown_);
    if (buildError_) SysShowError(buildError_, 0);
  } else if (kind == 2) {
    ShowTwoVar(x, y, shown_);
  } else if (kind >= 3 && kind <= 14) {
    ShowRegression(x, y, shown_, kind);
  } else if ((kind >= 100 && kind <= 117) || kind == 143) {
    ShowTestPage(x, y, params);
  } else if ((kind >= 134 && kind <= 139) || kind == 142) {
    // These kinds also lie within the range of the next branch, so they must be tested first. A
    // kind that no branch takes builds nothing and answers 0.
    ShowInverseDistribution(x, y, params, kind);
  } else if (kind >= 118 && kind <= 141 && kind != 123) {
    ShowDistribution(x, y, params);
  }
  return buildError_;
}

int StatResultPage::RunModal() {
  // The page is gone after this branch, so the caller must not touch it again. It must have been
  // made with new, because without a manager or parent it is deleted directly.
  if (buildError_) {
    if (ObjectManager* manager = UiGetObjectManager(); manager && parent) {
      manager->Destroy(this);
    } else {
      delete this;
    }
    return kClosedResult;
  }
  ModalHolder holder(this);
  return holder.Run();
}

int16_t StatResultPage::Message(UiMessage& m) {
  // After Destroy no member may be used, so the message is not passed on to Dialog.
  if (m.type == kMsgClose && destroyOnClose_) {
    if (ObjectManager* manager = UiGetObjectManager()) manager->Destroy(this);
    return kClosedResult;
  }
  if (m.type == Signal(kFormChoiceId, 13) && formChoice_) {
    StatAppGlobals& app = StatAppState();
    const uint16_t shownItem = formChoice_->CurrentIndex();
    // The kind changes only when the chosen item differs from the form shown; choosing the same
    // item again leaves 0 and nothing is redrawn.
    int newKind = 0;
    if (app.linearFormKind == 3 && shownItem == 1) newKind = 14;
    if (app.linearFormKind == 14 && shownItem == 0) newKind = 3;
    if (newKind == 0 || !app.linearFormValues) return 0;
    StatCalcWrite(static_cast<uint32_t>(newKind), 0);
    // The regression is not calculated again: the same value block is shown with its first two
    // positions exchanged, and the controls are reused.
    ShowRegression(app.linearFormPos[0], app.linearFormPos[1], app.linearFormValues, newKind);
    formChoice_->SelectIndex(newKind == 14 ? 1 : 0);
    StatFoldList(formChoice_, 31);
    return 0;
  }
  return Dialog::Message(m);
}
