/*
 * Lays out, draws and runs small message and prompt boxes. The box functions check that the window
 * system runs, build a window and hand it to a ModalHolder, which runs it modally, passes back the
 * result and then clears up what the window left behind. Both constructors work in the coordinates
 * of a 160 x 240 layout and shift the result to the centre of the real screen. The message form
 * breaks its text into lines once, at construction, and Draw paints those lines; the prompt form
 * leaves its texts to child text views. Text is measured through the screen, so the screen should
 * exist before a window is built.
 */
#include "ui/ui_message_window.h"

#include <algorithm>
#include <string>
#include <vector>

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
// The answer when no box could be run. UiShowSystemBox turns it into kSysBoxClosed.
constexpr int16_t kCannotShow = 1005;

// The offset that moves a layout made for a 160 x 240 screen to the centre of this one.
UiPoint CentreOffset() {
  UiScreen* s = UiGetScreen();
  if (!s) return UiPoint{0, 0};
  // A 240 x 320 screen gives an offset of 40, 40; a 160 x 240 one gives 0, 0.
  return UiPoint{static_cast<int16_t>((s->Width() - 160) / 2), static_cast<int16_t>((s->Height() - 240) / 2)};
}

UiRect Moved(UiRect r, UiPoint by) {
  r.Offset(by.x, by.y);
  return r;
}

int TextWidthOf(const char* text, int fontId) {
  UiScreen* s = UiGetScreen();
  // Without a screen every text measures 0, so BreakLines breaks only at line breaks.
  return s && text ? s->TextWidth(text, UiGetFont(fontId), -1) : 0;
}

int TextHeightOf(const char* text, int fontId) {
  UiScreen* s = UiGetScreen();
  return s && text ? s->TextHeight(text, UiGetFont(fontId)) : UiFontHeight(fontId);
}

bool HasText(const char* text) { return text && *text; }

// Bytes of the character at text: a lead byte with the byte after it makes two.
size_t CharBytes(const char* text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  // The test of the second byte keeps a lone lead byte at the end from carrying a caller past the
  // terminator.
  return lead >= 0x80 && lead != 0xFF && text[1] ? 2 : 1;
}

// The message broken into lines no wider than width in the font of fontId: at its line
// breaks, between words, and between the characters of a word wider than a line.
std::vector<std::string> BreakLines(const char* text, int fontId, int width, size_t maxLines) {
  std::vector<std::string> lines;
  std::string line;
  auto fits = [&](const std::string& t) { return TextWidthOf(t.c_str(), fontId) <= width; };
  auto flush = [&]() {
    lines.push_back(line);
    line.clear();
  };
  // The loop may collect one line more than maxLines; that extra line is the sign that text was
  // left over.
  for (const char* p = text; *p && lines.size() <= maxLines;) {
    // Each CR and each LF ends a line on its own, so two in a row leave an empty line between.
    if (*p == '\x0D' || *p == '\n') {
      flush();
      ++p;
      continue;
    }
    // The next word with the spaces before it.
    const char* end = p;
    while (*end == ' ') ++end;
    while (*end && *end != ' ' && *end != '\x0D' && *end != '\n') end += CharBytes(end);
    const std::string word(p, end);
    if (fits(line + word)) {
      line += word;
      p = end;
      continue;
    }
    // The word did not fit behind the text already there: close that line and try the word again
    // on an empty one, without its leading spaces.
    if (!line.empty()) {
      flush();
      while (*p == ' ') ++p;  // a broken line starts with its word
      continue;
    }
    // A word wider than a line: as many of its characters as fit.
    size_t taken = 0;
    while (p[taken] && p + taken < end) {
      const size_t n = CharBytes(p + taken);
      // The first character is taken even if it alone is too wide, otherwise p would never advance
      // and the loop would not end.
      if (taken > 0 && !fits(std::string(p, taken + n))) break;
      taken += n;
    }
    line.assign(p, taken);
    p += taken;
    flush();
  }
  // An empty text still yields one empty line, so lines.back() below has something to work on.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  if (lines.size() > maxLines) {
    // More follows: the last line kept ends with the ellipsis.
    lines.resize(maxLines);
    // The ellipsis's own width is taken off first, so the shortened line with it attached still
    // keeps to width.
    const int room = width - TextWidthOf("\xEE\x8F", fontId);
    const int kept = UiFitTextBytes(lines.back().c_str(), UiGetFont(fontId), room, nullptr);
    lines.back() = lines.back().substr(0, static_cast<size_t>(kept)) + "\xEE\x8F";
  }
  return lines;
}

// Compares the source address only and never reads through it.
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
  // Room for a button row is reserved only if either set asks for a button: style 34 contains
  // 0x20, which lies in the mask 0x07E0, so it gets a row.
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
    lines_ = BreakLines(message, kMessageFont, kMessageLineWidth, kMessageMaxLines);
    height += static_cast<int>(lines_.size()) * TextHeightOf(message, kMessageFont) + 8;
  }
  const UiPoint offset = CentreOffset();
  // Standing on the line 130 of the layout, moved down where a tall message would
  // take it above the top.
  const int bottom = std::max(130, height + 1);
  realRect = UiRect::Of(5, bottom - height + 1, 5 + 150, bottom);
  // With an owner the size is set at the origin and the owner's Center chooses the place.
  if (owner) {
    realRect = UiRect::Of(0, 0, 150, height - 1);
    InitClientRect();
    owner->Center(this);
  }
  realRect = Moved(realRect, offset);
  clipRect = realRect;
  // Repeated because the window has moved and title_ now exists, which sets the top of the client
  // area. The buttons come after it, when the rects are final.
  InitClientRect();
  AddStandardButtons(style, buttons);
}

void UiMessageWindow::InitClientRect() {
  // The prompt form uses the whole window as client area, as its views are placed by absolute
  // coordinates.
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
  // The left edge, and the top when there is no title, stay as the base class set them.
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
  // Two fixed rows: the caption view spans 77 to 90 and the second one 90 to 111, before the
  // offset is applied.
  if (layout == 1) {
    textBoxWidth_ = 137;
    captionHeight_ = 9;
    captionView_ = new UiTextView(Moved(UiRect::Of(10, 77, 147, 90), offset), 0, 0x0441, caption, 1000);
    secondView_ = new UiTextView(Moved(UiRect::Of(10, captionHeight_ + 81, 147, captionHeight_ + 102), offset), 0,
                                 0x0441, second, UiTextView::kMaximumLength);
    realRect = UiRect::Of(5, 64, 154, 130);
  } else {
    // In this layout a caption counts only together with a picture; without one it is not shown.
    const bool withCaption = picture && HasText(caption);
    if (withCaption) textBoxWidth_ = 116, captionHeight_ = 17;
    int lines = 0;
    if (HasText(second)) {
      textBoxWidth_ = 137;
      // A throwaway view, never added to the window, that wraps the text at the box's width just
      // to count its lines.
      UiTextView counter(UiRect::Of(0, 0, 137, 54), 0, 0x0441, second, UiTextView::kMaximumLength);
      lines = counter.LineCount();
      // Up to five lines take 9 pixels each; from six on the height is fixed at 52 and the view
      // scrolls.
      secondHeight_ = lines < 6 ? 9 * lines : 52;
    }
    int b = 49;
    if (withCaption && secondHeight_) b = captionHeight_ + secondHeight_ + 55;
    else if (secondHeight_) b = secondHeight_ + 49;
    else if (withCaption) b = captionHeight_ + 49;
    if (withCaption)
      captionView_ = new UiTextView(Moved(UiRect::Of(30, 150 - b, 151, captionHeight_ - b + 154), offset), 0, 0x0441, caption, 1000);
    if (secondHeight_) {
      // A picture pushes the second text 26 pixels further down.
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
  // The views were shifted when they were made, so only the window's own rect is moved here.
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
  // The title is then reached both through title_ and through the child chain. The qualified call
  // uses UiObject's own version.
  UiObject::AddToEnd(title_, false);
}

void UiMessageWindow::RemoveTitleItem() {
  if (!title_) return;
  // Only the close button goes. The title bar itself stays and, if visible, is redrawn at once.
  title_->RemoveCloseButton();
  if ((title_->status & kUiVisible) && UiGetScreen()) {
    UiGetScreen()->Invalidate(title_->clipRect);
    title_->Draw();
  }
}

int16_t UiMessageWindow::Message(UiMessage& m) {
  if (keys_.HandleKey(m)) return 0;
  uint16_t child = 0, signal = 0;
  // Outside a modal run nobody waits for a result, so a closing button tells the owner and
  // destroys the window here. No member may be touched after Destroy. In a modal run the signal
  // goes on to the base class.
  if (UiSignalSplit(m.type, &child, &signal) && signal == 8 && UiEndsDialog(child) && !Modal()) {
    UiNotifyOwner(owner_, this, 37, m.type);
    Destroy(this);
    return 0;
  }
  switch (m.type) {
    case kUiMsgShow: {
      if (title_) title_->FitToParent();
      const int16_t r = UiWindow::Message(m);
      // A window built without an owner takes its parent once the base class has handled the show,
      // so the notification above has someone to go to.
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
  // Message types 42 and 43 are swallowed while the window runs modally.
  if (m.type == 42 || m.type == 43) return 0;
  return UiWindow::ModalDispatch(m);
}

void UiMessageWindow::Draw() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  const UiRect whole = realRect;
  // The rect is narrowed by a pixel just while the base class draws, so its frame leaves the right
  // and bottom edges free for the shadow lines below.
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
    // Clipping to the client area keeps the text off the frame and title. The old clip must be
    // back before the children are drawn.
    const UiRect saved = clipRect;
    clipRect.IntersectWith(clientRect);
    // Measured on the same text as in the constructor, so the lines take up the height reserved
    // for them.
    const int lineHeight = TextHeightOf(message_.Text(), kMessageFont);
    int y = clientRect.top + 8;
    for (const std::string& line : lines_) {
      const int x = clientRect.left + (clientRect.Width() - TextWidthOf(line.c_str(), kMessageFont)) / 2;
      s->DrawText(this, UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)}, line.c_str(),
                  UiTextColours{colours[2], colours[0], 0}, message_.GetFont(), -1);
      y += lineHeight;
    }
    clipRect = saved;
  }
  DrawChildren();
  s->EndDraw();
}

// ---------------------------------------------------------------------------
// Holders and boxes

int ModalHolder::Run() {
  // Checked again here because a holder can also be used without the box functions.
  if (!window_ || !UiSystemRunning()) return kCannotShow;
  return window_->DoModal();
}

void ModalHolder::Release() {
  if (!window_) return;
  MessageQueue* q = UiGetMessageQueue();
  // The purge result decides: the window is destroyed here only if it had left messages in the
  // queue. Purging comes first, so none of them is dispatched after the window is gone.
  if (q && q->PurgeMatching(SourceIs(window_)) && ownsWindow_) {
    if (ObjectManager* m = UiGetObjectManager()) m->Destroy(window_);
  }
  // Makes a second call do nothing, as the destructor calls Release again.
  window_ = nullptr;
}

namespace {

int RunBox(UiMessageWindow* window) {
  ModalHolder holder(window);
  // The result is taken before the holder's destructor releases the window.
  return holder.Run();
}

}  // namespace

// Without a running window system (the exchange program) a modal loop would
// have no screen to show on and nothing to end it: no box is built.
int ShowMessageBox(const char* title, const char* text, bool promptLayout) {
  if (!UiSystemRunning()) return kCannotShow;
  // The prompt layout passes the text as the second text, which wraps and scrolls when long; the
  // other form draws it centred and cuts it after eight lines.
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
  // Style 1058 is 34 plus 0x400, another bit of the standard button mask.
  return RunBox(new UiMessageWindow(title, nullptr, text, 1058, 0, nullptr, 0));
}

void DeleteAllChildren(UiObject* object) {
  if (!object) return;
  while (UiObject* child = object->firstChild) {
    // The child is unhooked before it is deleted, so its destructor finds neither parent nor
    // siblings and the chain already starts at the next one.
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
  // Boxes that ask for input go to the text-input dialog and never reach the window built below.
  if (box.input) {
    answer = SysRunInputTextDialog(box.title.c_str(), box.text.c_str(), box.input, box.inputLimit,
                                   box.inputLimitInCharacters);
    return answer == kCannotShow || answer < kSysBoxClosed ? kSysBoxClosed : answer;
  }
  // The first line chooses the form: empty gives the message form, otherwise it becomes the
  // caption of the fixed two-row prompt.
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
