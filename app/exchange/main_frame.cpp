// Main frame, exchange view and client panes.
#include "app/exchange/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <algorithm>
#include <cstdio>
#include <utility>

#include "app/exchange/exchange_dialogs.h"
#include "app/exchange/glyph_text.h"
#include "app/exchange/wait_dialogs.h"
#include "app/model/home_folder.h"
#include "app/model/home_watch.h"
#include "app/model/item_kinds.h"
#include "link/link_session.h"

// Builds the main window and keeps it in step with the model. The frame owns the document, the
// commands and the view; the view has a handheld and a computer side, each a ClientPane with a
// tree beside a list. An item about to be read makes its pane swap the list, and a device that
// arrives becomes an item under the Tallyboxes root. Item events start a zero-length timer that
// leads to UpdateCommands. Teardown order matters throughout, because views and items use the
// document's fonts and the view's devices.
std::string HandheldNumbers::NextName() {
  // The index into used_ is the number itself, so slot 0 must exist and is passed over. The lowest
  // free number wins: with 1 and 3 taken the next is 2; with 1 to 3 taken slot 4 is appended.
  size_t number = 1;
  while (number < used_.size() && used_[number]) ++number;
  if (number == used_.size()) used_.push_back(0);
  used_[number] = 1;
  return "Tallybox" + std::to_string(number);
}

void HandheldNumbers::Release(const std::string& name) {
  unsigned number = 0;
  char rest = 0;
  // The %c catches trailing text: "Tallybox2" converts one field and frees 2, while "Tallybox2x"
  // converts two and is ignored. The range test keeps a number that was not given out here from
  // writing outside used_.
  if (std::sscanf(name.c_str(), "Tallybox%u%c", &number, &rest) == 1 && number > 0 && number < used_.size())
    used_[number] = 0;
}

// ---- client panes

ClientPane::ClientPane(const ItemHandle& root, ListViewClass firstList, QWidget* parent, ExchangeCommands* commands)
    : QSplitter(Qt::Horizontal, parent), commands_(commands), tree_(new PlaceTree(this, commands)) {
  setChildrenCollapsible(true);
  addWidget(tree_);
  // The class given here serves for the root; OnShowContents makes a new list for each item shown
  // later.
  list_ = new PlaceList(firstList, this, commands);
  addWidget(list_);
  tree_->SetRoot(root);
  list_->SetContainer(root);
  // A node opened shows names that may need a wider tree.
  connect(tree_, &QTreeWidget::itemExpanded, this, [this] {
    if (width() > 0 && height() > 0) LayOut(width());
  });
  if (root) {
    // Listening at the root is enough: the item about to be read comes as the argument.
    selection_ = std::make_unique<FunctionListener>(root.get(), ItemEvent::kAboutToRead,
                                                    [this](const ItemHandle& item) { OnShowContents(item); });
  }
}

ClientPane::~ClientPane() {
  // The listener goes first, so no event can build a new list while the pane is being taken down.
  selection_.reset();
  // Retired lists have left the splitter and have no parent to delete them. One whose deleteLater
  // has already run left a null QPointer, and deleting null does nothing.
  for (const QPointer<PlaceList>& list : retired_) delete list.data();
}

void ClientPane::OnShowContents(const ItemHandle& item) {
  // The old list may be the one whose event asked for this (Open from its context menu, a
  // double-click on one of its rows): it is taken out of the pane and told to let go of its
  // container now, but deleted only once that event has returned.
  PlaceList* old = std::exchange(list_, nullptr);
  if (old) old->Detach();
  const ListViewClass kind = item ? item->GetListViewClass() : ListViewClass::None;
  if (kind != ListViewClass::None) {
    // Made without a parent; replaceWidget or addWidget below hands it to the splitter.
    list_ = new PlaceList(kind, nullptr, commands_);
    list_->SetContainer(item);
  }
  if (old) {
    // Read before the swap, since taking the old list out of the pane also takes the focus from
    // it.
    const bool hadFocus = old->hasFocus();
    if (list_) {
      replaceWidget(indexOf(old), list_);
    } else {
      // An item without a list class leaves the tree alone in the pane; a later item with one gets
      // its list through addWidget.
      old->hide();
      old->setParent(nullptr);
    }
    // Entries of lists deleted since the last swap are dropped, so retired_ does not grow with
    // each item opened.
    std::erase_if(retired_, [](const QPointer<PlaceList>& list) { return list.isNull(); });
    retired_.emplace_back(old);
    old->deleteLater();
    if (hadFocus && list_) list_->setFocus();
  } else if (list_) {
    addWidget(list_);
  }
  LayOut(width());
}

void ClientPane::resizeEvent(QResizeEvent* event) {
  QSplitter::resizeEvent(event);
  if (width() > 0 && height() > 0) LayOut(width());
}

int ClientPane::TreeWidthFor(int width) const {
  // Forty per cent, or as wide as the names it shows need (nodes cut to "eNoteboo..." help no
  // one), but never more than the list's sixty.
  const int share = static_cast<int>(width * 0.4);
  QScrollBar* bar = tree_->verticalScrollBar();
  // The names, the frame on both sides, the scroll bar while it shows, and a few pixels to spare.
  const int needed = tree_->NamesWidth() + 2 * tree_->frameWidth() +
                     (bar && bar->isVisible() ? bar->sizeHint().width() : 0) + 4;
  // At width 500 the share is 200 and the upper bound 300: a need of 150 gives 200, 260 stays 260,
  // and 350 is cut to 300. In a very narrow pane the inner minimum can fall below the share (at
  // 30: 10 against 12); the outer max lifts it again, as std::clamp needs its upper bound not
  // below the lower.
  return std::clamp(needed, share, std::max(share, std::min(width - share, width - 20)));
}

void ClientPane::LayOut(int width) {
  if (width <= 0) return;
  const int treeWidth = TreeWidthFor(width);
  // A small minimum lets the splitter honour the sizes set next even in a narrow pane.
  if (list_) list_->setMinimumWidth(20);
  setSizes({treeWidth, width - treeWidth});
}

// ---- exchange view

TLExchangeView::TLExchangeView(TLExchangeDocument* document, QWidget* parent, ExchangeCommands* commands)
    : QWidget(parent), document_(document), splitter_(new QSplitter(Qt::Horizontal, this)) {
  handheldSide_ = new ClientPane(TallyboxesRoot(), ListViewClass::Folder, splitter_, commands);
  computerSide_ = new ClientPane(ComputerRoot(), ListViewClass::Image, splitter_, commands);
  splitter_->addWidget(handheldSide_);
  splitter_->addWidget(computerSide_);
  splitter_->setChildrenCollapsible(true);
  computerSide_->setMinimumWidth(20);
  ExchangeItem* tallyboxes = TallyboxesRoot().get();
  if (tallyboxes) {
    // connected_ counts the connected handhelds; the layout depends just on whether it is zero, so
    // it is redone at the first connection and at the last disconnection.
    listeners_.push_back(std::make_unique<FunctionListener>(tallyboxes, ItemEvent::kConnected, [this](const ItemHandle&) {
      if (connected_++ == 0) Relayout();
    }));
    listeners_.push_back(std::make_unique<FunctionListener>(tallyboxes, ItemEvent::kDisconnected, [this](const ItemHandle&) {
      // The test before the decrement keeps a disconnect without a matching connect from taking
      // the count below zero.
      if (connected_ > 0 && --connected_ == 0) Relayout();
    }));
    listeners_.push_back(std::make_unique<FunctionListener>(tallyboxes, ItemEvent::kShowHandheldSide, [this](const ItemHandle&) {
      showHandheldSide_ = true;
      Relayout();
    }));
  }
  computerSide_->setFocus();
}

TLExchangeView::~TLExchangeView() {
  // The callback and the listeners go before the handhelds are disconnected, so the events of that
  // work reach neither the frame nor a view that is half gone.
  onLayoutChanged = nullptr;
  listeners_.clear();
  // The notifier refers to the backend of devices_ and has to go before it.
  notifier_.reset();
  // The connected handhelds go with the view: their sessions use its devices.
  const auto handhelds = std::exchange(handhelds_, {});
  for (const auto& [path, item] : handhelds) {
    item->Disconnect();
    ExchangeItem::RemoveFromParent(item);
  }
  // Deleted here and not left to QWidget's destructor, which runs after the view's own members are
  // gone.
  delete splitter_;
  devices_.reset();
}

void TLExchangeView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Relayout();
}

void TLExchangeView::RecalcPaneLayout(int width, int height) {
  // The handheld side gets half the width or none: at 801 the sides are 400 and 401, or 0 and 801
  // when it is hidden. A connected handheld shows the side even if the user has switched it off.
  const int left = (showHandheldSide_ || connected_ > 0) ? width / 2 : 0;
  splitter_->setGeometry(0, 0, width, height);
  splitter_->setSizes({left, width - left});
  if (onLayoutChanged) onLayoutChanged();
}

void TLExchangeView::OnToggleTallyboxesView() {
  showHandheldSide_ = !showHandheldSide_;
  Relayout();
}

void TLExchangeView::AddConnectedHandheld(const std::string& devicePath, UsbDeviceHandle device) {
  // In a window that is not the main frame nothing is brought forward.
  if (auto* frame = dynamic_cast<CMainFrame*>(window())) frame->BringForward();
  const ItemHandle& root = TallyboxesRoot();
  if (!root) return;
  // The number is taken before the item exists, so a way out without an item has to give it back.
  const std::string name = numbers_.NextName();
  ItemHandle item;
  // A factory, when set, makes the item in place of the link session below.
  if (factory_) {
    item = factory_(document_, root.get(), name, devicePath, std::move(device));
  } else if (device) {
    UsbDeviceBackend* backend = devices_ ? devices_->Backend() : nullptr;
    auto session = std::make_shared<LinkSession>(std::move(device), backend, devicePath);
    item = new ConnectedTallyboxItem(document_, root.get(), name, &document_->RegularFont(), std::move(session));
    item->SetDisplayName(name);
  }
  if (!item) {
    numbers_.Release(name);
    return;
  }
  // Entered before Connect. The entry stays when connecting fails, so the number remains taken
  // until RemoveConnectedHandheld finds the path and releases it.
  handhelds_[devicePath] = item;
  root->AddExistingChild(item, true, false);
  if (item->Connect()) {
    item->Populate();
    root->Notify(ItemEvent::kChildrenChanged);
  } else {
    // A handheld that does not connect is taken out of the tree again, so it does not stand there
    // as usable.
    ExchangeItem::RemoveFromParent(item);
  }
}

void TLExchangeView::RemoveConnectedHandheld(const std::string& devicePath) {
  auto found = handhelds_.find(devicePath);
  if (found == handhelds_.end()) return;
  // The local handle keeps the item alive after the map entry is erased; its name is still needed
  // at the end.
  ItemHandle item = found->second;
  handhelds_.erase(found);
  item->Disconnect();
  ExchangeItem::RemoveFromParent(item);
  // Released last, so the number is free once the old item has left the tree.
  numbers_.Release(item->GetName());
}

ItemHandle TLExchangeView::HandheldOf(const std::string& devicePath) const {
  auto found = handhelds_.find(devicePath);
  return found == handhelds_.end() ? ItemHandle() : found->second;
}

void TLExchangeView::DisconnectAll() {
  if (handhelds_.empty() || !TallyboxesRoot()) return;
  OperationDialog dialog(this, &document_->RegularFont(), "Disconnecting", "Disconnecting Tallyboxes");
  dialog.HideCancel();
  dialog.show();
  // Lets the dialog paint before Disconnect holds up this thread. User input is left out, so a
  // click or key cannot start a command in between.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  TallyboxesRoot()->Disconnect();
  dialog.close();
}

void TLExchangeView::StartDiscovery(std::unique_ptr<HandheldDevices> devices) {
  // The old notifier refers to the old devices' backend, so it goes before devices_ is replaced.
  notifier_.reset();
  devices_ = std::move(devices);
  if (!devices_) return;
  // A problem is reported but does not end the start by itself; the missing backend below does.
  if (!devices_->Problem().empty()) ShowDeviceError(devices_->Problem());
  UsbDeviceBackend* backend = devices_->Backend();
  if (!backend) return;
  notifier_ = std::make_unique<DeviceNotifier>(
      *backend, *this,
      // From the backend's thread to the user-interface thread; dropped once the view is gone.
      [this](std::function<void()> work) { QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection); },
      [this](const std::string& text) { ShowDeviceError(text); });
  // Called once notifier_ is stored, so the view already holds it when devices are reported.
  ExchangeEnumerateDevices(*notifier_);
}

void TLExchangeView::OnDeviceArrival(UsbDeviceHandle device, const std::string& path) {
  AddConnectedHandheld(path, std::move(device));
}

void TLExchangeView::ShowDeviceError(const std::string& text) {
  if (ExchangePrompts* prompts = ExchangeCurrentPrompts()) {
    prompts->ShowErrorText("Error", text, false);
  } else {
    // Without prompts the text goes to stderr, so it is not lost.
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

// ---- main frame

namespace {

// The document's commands as data: id, main-menu text and accelerators.
struct CommandEntry {
  int id;
  const char* text;
  const char* keys;  // further accelerators, ";"-separated
};

// BuildCommands makes one action per row. The keys come from the third column; the part of the
// text after the tab is cut off there.
const CommandEntry kCommands[] = {
    {32772, "&New Folder", ""},
    {32773, "&Delete\tDel", "Del"},
    {32897, "&Rename\tF2", "F2"},
    {33071, "Change &Home Folder...", ""},
    {33089, "&Import...", ""},
    {146, "Install &Add-in...", ""},
    {57602, "&Close", ""},
    {57635, "C&ut\tCtrl+X", "Ctrl+X;Shift+Del"},
    {57634, "&Copy\tCtrl+C", "Ctrl+C;Ctrl+Ins"},
    {57637, "&Paste\tCtrl+V", "Ctrl+V;Shift+Ins"},
    {33035, "&Start Assistant...", ""},
    {33036, "&Clear Contents", ""},
    {33092, "&Import to Tallyboxes...", ""},
    {33093, "Install &Add-in to Tallyboxes...", ""},
    {33090, "&Restore to Tallyboxes...", ""},
    {33094, "&Paste to Tallyboxes...", ""},
    {33063, "&Start Auto-backup", ""},
    {33060, "&Backup", ""},
    {33061, "&Restore...", ""},
    {32876, "Br&owse Backups...", ""},
    {33075, "&Search RX-TL4 Manual", ""},
    {33097, "About &License Agreement...", ""},
    {57664, "&About RX-TL4...", ""},
    {251, "Toggle the Tallyboxes view.", ""},
    {57642, "Select &All", "Ctrl+A"},
    {57680, "Next Pane", "F6"},
    {57681, "Previous Pane", "Shift+F6"},
    {32882, "&Open", "Return"},
    {57603, "Save", "Ctrl+S"},
    // Accelerators the document gives no work: they do nothing.
    {57600, "New", "Ctrl+N"},
    {57601, "Open", "Ctrl+O"},
    {57643, "Undo", "Ctrl+Z;Alt+Backspace"},
    {32856, "", "Ctrl+R"},
};

// 0 stands for a separator. Each other id needs a row in kCommands: BuildCommands looks it up with
// actions_[id], which would yield a null action for an unknown one.
const std::pair<const char*, std::vector<int>> kMainMenu[] = {
    {"&File", {32772, 32773, 32897, 0, 33071, 0, 33089, 146, 0, 57602}},
    {"&Edit", {57635, 57634, 57637}},
    {"Handheld &Assistant", {33035, 33036, 0, 33092, 33093, 33090, 0, 33094}},
    {"&Backup", {33063, 33060, 33061, 0, 32876}},
    {"&Help", {33075, 0, 33097, 57664}},
};

// Commands the frame and the views do themselves; the others are the document's.
bool FrameCommand(int id) {
  // An id listed here gets no call to Execute, and UpdateCommands passes it by, so it needs a
  // connection of its own in BuildCommands to do anything.
  switch (id) {
    case 251: case 57642: case 57680: case 57681: case 57602: case 57603: case 32882:
    case 57600: case 57601: case 57643: case 32856:
      return true;
    default:
      return false;
  }
}

}  // namespace

CMainFrame::CMainFrame(const std::string& home)
    : document_(std::make_unique<TLExchangeDocument>(home.empty() ? ExchangeGetHomeFolder() : home)),
      commands_(nullptr),
      view_(nullptr),
      toolbar_(nullptr) {
  setWindowTitle(QString::fromLatin1(kMainFrameTitle));
  // Loaded before the view is built, since its items draw with these fonts.
  document_->RegularFont().Load("TBBasicFont.dll");
  document_->BoldFont().Load("TBBoldFont.dll");
  commands_ = new ExchangeCommands(document_.get(), this);
  // Start Assistant and the commands that end by starting it: options, then the waiting dialog.
  document_->SetAssistantRunner([this] { RunAssistant(this, *document_); });
  view_ = new TLExchangeView(document_.get(), this, commands_);
  setCentralWidget(view_);
  // Watched once the views listen, so that every change the watch reports shows.
  watch_ = std::make_unique<HomeFolderWatch>(*document_);
  watch_->WatchFolder(document_->HomeFolder());
  commands_->SetHomeWatch(watch_.get());  // Change Home Folder moves it
  BuildCommands();
  statusBar();
  // Set after BuildCommands, because UpdateCommands works on the actions made there.
  view_->onLayoutChanged = [this] { UpdateCommands(); };
  // The actions follow the selection and the items' changes, once the event has been handled.
  updateSoon_.setSingleShot(true);
  // Starting a pending timer just restarts it, so a burst of events, such as ten items added in a
  // row, leads to one UpdateCommands.
  updateSoon_.setInterval(0);
  connect(&updateSoon_, &QTimer::timeout, this, &CMainFrame::UpdateCommands);
  commands_->onChanged = [this] { updateSoon_.start(); };
  for (const ItemHandle& root : {document_->TallyboxesRoot(), document_->ComputerRoot()}) {
    if (!root) continue;
    for (int code : {ItemEvent::kAdded, ItemEvent::kRemoved, ItemEvent::kChanged, ItemEvent::kAboutToRead,
                     ItemEvent::kCutMark, ItemEvent::kCutMarkRemoved, ItemEvent::kTransferEnded})
      listeners_.push_back(std::make_unique<FunctionListener>(root.get(), code, [this](const ItemHandle&) { updateSoon_.start(); }));
  }
  resize(800, 600);
  UpdateCommands();
}

CMainFrame::~CMainFrame() {
  // The view holds the items that draw with the document's fonts, and the commands listen to
  // the document's roots: both go before the document, and the watch changes items first.
  watch_.reset();
  listeners_.clear();
  // The runner captured this frame and must not stay behind in the document.
  document_->SetAssistantRunner(nullptr);
  // Deleted by hand: as children of the window they would otherwise go in QWidget's destructor,
  // after document_ has already been destroyed.
  delete view_;
  delete commands_;
}

void CMainFrame::BuildCommands() {
  for (const CommandEntry& entry : kCommands) {
    QString text = QString::fromLatin1(entry.text);
    // "&Delete\tDel" becomes "&Delete"; the menu shows the key from the action's shortcut.
    text = text.section(QLatin1Char('\t'), 0, 0);
    auto* action = new QAction(text, this);
    QList<QKeySequence> keys;
    // "Ctrl+X;Shift+Del" gives two sequences, and an empty string gives none because empty parts
    // are skipped.
    for (const QString& key : QString::fromLatin1(entry.keys).split(QLatin1Char(';'), Qt::SkipEmptyParts))
      keys.push_back(QKeySequence(key));
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setData(entry.id);
    // Added to the frame itself, so the keys of commands that stand in no menu, such as Ctrl+A,
    // work too.
    addAction(action);
    actions_[entry.id] = action;
    if (!FrameCommand(entry.id)) {
      connect(action, &QAction::triggered, this, [this, id = entry.id] {
        commands_->Execute(id);
        UpdateCommands();
      });
    }
  }
  for (const auto& [title, ids] : kMainMenu) {
    QMenu* menu = menuBar()->addMenu(QString::fromLatin1(title));
    // Refreshed again on opening, in case a state changed without an event that the frame listens
    // to.
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommands);
    for (int id : ids) {
      if (id == 0) {
        menu->addSeparator();
      } else {
        menu->addAction(actions_[id]);
      }
    }
  }
  toolbar_ = addToolBar(QStringLiteral("Toolbar"));
  toolbar_->setMovable(false);
  QStyle* style = this->style();
  // The desktop theme's pictures of the commands; the style's where the theme has none.
  const auto themed = [style](const char* name, QStyle::StandardPixmap fallback) {
    return QIcon::fromTheme(QString::fromLatin1(name), style->standardIcon(fallback));
  };
  // The style has no picture of a copy (its file picture is a blank page): ours stands in.
  actions_[57634]->setIcon(QIcon::fromTheme(QStringLiteral("edit-copy"), QIcon(QStringLiteral(":/items/copy.xpm"))));
  actions_[57637]->setIcon(themed("edit-paste", QStyle::SP_DialogSaveButton));
  actions_[32773]->setIcon(themed("edit-delete", QStyle::SP_TrashIcon));
  actions_[32772]->setIcon(themed("folder-new", QStyle::SP_FileDialogNewFolder));
  actions_[251]->setIcon(style->standardIcon(QStyle::SP_ComputerIcon));
  actions_[251]->setCheckable(true);
  toolbar_->addAction(actions_[57634]);
  toolbar_->addAction(actions_[57637]);
  toolbar_->addAction(actions_[32773]);
  toolbar_->addSeparator();
  toolbar_->addAction(actions_[32772]);
  toolbar_->addSeparator();
  toolbar_->addAction(actions_[251]);

  connect(actions_[251], &QAction::triggered, this, [this] { view_->OnToggleTallyboxesView(); });
  // Close goes through the window's close path, so connected handhelds are disconnected.
  connect(actions_[57602], &QAction::triggered, this, &QWidget::close);
  connect(actions_[57680], &QAction::triggered, this, [this] { MoveFocus(1); });
  connect(actions_[57681], &QAction::triggered, this, [this] { MoveFocus(-1); });
  connect(actions_[57642], &QAction::triggered, this, [this] {
    // With the focus anywhere but in a list, Select All does nothing.
    if (auto* list = dynamic_cast<PlaceList*>(focusWidget())) list->selectAll();
  });
  connect(actions_[32882], &QAction::triggered, this, &CMainFrame::Open);
}

void CMainFrame::Open() {
  QWidget* focus = focusWidget();
  // The same command opens or closes a tree node or opens the list's current row, whichever has
  // the focus; elsewhere it does nothing.
  if (auto* tree = dynamic_cast<PlaceTree*>(focus)) {
    if (tree->currentItem()) tree->OpenOrClose(tree->currentItem());
  } else if (auto* list = dynamic_cast<PlaceList*>(focus)) {
    list->OpenCurrent();
  }
}

QAction* CMainFrame::Action(int command) const {
  // Looked up with find, because operator[] would add a null action that UpdateCommands would then
  // trip over.
  auto found = actions_.find(command);
  return found == actions_.end() ? nullptr : found->second;
}

void CMainFrame::UpdateCommands() {
  for (auto& [id, action] : actions_) {
    if (FrameCommand(id)) continue;
    // Filled in when a command wants another wording; left empty, the action keeps its text.
    std::optional<QString> text;
    const bool enabled = commands_->Update(id, &text);
    action->setEnabled(enabled && ExchangeCommands::HasWork(id));
    if (text) action->setText(*text);
  }
  QAction* toggle = actions_[251];
  // While a handheld is connected its side shows anyway, so the button is checked and disabled.
  // setChecked does not emit triggered, so this does not toggle the view.
  toggle->setChecked(view_->ShowHandheldSide() || view_->ConnectedCount() > 0);
  toggle->setEnabled(view_->ConnectedCount() == 0);
}

void CMainFrame::BringForward() {
  // show and raise leave a minimized window minimized, so it is restored first.
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

QWidget* CMainFrame::PaneOfFocus() const {
  for (ClientPane* pane : {view_->HandheldSide(), view_->ComputerSide()}) {
    for (QWidget* widget : {static_cast<QWidget*>(pane->Tree()), static_cast<QWidget*>(pane->List())}) {
      // A pane may have no list, hence the null test.
      if (widget && widget->hasFocus()) return widget;
    }
  }
  return nullptr;
}

void CMainFrame::MoveFocus(int step) {
  // The panes in order: handheld tree and list, computer tree and list; hidden ones are skipped.
  std::vector<QWidget*> panes;
  for (ClientPane* pane : {view_->HandheldSide(), view_->ComputerSide()}) {
    // A side the splitter has shrunk to nothing has width 0, and the focus would vanish into it.
    if (pane->width() == 0) continue;
    panes.push_back(pane->Tree());
    if (pane->List()) panes.push_back(pane->List());
  }
  if (panes.empty()) return;
  QWidget* current = PaneOfFocus();
  // Stays 0 when no pane has the focus, so either direction then starts at the first pane.
  int at = 0;
  for (size_t i = 0; i < panes.size(); ++i) {
    if (panes[i] == current) at = static_cast<int>(i) + step;
  }
  const int count = static_cast<int>(panes.size());
  // The remainder of a negative number is negative in C++, so count is added before the second
  // one. With four panes, stepping on from the last gives 4, then 0; stepping back from the first
  // gives -1, then 3.
  panes[static_cast<size_t>(((at % count) + count) % count)]->setFocus(Qt::ShortcutFocusReason);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // Disconnected while the window is still visible, so the progress dialog has it as a background;
  // the window is hidden afterwards.
  view_->DisconnectAll();
  hide();
  event->accept();
}
