#include "ui/ui_message_window.h"

#include <algorithm>

#include "storage/messages.h"
#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/sys_input_text_dialog.h"
#include "ui/ui_dialog_window.h"
#include "ui/ui_font.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"
#include "ui/ui_system.h"
#include "ui/ui_text_view.h"
#include "ui/ui_title_bar.h"

namespace {

constexpr int kMessageFont = 14;
constexpr int16_t kCannotShow = 1005;

// The offset that moves a layout made for a 160 x 240 screen to the centre of this one.
UiPoint CentreOffset() {
  UiScreen* s = UiGetScreen();
  if (!s) return UiPoint{0, 0};
  return UiPoint{static_cast<int16_t>((s->Width() - 160) / 2), static_cast<int16_t>((s->Height() - 240) / 2)};
}

UiRect Moved(UiRect r, UiPoint by) {
  r.Offset(by.x, by.y);
  return r;
}

int TextWidthOf(const char* text, int fontId) {
  UiScreen* s = UiGetScreen();
  return s && text ? s->TextWidth(text, UiGetFont(fontId), -1) : 0;
}

int TextHeightOf(const char* text, int fontId) {
  UiScreen* s = UiGetScreen();
  return s && text ? s->TextHeight(text, UiGetFont(fontId)) : UiFontHeight(fontId);
}

bool HasText(const char* text) { return text && *text; }

class SourceIs : public UiMessageMatcher {
 public:
  explicit SourceIs(const UiObject* o) : o_(o) {}
  bool Matches(const UiMessage& m) const override { return m.source == o_; }

 private:
  const UiObject* o_;
};

}  // namespace

// Texts are always copied: the boxes of the store and of callers are built
// from temporaries that do not outlive the call that shows them.
UiMessageWindow::UiMessageWindow(const char* title, const char* message, uint16_t styleBits, uint16_t buttons,
                                 const UiBitmap* picture, UiObject* owner)
    : UiWindow(UiRect::Of(0, 0, 80, 26), static_cast<uint16_t>(styleBits | kUiFrameThin)),
      message_(message, true, kMessageFont),
      owner_(owner),
      picture_(picture),
      buttons_(buttons) {
  type = kType;
  colours[0] = 0;
  colours[2] = 1;
  const bool anyButton = (buttons & 0x3F) || (styleBits & 0x07E0);
  const int row = anyButton ? TextHeightOf(MsgGetText(93), 3) : 0;
  realRect = UiRect::Of(0, 0, 80, row + 26);
  InitClientRect();
  int height = row + 26;
  if (HasText(title)) {
    AddTitle(title);
    height += title_->TitleHeight();
  }
  if (HasText(message)) {
    messageWidth_ = TextWidthOf(message, kMessageFont) + 16;
    height += TextHeightOf(message, kMessageFont) + 8;
  }
  const UiPoint offset = CentreOffset();
  realRect = UiRect::Of(5, 130 - height + 1, 5 + 150, 130);
  if (owner) {
    realRect = UiRect::Of(0, 0, 150, height - 1);
    InitClientRect();
    owner->Center(this);
  }
  realRect = Moved(realRect, offset);
  clipRect = realRect;
  InitClientRect();
  AddStandardButtons(style, buttons);
}

void UiMessageWindow::InitClientRect() {
  if (prompt_) {
    clientRect = realRect;
    return;
  }
  UiWindow::InitClientRect();
  // One pixel inside the frame, which Draw puts one pixel in from the right
  // and bottom edges to leave room for the shadow.
  const int inset = (style & 0x1F) == kUiFrameWide ? 5 : 2;
  clientRect.right = UiClamp16(realRect.right - inset);
  clientRect.bottom = UiClamp16(realRect.bottom - inset);
  if (title_) clientRect.top = UiClamp16(realRect.top + 2 + title_->TitleHeight() + 1);
}

UiMessageWindow::UiMessageWindow(const char* title, const char* caption, const char* second, uint16_t styleBits,
                                 uint16_t buttons, const UiBitmap* picture, int layout)
    : UiWindow(UiRect::Of(5, 72, 154, 130), static_cast<uint16_t>(styleBits | kUiFrameThin)),
      message_(true, kMessageFont),
      picture_(picture),
      buttons_(buttons),
      prompt_(true) {
  type = kType;
  colours[0] = 0;
  colours[2] = 1;
  if (HasText(title)) AddTitle(title);
  const UiPoint offset = CentreOffset();
  if (layout == 1) {
    textBoxWidth_ = 137;
    captionHeight_ = 9;
    captionView_ = new UiTextView(Moved(UiRect::Of(10, 77, 147, 90), offset), 0, 0x0441, caption, 1000);
    secondView_ = new UiTextView(Moved(UiRect::Of(10, captionHeight_ + 81, 147, captionHeight_ + 102), offset), 0,
                                 0x0441, second, UiTextView::kMaximumLength);
    realRect = UiRect::Of(5, 64, 154, 130);
  } else {
    const bool withCaption = picture && HasText(caption);
    if (withCaption) textBoxWidth_ = 116, captionHeight_ = 17;
    int lines = 0;
    if (HasText(second)) {
      textBoxWidth_ = 137;
      UiTextView counter(UiRect::Of(0, 0, 137, 54), 0, 0x0441, second, UiTextView::kMaximumLength);
      lines = counter.LineCount();
      secondHeight_ = lines < 6 ? 9 * lines : 52;
    }
    int b = 49;
    if (withCaption && secondHeight_) b = captionHeight_ + secondHeight_ + 55;
    else if (secondHeight_) b = secondHeight_ + 49;
    else if (withCaption) b = captionHeight_ + 49;
    if (withCaption)
      captionView_ = new UiTextView(Moved(UiRect::Of(30, 150 - b, 151, captionHeight_ - b + 154), offset), 0, 0x0441, caption, 1000);
    if (secondHeight_) {
      const int top = picture ? 176 - b : 150 - b;
      if (lines < 6) {
        secondView_ = new UiTextView(Moved(UiRect::Of(9, top - 3, 151, top + secondHeight_), offset), 0, 0x0441, second,
                                     UiTextView::kMaximumLength);
      } else {
        secondView_ = new UiTextView(Moved(UiRect::Of(8, top, 150, top + secondHeight_ - 2), offset), 0, 0x8442, second,
                                     UiTextView::kMaximumLength);
        secondView_->SetScrollMode(kUiScrollVertical);
      }
    }
    realRect = UiRect::Of(5, 130 - b, 154, 130);
  }
  realRect = Moved(realRect, offset);
  clientRect = clipRect = realRect;
  for (UiTextView* v : {captionView_, secondView_})
    if (v) UiObject::AddToEnd(v, false);
  AddStandardButtons(style, buttons);
}

UiMessageWindow::~UiMessageWindow() = default;

void UiMessageWindow::AddTitle(const char* title) {
  title_ = new UiTitleBar(title, 0x2880);
  title_->SetFont(UiGetLargeFont());
  UiObject::AddToEnd(title_, false);
}

void UiMessageWindow::RemoveTitleItem() {
  if (!title_) return;
  title_->RemoveCloseButton();
  if ((title_->status & kUiVisible) && UiGetScreen()) {
    UiGetScreen()->Invalidate(title_->clipRect);
    title_->Draw();
  }
}

int16_t UiMessageWindow::Message(UiMessage& m) {
  if (keys_.HandleKey(m)) return 0;
  uint16_t child = 0, signal = 0;
  if (UiSignalSplit(m.type, &child, &signal) && signal == 8 && UiEndsDialog(child) && !Modal()) {
    UiNotifyOwner(owner_, this, 37, m.type);
    Destroy(this);
    return 0;
  }
  switch (m.type) {
    case kUiMsgShow: {
      if (title_) title_->FitToParent();
      const int16_t r = UiWindow::Message(m);
      if (!owner_) owner_ = parent;
      keys_.Find(this);
      return r;
    }
    case kUiMsgFocusGained:
    case kUiMsgFocusMovesHere:
      keys_.Clear();
      break;
    default:
      break;
  }
  return UiWindow::Message(m);
}

int16_t UiMessageWindow::RunModal(bool processPending, bool destroy) {
  keys_.Clear();
  return UiWindow::RunModal(processPending, destroy);
}

int16_t UiMessageWindow::ModalDispatch(UiMessage& m) {
  if (m.type == 42 || m.type == 43) return 0;
  return UiWindow::ModalDispatch(m);
}

void UiMessageWindow::Draw() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  const UiRect whole = realRect;
  realRect.right = UiClamp16(realRect.right - 1);
  realRect.bottom = UiClamp16(realRect.bottom - 1);
  UiWindow::Draw();
  realRect = whole;
  if (picture_)
    s->DrawBitmap(this, UiPoint{static_cast<int16_t>(clientRect.left + 6), static_cast<int16_t>(clientRect.top + 23)},
                  picture_, false, kUiReplace);
  const Brush ink{colours[2], colours[2], 0};
  s->Line(this, whole.left + 1, whole.bottom, whole.right, whole.bottom, ink, 1, kUiReplace);
  s->Line(this, whole.right, whole.top + 1, whole.right, whole.bottom, ink, 1, kUiReplace);
  s->Rectangle(this, UiRect::Of(whole.left + 1, whole.top + 1, whole.right - 1, whole.top + 12), ink, 1, kUiReplace);
  if (!prompt_ && message_.Text()) {
    const UiRect saved = clipRect;
    clipRect.IntersectWith(clientRect);
    const int x = (clientRect.Width() - messageWidth_) / 2 + clientRect.left + 8;
    s->DrawText(this, UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(clientRect.top + 8)}, message_.Text(),
                UiTextColours{colours[2], colours[0], 0}, message_.GetFont(), -1);
    clipRect = saved;
  }
  DrawChildren();
  s->EndDraw();
}

// ---------------------------------------------------------------------------
// Holders and boxes

int ModalHolder::Run() {
  if (!window_ || !UiSystemRunning()) return kCannotShow;
  return window_->DoModal();
}

void ModalHolder::Release() {
  if (!window_) return;
  MessageQueue* q = UiGetMessageQueue();
  if (q && q->PurgeMatching(SourceIs(window_)) && ownsWindow_) {
    if (ObjectManager* m = UiGetObjectManager()) m->Destroy(window_);
  }
  window_ = nullptr;
}

namespace {

int RunBox(UiMessageWindow* window) {
  ModalHolder holder(window);
  return holder.Run();
}

}  // namespace

// Without a running window system (the exchange program) a modal loop would
// have no screen to show on and nothing to end it: no box is built.
int ShowMessageBox(const char* title, const char* text, bool promptLayout) {
  if (!UiSystemRunning()) return kCannotShow;
  auto* window = promptLayout ? new UiMessageWindow(title, nullptr, text, 34, 0, nullptr, 0)
                              : new UiMessageWindow(title, text, 34, 0, nullptr, nullptr);
  return RunBox(window);
}

int ShowStyledBox(const char* title, const char* text, uint16_t style) {
  if (!UiSystemRunning()) return kCannotShow;
  return RunBox(new UiMessageWindow(title, text, style, 0, nullptr, nullptr));
}

int ShowConfirmBox(const char* title, const char* text) {
  if (!UiSystemRunning()) return kCannotShow;
  return RunBox(new UiMessageWindow(title, nullptr, text, 1058, 0, nullptr, 0));
}

void DeleteAllChildren(UiObject* object) {
  if (!object) return;
  while (UiObject* child = object->firstChild) {
    object->firstChild = child->next;
    child->parent = nullptr;
    child->next = child->previous = nullptr;
    delete child;
  }
}

void ForgetAllChildren(UiObject* object) {
  if (object) object->firstChild = nullptr;
}

int UiShowSystemBox(const SysMessageBox& box) {
  if (!UiSystemRunning()) return kSysBoxClosed;
  int answer = 0;
  if (box.input) {
    answer = SysRunInputTextDialog(box.title.c_str(), box.text.c_str(), box.input, box.inputLimit,
                                   box.inputLimitInCharacters);
    return answer == kCannotShow || answer < kSysBoxClosed ? kSysBoxClosed : answer;
  }
  UiMessageWindow* window =
      box.firstLine.empty()
          ? new UiMessageWindow(box.title.c_str(), box.text.c_str(), static_cast<uint16_t>(box.style),
                                static_cast<uint16_t>(box.flags), nullptr, nullptr)
          : new UiMessageWindow(box.title.c_str(), box.firstLine.c_str(), box.text.c_str(),
                                static_cast<uint16_t>(box.style), static_cast<uint16_t>(box.flags), nullptr, 1);
  answer = RunBox(window);
  // A run ended by the system quitting (56) or a box that could not be
  // shown was seen by nobody: nothing is confirmed.
  return answer == kCannotShow || answer < kSysBoxClosed ? kSysBoxClosed : answer;
}
