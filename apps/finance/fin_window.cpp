// The financial window and the Cash entry's list dialog.
#include "apps/finance/fin_window.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "apps/finance/fin_format.h"
#include "apps/finance/fin_history.h"
#include "apps/finance/fin_tabs.h"
#include "apps/main/status_panel.h"
#include "apps/main/window_classes.h"
#include "cas/core/app_entry.h"
#include "numtext/decimal_complex.h"
#include "numtext/tokens.h"
#include "storage/mcs_element.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/sys_init.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/app_view.h"
#include "ui/list_box.h"
#include "ui/object_manager.h"
#include "ui/soft_keyboard.h"
#include "ui/tool_bar.h"
#include "ui/tool_icons.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_menu.h"
#include "ui/ui_message.h"
#include "ui/ui_message_window.h"
#include "ui/ui_text_view.h"
#include "ui/var_stream.h"

namespace {

// Hosts the calculator's pages above the help and format notebook, and offers the dialog that
// picks a list variable for cash flows. The window owns a history of calculations and one reusable
// page per kind; moving through the history changes the current node, and ShowPage then puts the
// matching page into the scrolling area. Commands, tool-bar signals and broadcasts enter through
// Message, which changes the history first, then the page, then the history buttons. The history
// is loaded when the bars are first built and saved on closing or, failing that, in the
// destructor.
constexpr char kDefaultFolder[] = "system";
constexpr char kDefaultName[] = "finance";
constexpr uint8_t kHistoryType = 78;
constexpr uint8_t kListType = 10;
constexpr uint8_t kRealElement = 1;
constexpr uint8_t kExpressionElement = 18;
constexpr int32_t kMsgCashNotReal = 2156;
constexpr int kHelpLines = 4;
constexpr uint16_t kMsgClear = 47;
constexpr uint16_t kMsgBroadcast = 3841;
constexpr uint8_t kEntryFieldType = 22;
constexpr uint16_t kFirstCalculation = 2900;
constexpr uint16_t kSignalPress = 8;

// Successive commands lie 16 apart, which Message relies on to get a calculation's number back:
// 2900 becomes 46536. A command above 4087 would wrap in 16 bits.
constexpr uint16_t Command(uint16_t c) { return static_cast<uint16_t>(c * 16 + 136); }

// A stored name may fill all its bytes without a terminating zero, so the length is bounded
// instead of trusting one to be there.
std::string Name8(const char* name) { return std::string(name, strnlen(name, kMcsNameSize)); }

// Items shown by a list box: the texts of the list variables.
class ItemTexts : public ListItemSource {
 public:
  explicit ItemTexts(std::vector<std::string> texts) : texts_(std::move(texts)) {}
  uint16_t Count() const override { return static_cast<uint16_t>(std::min<size_t>(texts_.size(), 0xFFFF)); }
  const char* Item(int index) const override {
    return index >= 0 && index < static_cast<int>(texts_.size()) ? texts_[static_cast<size_t>(index)].c_str()
                                                                  : nullptr;
  }
  // The copy holds its own texts and so can outlive a source that stands on the stack, as the
  // dialog's does.
  ListItemSource* Clone() const override { return new ItemTexts(texts_); }

 private:
  std::vector<std::string> texts_;
};

bool SameRect(const UiRect& a, const SysRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// ---------------------------------------------------------------------------
// The Cash entry

std::vector<FinListItem> FinListVariables() {
  // Collects the list variables of the folders in the index range first, then the built-in ones.
  // Each item keeps the text to show apart from the folder and name that the store needs for a
  // lookup.
  std::vector<FinListItem> items;
  for (int index = kMcsFolderMain; index <= kMcsLastUserFolder; ++index) {
    McsFolderEntry* folder = nullptr;
    // Unused folder slots and entries that cannot be fetched are passed over, so one gap does not
    // end the search.
    if (McsGetFolderEntryByIndex(index, &folder) != kMcsOk || !folder || folder->name[0] == '\0') continue;
    const std::string folderName = Name8(folder->name);
    const auto* entries = reinterpret_cast<const McsVarEntry*>(McsAddrToPtr(folder->directory));
    for (uint16_t i = 0; i < folder->count; ++i) {
      if (entries[i].type != kListType) continue;
      const std::string name = Name8(entries[i].name);
      items.push_back({folderName + "\\" + name, folderName, name});
    }
  }
  // The built-in lists of "system", under the names the token table gives them.
  McsFolderEntry* system = nullptr;
  if (McsGetFolderEntryByIndex(kMcsFolderSystem, &system) == kMcsOk && system && system->name[0] != '\0') {
    const auto* entries = reinterpret_cast<const McsVarEntry*>(McsAddrToPtr(system->directory));
    for (uint16_t i = 0; i < system->count; ++i) {
      const std::string name = Name8(entries[i].name);
      if (name.size() != 2) continue;
      // The two name bytes form a token, high byte first: 0xE4 and 0x5D make 0xE45D.
      const uint16_t token = static_cast<uint16_t>(static_cast<uint8_t>(name[0]) << 8 | static_cast<uint8_t>(name[1]));
      char shown[32] = {};
      if (token < 0xE45D || token > 0xE462 || !TokenToName(token, shown)) continue;
      // Only the shown text is the readable name; the item keeps the raw two-byte name for later
      // reads.
      items.push_back({shown, kDefaultFolder, name});
    }
  }
  return items;
}

// Returns 0 with the values, -1 for a list that is missing or empty, or a message number when an
// element is not a real number. The caller's vector is replaced only after the whole list has been
// read, so a failure leaves it as it was.
int32_t FinReadCashList(const char* folder, const char* name, std::vector<DecimalNumber>* values) {
  uint32_t count = 0;
  if (McsGetListLength(folder, name, &count) != kMcsOk || count == 0) return -1;
  // A longer list is not an error: the elements past the limit are ignored.
  count = std::min<uint32_t>(count, kFinMaxCashList);
  std::vector<DecimalNumber> read;
  read.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t size = 0;
    uint8_t* address = nullptr;
    uint8_t type = 0;
    // An element the count includes but the store cannot locate is no number.
    if (McsGetListElement(folder, name, i, &size, &address, &type) != kMcsOk || !address) return kMsgCashNotReal;
    // A stored number is copied out directly. The size check keeps a shorter element from being
    // read as a full decimal; such an element is refused by the type test below.
    if (type == kRealElement && size >= sizeof(DecimalNumber)) {
      DecimalNumber x{};
      if (McsReadListElement(folder, name, sizeof x, i, nullptr, &x) != kMcsOk) return kMsgCashNotReal;
      read.push_back(x);
      continue;
    }
    if (type != kExpressionElement) return kMsgCashNotReal;
    // The engine may move main memory: it evaluates a copy of the stored expression.
    const std::vector<uint8_t> stored(address, address + size);
    // The evaluator receives the address of this pointer, so it gets a local one and the start of
    // the copy is not disturbed.
    const uint8_t* at = stored.data();
    ComplexDecimal z{};
    // An expression counts as a number only if it evaluates without error and its result is real;
    // a complex value rejects the whole list.
    if (CasApiEvalStoredToNumber(&at, &z, 0) != 0 || BcdComplexIsReal(&z) != 1) return kMsgCashNotReal;
    read.push_back(z.re);
  }
  *values = std::move(read);
  return 0;
}

// Both strings belong to the caller and must live as long as the dialog, which writes to them when
// OK is pressed.
FinCashListDialog::FinCashListDialog(std::string* folder, std::string* name)
    : Dialog(2, 1, MsgGetText(2139), nullptr, 2, 0), folder_(folder), name_(name), items_(FinListVariables()) {
  const UiRect c = clientRect;
  auto* title = new UiTextButton(c.left + 10, c.top + 10, MsgGetText(2140), 0, 0x4041);
  title->RemoveStatus(kUiCanFocus);
  Add(title, false);
  const int okTop = c.bottom - 15;
  auto* ok = new UiPrompt(UiRect::Of(c.left + 50, okTop, c.left + 89, c.bottom - 3), MsgGetText(93), kOkId, 0x8080);
  ok->RemoveStatus(kUiCanFocus);
  Add(ok, false);
  std::vector<std::string> texts;
  texts.reserve(items_.size());
  for (const FinListItem& item : items_) texts.push_back(item.text);
  const ItemTexts source(std::move(texts));
  const int listTop = title->realRect.bottom + 5;
  // The note above OK as tall as its broken lines (and the view's margins) need; the list
  // takes the room above it.
  auto* note = new UiTextView(UiRect::Of(c.left + 10, okTop - 40, c.right - 10, okTop - 10), 0, 0x441, MsgGetText(2141),
                              1000);
  // The note is first made at a provisional height to find out how many lines its text breaks
  // into. Three lines of 10 need 34 rows, so it starts 40 above the OK button's top and ends 7
  // above it.
  const int noteTop = okTop - 6 - (note->LineCount() * note->LineHeight() + 4);
  note->Resize(UiRect::Of(c.left + 10, noteTop, c.right - 10, okTop - 7));
  list_ = new UiListBox(UiRect::Of(c.left + 10, listTop, c.right - 10, noteTop - 6), &source, kListId, 0x0002);
  list_->SetScrollMode(2);
  Add(list_, false);
  note->RemoveStatus(kUiCanFocus);
  Add(note, false);
}

UiObject* FinCashListDialog::FocusTarget() { return list_ ? static_cast<UiObject*>(list_) : Dialog::FocusTarget(); }

int16_t FinCashListDialog::Message(UiMessage& m) {
  if (m.type == kUiMsgSignalBase + 16 * kOkId + kSignalPress) {
    const int selected = list_ ? list_->SelectedIndex() : -1;
    // With nothing selected the caller's strings stay unchanged, so a caller that wants to detect
    // this must set them beforehand.
    if (selected >= 0 && selected < static_cast<int>(items_.size())) {
      *folder_ = items_[static_cast<size_t>(selected)].folder;
      *name_ = items_[static_cast<size_t>(selected)].name;
    }
  }
  return Dialog::Message(m);
}

// ---------------------------------------------------------------------------
// FinWindow

FinWindow::FinWindow(const UiRect& rect, AppFrame* frame, const char* folder, const char* name)
    : AppWindow(rect, nullptr, nullptr, frame),
      folder_(folder && *folder ? folder : kDefaultFolder),
      name_(name && *name ? name : kDefaultName) {
  type = kNumber;
  // The pages below are given this pointer, so the history has to exist before them and be deleted
  // after them.
  history_ = new FinHistory(this);
  const UiRect c = clientRect;
  area_ = new UiWindow(UiRect::Of(c.left, c.top, c.right, c.bottom - 13), 0);
  area_->RemoveStatus(kUiCanFocus);
  area_->SetScrollMode(2);
  Add(area_, false);
  // All pages are made now and reused. Until ShowPage adds one to the area they have no parent,
  // which is why the destructor has to delete them itself.
  for (int32_t k = 0; k < kFinKindCount; ++k)
    pages_[k] = FinCreatePage(k, UiRect::Of(c.left, c.top, c.right - 1, c.top + 20), history_, this);
  const int lineHeight = UiGetDefaultFont() ? UiGetDefaultFont()->height : 10;
  // Room for four lines of help plus 15 for the tab row and margins: a font height of 10 gives 55.
  const int strip = kHelpLines * lineHeight + 15;
  notebook_ = new FinInfoNotebook(UiRect::Of(c.left, c.bottom - strip + 1, c.right, c.bottom), 2);
  notebook_->RemoveStatus(kUiCanFocus);
  help_ = new UiTextView(UiRect::Of(0, 0, 50, 20), 0, 0xA441, "", 1000);
  help_->SetScrollMode(2);
  format_ = new UiWindow(UiRect::Of(0, 0, 50, 20), 0);
  format_->RemoveStatus(kUiCanFocus);
  format_->SetScrollMode(2);
  notebook_->SetTabText(0, MsgGetText(1860));
  notebook_->SetTabText(1, MsgGetText(1861));
  notebook_->SetPageClient(0, help_);
  notebook_->SetPageClient(1, format_);
  const UiRect keyboard = SoftKeyboardFactoryRect1();
  // Only the Format tab gets a rectangle of its own, measured from the soft keyboard's height; the
  // Help tab keeps the strip given to the constructor.
  notebook_->SetTabRect(1, UiRect::Of(c.left, c.bottom - (keyboard.bottom - keyboard.top + 1) + 4 + 1, c.right,
                                      c.bottom));
  // From here on, folding or switching a tab refits the page area. The callback holds this
  // window's pointer, so the notebook must not outlive the window.
  notebook_->SetLayoutHook([this] { Relayout(); });
  Add(notebook_, false);
}

FinWindow::~FinWindow() {
  // Does nothing if closing already saved the history. Setting saved_ afterwards keeps any later
  // call during teardown from writing again.
  SaveHistory();
  saved_ = true;
  // The shown page is left out because it is a child of area_ and goes with it; deleting it here
  // as well would free it twice.
  for (int32_t k = 0; k < kFinKindCount; ++k)
    if (pages_[k] && pages_[k] != shown_) delete pages_[k];
  // The pages point at the history's nodes: the window's children go before the history.
  while (UiObject* child = firstChild) {
    // Taking the child off the list before deleting it is what moves the loop on to the next one.
    RemoveAndPurge(child);
    delete child;
  }
  delete history_;
}

AppWindow* FinWindowMaker(const UiRect& rect, AppFrame* frame, int32_t, AppWindow*) {
  return new FinWindow(rect, frame);
}

void FinInstallWindow() { AppRegisterWindowClass(FinWindow::kNumber, FinWindowMaker); }

// Ends the page area one row above the notebook. The notebook's hook calls it after a fold or a
// tab change, and Resize calls it directly.
void FinWindow::Relayout() {
  UiRect r = area_->realRect;
  r.bottom = static_cast<int16_t>(notebook_->realRect.top - 1);
  if (r != area_->realRect) area_->Resize(r);
}

void FinWindow::Resize(const UiRect& rect) {
  AppWindow::Resize(rect);
  // Without both parts there is nothing to lay out, so the call stops after the base class has
  // taken the new rectangle.
  if (!notebook_ || !area_) return;
  // The notebook places itself at the window's bottom as it is, collapsed to its tab row or
  // open: moved up by its whole height, a collapsed one stood open with its symbol still
  // saying closed, and the page area above it kept a sliver of the start page's names.
  UiMessage moved;
  moved.type = 23;
  moved.target = notebook_;
  notebook_->Message(moved);
  // Needed here because the notebook's handling of message 23 places it without calling the layout
  // hook.
  Relayout();
}

UiObject* FinWindow::FocusTarget() {
  if (shown_)
    if (UiObject* target = shown_->FocusTarget()) return target;
  return AppWindow::FocusTarget();
}

// --- bars --------------------------------------------------------------------------------------

ToolBar* FinWindow::CreateToolBar() {
  if (!Frame()) return nullptr;
  auto* bar = new AppToolBar(Frame()->ToolAreaRect());
  auto button = [](uint16_t command) {
    return new UiIcon(ToolButtonRect(), UiToolIcon(command), command, kUiCtlEnabled, 12, true);
  };
  // These two pointers are kept so that UpdateHistoryButtons can enable or disable the buttons;
  // DropBars has to clear them before the bar goes away.
  back_ = button(kFinBackButton);
  forward_ = button(kFinForwardButton);
  bar->AddToolButton(back_, false);
  bar->AddToolButton(forward_, false);
  // Cut, Copy and Paste of the focused field.
  for (uint16_t command = 1026; command <= 1028; ++command) bar->AddToolButton(button(command), false);
  return bar;
}

UiObject* FinWindow::CreateStatusLine() { return new LabeledFieldPanel; }

void FinWindow::SetupStatusLine(UiObject* statusLine) {
  auto* panel = dynamic_cast<LabeledFieldPanel*>(statusLine);
  if (!panel) return;
  int width = 0, height = 0;
  panel->TextExtent("Solve", &width, &height);
  // Makes four fields with successive ids, each wide enough for the word Solve. They start empty,
  // and SetToolText fills them by id.
  for (uint16_t id = kFinSolveButton; id < kFinSolveButton + 4; ++id) panel->AddField(width + 2, id, "");
  for (UiObject* item = panel->firstChild; item; item = item->next) item->RemoveStatus(kUiCanFocus);
}

void FinWindow::BuildBars() {
  AppWindow::BuildBars();
  UpdateHistoryButtons();
  if (notLoaded_) {
    // The flag is cleared before loading, so building the bars again later does not read the
    // history a second time. Loading waits until now because it shows a page and sets the buttons,
    // which use the bars.
    notLoaded_ = false;
    LoadHistory();
  }
}

void FinWindow::DropBars() {
  // Cleared before the base class drops the bars, so no call made meanwhile can reach a button
  // that is gone.
  back_ = nullptr;
  forward_ = nullptr;
  AppWindow::DropBars();
}

const UiMenuLongItem* FinWindow::MenuItems() const {
  // The menus in screen order: the bar left to right, each menu top to bottom.
  static UiMenuLongItem calculations[kFinKindCount];
  static bool made = false;
  if (!made) {
    made = true;
    // The table is static and filled once, on first use. The last kind gets no entry, since its
    // slot holds the end mark. Entry k sends command 2900 + k, from which Message recovers k.
    for (int32_t k = 0; k < kFinKindCount - 1; ++k)
      calculations[k] = {FinKindName(k), -1, static_cast<uint16_t>(kFirstCalculation + k), kUiMenuEnabled, nullptr};
    calculations[kFinKindCount - 1] = {nullptr, -1, 0, 0, nullptr};
  }
  static const UiMenuLongItem edit[] = {
      {nullptr, 44, 1026, kUiMenuEnabled, nullptr},   {nullptr, 45, 1027, kUiMenuEnabled, nullptr},
      {nullptr, 46, 1028, kUiMenuEnabled, nullptr},   {nullptr, 123, 1029, kUiMenuEnabled, nullptr},
      {nullptr, 2111, 1996, kUiMenuEnabled, nullptr}, {"", -1, 0, kUiMenuGroupBreak | kUiMenuSeparator, nullptr},
      {nullptr, 2100, 1995, kUiMenuEnabled, nullptr}, {nullptr, 48, 1031, kUiMenuEnabled, nullptr},
      {nullptr, -1, 0, 0, nullptr},
  };
  static const UiMenuLongItem menus[] = {
      {nullptr, 1859, 0, kUiMenuEnabled, calculations},
      {nullptr, 41, 0, kUiMenuEnabled, edit},
      {nullptr, -1, 0, 0, nullptr},
  };
  return menus;
}

void FinWindow::SetToolText(uint16_t id, const char* text) {
  if (auto* panel = dynamic_cast<LabeledFieldPanel*>(StatusLine()))
    if (StatusField* field = panel->Field(id)) {
      field->SetText(text ? text : "");
      // The status line shows the new words at once, as a whole redraw would.
      if (field->status & kUiVisible) field->RepaintNow();
    }
}

void FinWindow::ShowHelpText(int32_t message, bool show) {
  help_->SetText(MsgGetText(message));
  // Without show the text is replaced but the notebook stays on its present tab, folded or open.
  if (show) notebook_->ShowTab(0);
  help_->RepaintNow();
}

// --- pages -------------------------------------------------------------------------------------

void FinWindow::ShowPage(int32_t kind) {
  FinCalcPage* page = Page(kind);
  if (!page) return;
  if (page != shown_) {
    // The false keeps the old page alive after removal: pages_ still points to it and a later
    // visit uses it again.
    if (shown_) area_->Remove(shown_, false);
    const UiRect a = area_->clientRect;
    // The page takes the area's width but keeps its own height, so one taller than the area can
    // scroll.
    page->Resize(UiRect::Of(a.left, a.top, a.right - 1, a.top + page->realRect.Height() - 1));
    area_->Add(page, true);
    shown_ = page;
    // A shorter page leaves the longer one's lower rows to the area: all of it is drawn anew.
    if (area_->status & kUiVisible) area_->RepaintNow();
  }
  // Runs even if the page was already shown, because two neighbouring calculations in the history
  // can be of the same kind and share one page object while their data differs.
  shown_->Activate(format_);
}

void FinWindow::RefreshPages() {
  for (FinCalcPage* page : pages_)
    if (page) page->ClearDisplay();
}

void FinWindow::UpdateHistoryButtons() {
  const FinHistoryNode* current = history_->Current();
  const auto set = [](UiIcon* button, bool on) {
    if (!button) return;
    if (on)
      button->Enable();
    else
      button->Disable();
  };
  set(back_, current && current != history_->First());
  set(forward_, current && current != history_->Last());
  RefreshToolBar();
}

void FinWindow::LoadHistory() {
  std::string folder = folder_, name = name_;
  bool ownNames = true;
  const char* first = UiGetFirstString();
  const char* second = UiGetSecondString();
  // A pair of names handed over by the opener replaces the window's own folder and name for this
  // load. The pair is cleared at once so that it is not used again by a later window.
  if (first && second) {
    folder = first;
    name = second;
    ownNames = false;
    UiSetStringPair(nullptr, nullptr);
  }
  {
    McsVarReader in(name.c_str(), folder.c_str(), kHistoryType);
    if (in.Exists()) {
      history_->Load(in);
      // A history that did not read whole stays where it is: the window starts afresh,
      // and writes over it only once the user has started a calculation.
      if (in.Failed()) {
        loadFailed_ = true;
      } else if (ownNames) {
        // The window's own variable is deleted once it has loaded whole, as the history now lives
        // in memory and SaveHistory writes it back under the same name. A variable named by the
        // opener is kept.
        McsDeleteVariable(folder.c_str(), name.c_str());
      }
    }
  }
  // Shows the page of whichever node loading left current; with no current node, no page is put in
  // the area.
  if (history_->Current()) ShowPage(history_->Current()->kind);
  UpdateHistoryButtons();
}

int FinWindow::SaveHistory() {
  // Set after a successful save on closing, so that the destructor does not write the same history
  // again.
  if (saved_) return 0;
  if (loadFailed_) {
    const FinHistoryNode* current = history_->Current();
    // After a failed load, a history that holds no more than the start page is not worth replacing
    // the stored one, so nothing is written and the call counts as a success.
    const bool onlyStart = history_->NodeCount() <= 1 && (!current || current->kind == kFinStartPage);
    if (onlyStart) return 0;
  }
  McsVarWriter out(name_.c_str(), folder_.c_str(), kHistoryType);
  // Save runs twice on the same writer, before and after StartWritingPass, so the history must not
  // change between the two runs.
  history_->Save(out);
  out.StartWritingPass();
  history_->Save(out);
  return out.Failed() ? out.ErrorCode() : 0;
}

void FinWindow::NewCalculation(int32_t kind) {
  // In a split screen the window fills just one pane, so the notebook is folded to leave the page
  // more room.
  if (SameRect(realRect, SysGetUpperPaneRect()) || SameRect(realRect, SysGetLowerPaneRect()))
    notebook_->SelectTabCollapsed(0);
  // Taken before NewPage makes another node current. The start page does not count as a previous
  // calculation, so nothing is carried over from it.
  const FinHistoryNode* previous = history_->Current();
  const bool hadPrevious = previous && previous->kind != kFinStartPage;
  FinPageData* previousData = hadPrevious ? previous->data : nullptr;
  history_->NewPage(kind);
  ShowPage(kind);
  // The order matters: the reused page is emptied first, shared values are then copied into the
  // new node, and ShowValues comes last so that the copied values appear.
  if (shown_) shown_->ClearFields();
  FinFormat format;
  // Setting 8 decides whether values shared with the previous calculation are carried into the new
  // one.
  if (format.Get(8) && previousData && history_->Current() && history_->Current()->data)
    history_->Current()->data->CopyCommonFields(*previousData);
  if (shown_) shown_->ShowValues();
  UpdateHistoryButtons();
}

void FinWindow::DeletePage() {
  history_->RemoveCurrent();
  // Removing a node makes another one current, which may be of a different kind, so the page is
  // chosen anew from it.
  if (history_->Current()) ShowPage(history_->Current()->kind);
  UpdateHistoryButtons();
  // Back on the start page the notebook folds, as it does in ClearAll.
  if (history_->Current() && history_->Current()->kind == kFinStartPage) notebook_->SelectTabCollapsed(0);
}

void FinWindow::ClearAll() {
  notebook_->SelectTabCollapsed(0);
  // Messages still queued for the page are dropped before the history is reset, since they were
  // sent for calculations that are about to vanish.
  if (shown_)
    if (MessageQueue* q = UiGetMessageQueue()) q->PurgeTarget(shown_);
  history_->Reset();
  RefreshPages();
  ShowPage(kFinStartPage);
  UpdateHistoryButtons();
}

// --- messages ----------------------------------------------------------------------------------

int16_t FinWindow::Message(UiMessage& m) {
  const uint16_t t = m.type;
  if (t == kUiMsgClose || t == kUiMsgQuitRequest) {
    const int result = SaveHistory();
    SysSetSaveResult(result);
    // saved_ is set only on success, so after a failed save the destructor tries once more.
    if (result == 0) saved_ = true;
    return AppWindow::Message(m);
  }
  if (t == kUiMsgSaveRequest) {
    // A plain save request leaves saved_ unset, because the user may go on calculating and closing
    // must then save again.
    SaveHistory();
    return AppWindow::Message(m);
  }
  if (t == Command(1029) || t == kMsgClear) {
    ObjectManager* manager = UiGetObjectManager();
    UiObject* focused = manager ? manager->CurrentInputTarget() : nullptr;
    // Clear acts only on an entry field inside the shown page, so focus in the notebook or
    // elsewhere leaves the data untouched. The message counts as handled either way.
    if (focused && focused->type == kEntryFieldType && shown_ && shown_->IsAncestorOf(focused)) {
      if (auto* field = dynamic_cast<NumberField*>(focused)) {
        field->SetText("");
        field->RepaintNow();
      }
      // Clears the stored value along with the visible text, or the next ShowValues would bring
      // the old number back. The field's number is its control id less kFinControlBase.
      if (history_->Current() && history_->Current()->data)
        history_->Current()->data->ClearField(static_cast<int32_t>(focused->id) - kFinControlBase);
    }
    return 0;
  }
  if (t == Command(212) || t == Command(228)) {
    AppOpenWindowThroughHook(t == Command(212) ? 212 : 228, 0, 1);
    return 0;
  }
  if (t == kMsgBroadcast) {
    if (m.data == 1950) {
      // A broadcast of 1950 refreshes the shown page from the current format. Each setting is
      // stored first, and then the page's label and the panel's list are told directly, so both
      // read the new value.
      history_->SnapshotFormat();
      if (shown_) {
        if (FinPageData* data = shown_->Data()) {
          const FinFormat format;
          for (int32_t i = 0; i < static_cast<int32_t>(data->Settings().size()); ++i) {
            data->SetSetting(i, format.Get(data->Settings()[static_cast<size_t>(i)].index));
            UiMessage button;
            button.type = kFinMsgSettingButton;
            button.data = static_cast<uint16_t>(i);
            shown_->Message(button);
            if (FinSettingsPanel* panel = shown_->Panel()) {
              UiMessage choice;
              choice.type = kFinMsgSettingChoice;
              choice.data = static_cast<uint16_t>(i);
              panel->Message(choice);
            }
          }
        }
      }
    }
    if ((m.data == 1950 || m.data == 1907 || m.data == 1911) && shown_) {
      // What the user has typed is captured before the fields are written again; in the other
      // order, unsaved entries would be overwritten.
      shown_->CaptureAllFields();
      shown_->ShowValues();
    }
    return AppWindow::Message(m);
  }
  // The settings panel posts this message to the window it was given, and the shown page does the
  // actual work. Without a page it is dropped.
  if (t == kFinMsgSettingButton) return shown_ ? shown_->Message(m) : 0;
  if (t == kFinMsgSettingChoice) return shown_ && shown_->Panel() ? shown_->Panel()->Message(m) : 0;
  if (t == Command(1031)) {
    if (SysConfirmClearAll() == kSysBoxOk) ClearAll();
    return 0;
  }
  if (t == Command(1995)) {
    // Resets the data of the current calculation only; the other nodes of the history keep theirs.
    if (history_->Current() && history_->Current()->data) history_->Current()->data->Reset();
    if (shown_) shown_->ClearDisplay();
    return 0;
  }
  if (t == Command(1996)) {
    DeletePage();
    return 0;
  }
  if (t == Command(kFinForwardButton) || t == kUiMsgSignalBase + 16 * kFinForwardButton + kSignalPress) {
    // Both the menu command and the button's press signal arrive here. The comparison also covers
    // an empty history, where both sides are null and the step is skipped.
    if (history_->Current() != history_->Last()) {
      history_->Forward();
      ShowPage(history_->Current()->kind);
      UpdateHistoryButtons();
    }
    return 0;
  }
  if (t == Command(kFinBackButton) || t == kUiMsgSignalBase + 16 * kFinBackButton + kSignalPress) {
    // The mirror of Forward: at the first node nothing moves, even if the command comes by another
    // way than the disabled button.
    if (history_->Current() != history_->First()) {
      history_->Back();
      ShowPage(history_->Current()->kind);
      UpdateHistoryButtons();
    }
    return 0;
  }
  // Accepts the calculation commands, which lie 16 apart: 46584 - 46536 = 48 gives kind 3. The
  // upper bound stops before the last kind, which has no menu entry.
  if (t >= Command(kFirstCalculation) && t <= Command(kFirstCalculation + kFinKindCount - 2) &&
      (t - Command(kFirstCalculation)) % 16 == 0) {
    NewCalculation((t - Command(kFirstCalculation)) / 16);
    return 0;
  }
  if (t >= kUiMsgSignalBase && shown_) {
    // Dropping the low four bits leaves the sender's id. Signals from the four status fields and
    // the notebook go to the shown page; others fall through to the base class.
    const int from = (t - kUiMsgSignalBase) >> 4;
    if ((from >= kFinSolveButton && from <= kFinSolveButton + 3) || from == kFinNotebookId) return shown_->Message(m);
  }
  return AppWindow::Message(m);
}
