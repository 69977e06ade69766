// Main frame, exchange view and client panes.
#include "app/exchange/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <cstdio>

#include "app/exchange/exchange_dialogs.h"
#include "app/exchange/glyph_text.h"

PlaceRootItem::PlaceRootItem(TLExchangeDocument* document, ExchangeItemKind kind, const std::string& name,
                             HhFontLibrary* glyphs)
    : HubItem(document, nullptr, name, glyphs), kind_(kind) {
  SetDisplayName(name);
}

bool PlaceRootItem::Disconnect() {
  // A copy: disconnecting may take children out of the tree.
  const std::vector<ItemHandle> children = Children();
  for (const ItemHandle& child : children) {
    if (child && child != Placeholder()) child->Disconnect();
  }
  return true;
}

std::string HandheldNumbers::NextName() {
  size_t number = 1;
  while (number < used_.size() && used_[number]) ++number;
  if (number == used_.size()) used_.push_back(0);
  used_[number] = 1;
  return "Tallybox" + std::to_string(number);
}

void HandheldNumbers::Release(const std::string& name) {
  unsigned number = 0;
  char rest = 0;
  if (std::sscanf(name.c_str(), "Tallybox%u%c", &number, &rest) == 1 && number > 0 && number < used_.size())
    used_[number] = 0;
}

// ---- client panes

ClientPane::ClientPane(const ItemHandle& root, ListViewClass firstList, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent), tree_(new PlaceTree(this)) {
  setChildrenCollapsible(true);
  addWidget(tree_);
  list_ = new PlaceList(firstList, this);
  addWidget(list_);
  tree_->SetRoot(root);
  list_->SetContainer(root);
  if (root) {
    selection_ = std::make_unique<FunctionListener>(root.get(), ItemEvent::kAboutToRead,
                                                    [this](const ItemHandle& item) { OnShowContents(item); });
  }
}

void ClientPane::OnShowContents(const ItemHandle& item) {
  delete list_;
  list_ = nullptr;
  const ListViewClass kind = item ? item->GetListViewClass() : ListViewClass::None;
  if (kind == ListViewClass::None) return;
  list_ = new PlaceList(kind, this);
  addWidget(list_);
  list_->SetContainer(item);
  LayOut(width());
}

void ClientPane::resizeEvent(QResizeEvent* event) {
  QSplitter::resizeEvent(event);
  if (width() > 0 && height() > 0) LayOut(width());
}

void ClientPane::LayOut(int width) {
  if (width <= 0) return;
  const int treeWidth = static_cast<int>(width * 0.4);
  if (list_) list_->setMinimumWidth(20);
  setSizes({treeWidth, width - treeWidth});
}

// ---- exchange view

TLExchangeView::TLExchangeView(TLExchangeDocument* document, QWidget* parent)
    : QWidget(parent),
      tallyboxes_(new PlaceRootItem(document, ExchangeItemKind::TallyboxesRoot, "Tallyboxes", &document->BoldFont())),
      computer_(new PlaceRootItem(document, ExchangeItemKind::ComputerRoot, "Computer", &document->BoldFont())),
      splitter_(new QSplitter(Qt::Horizontal, this)),
      document_(document) {
  handheldSide_ = new ClientPane(tallyboxes_, ListViewClass::Folder, splitter_);
  computerSide_ = new ClientPane(computer_, ListViewClass::Folder, splitter_);
  splitter_->addWidget(handheldSide_);
  splitter_->addWidget(computerSide_);
  splitter_->setChildrenCollapsible(true);
  computerSide_->setMinimumWidth(20);
  listeners_.push_back(std::make_unique<FunctionListener>(tallyboxes_.get(), ItemEvent::kConnected, [this](const ItemHandle&) {
    if (connected_++ == 0) Relayout();
  }));
  listeners_.push_back(
      std::make_unique<FunctionListener>(tallyboxes_.get(), ItemEvent::kDisconnected, [this](const ItemHandle&) {
        if (connected_ > 0 && --connected_ == 0) Relayout();
      }));
  listeners_.push_back(
      std::make_unique<FunctionListener>(tallyboxes_.get(), ItemEvent::kShowHandheldSide, [this](const ItemHandle&) {
        showHandheldSide_ = true;
        Relayout();
      }));
  computerSide_->setFocus();
}

TLExchangeView::~TLExchangeView() {
  // The panes' listeners go before the roots they registered with.
  listeners_.clear();
  delete splitter_;
}

void TLExchangeView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Relayout();
}

void TLExchangeView::RecalcPaneLayout(int width, int height) {
  const int left = (showHandheldSide_ || connected_ > 0) ? width / 2 : 0;
  splitter_->setGeometry(0, 0, width, height);
  splitter_->setSizes({left, width - left});
  if (onLayoutChanged) onLayoutChanged();
}

void TLExchangeView::OnToggleTallyboxesView() {
  showHandheldSide_ = !showHandheldSide_;
  Relayout();
}

void TLExchangeView::AddConnectedHandheld(const std::string& devicePath) {
  if (auto* frame = dynamic_cast<CMainFrame*>(window())) frame->BringForward();
  if (!factory_) return;
  ItemHandle item = factory_(document_, tallyboxes_.get(), numbers_.NextName(), devicePath);
  if (!item) return;
  devices_[devicePath] = item;
  tallyboxes_->AddExistingChild(item, true, false);
  if (item->Connect()) {
    item->Populate();
    tallyboxes_->Notify(ItemEvent::kChildrenChanged);
  } else {
    ExchangeItem::RemoveFromParent(item);
  }
}

void TLExchangeView::RemoveConnectedHandheld(const std::string& devicePath) {
  auto found = devices_.find(devicePath);
  if (found == devices_.end()) return;
  ItemHandle item = found->second;
  devices_.erase(found);
  item->Disconnect();
  ExchangeItem::RemoveFromParent(item);
  numbers_.Release(item->GetName());
}

void TLExchangeView::DisconnectAll() {
  if (devices_.empty()) return;
  OperationDialog dialog(this, &document_->RegularFont(), "Disconnecting", "Disconnecting Tallyboxes");
  dialog.HideCancel();
  dialog.show();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  tallyboxes_->Disconnect();
  dialog.close();
}

// ---- main frame

namespace {

// The document's commands as data: id, main-menu text and accelerators. Commands whose work
// is not in the window yet show disabled.
struct CommandEntry {
  int id;
  const char* text;
  const char* keys;  // further accelerators, ";"-separated
};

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

const std::pair<const char*, std::vector<int>> kMainMenu[] = {
    {"&File", {32772, 32773, 32897, 0, 33071, 0, 33089, 146, 0, 57602}},
    {"&Edit", {57635, 57634, 57637}},
    {"Handheld &Assistant", {33035, 33036, 0, 33092, 33093, 33090, 0, 33094}},
    {"&Backup", {33063, 33060, 33061, 0, 32876}},
    {"&Help", {33075, 0, 33097, 57664}},
};

// Commands that have their work in the window now.
bool CommandHasWork(int id) {
  switch (id) {
    case 251: case 57642: case 57680: case 57681: case 57602: case 57603: case 32882:
    case 57600: case 57601: case 57643: case 32856:
      return true;
    default:
      return false;
  }
}

}  // namespace

CMainFrame::CMainFrame() : view_(nullptr), toolbar_(nullptr) {
  setWindowTitle(QString::fromLatin1(kMainFrameTitle));
  document_.RegularFont().Load("TBBasicFont.dll");
  document_.BoldFont().Load("TBBoldFont.dll");
  view_ = new TLExchangeView(&document_, this);
  setCentralWidget(view_);
  BuildCommands();
  statusBar();
  view_->onLayoutChanged = [this] { UpdateCommands(); };
  resize(800, 600);
  UpdateCommands();
}

CMainFrame::~CMainFrame() {
  // The view holds the items that draw with the document's fonts: it goes first.
  delete view_;
}

void CMainFrame::BuildCommands() {
  for (const CommandEntry& entry : kCommands) {
    QString text = QString::fromLatin1(entry.text);
    text = text.section(QLatin1Char('\t'), 0, 0);
    auto* action = new QAction(text, this);
    QList<QKeySequence> keys;
    for (const QString& key : QString::fromLatin1(entry.keys).split(QLatin1Char(';'), Qt::SkipEmptyParts))
      keys.push_back(QKeySequence(key));
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setData(entry.id);
    addAction(action);
    actions_[entry.id] = action;
  }
  for (const auto& [title, ids] : kMainMenu) {
    QMenu* menu = menuBar()->addMenu(QString::fromLatin1(title));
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
  actions_[57634]->setIcon(style->standardIcon(QStyle::SP_FileIcon));
  actions_[57637]->setIcon(style->standardIcon(QStyle::SP_DialogSaveButton));
  actions_[32773]->setIcon(style->standardIcon(QStyle::SP_TrashIcon));
  actions_[32772]->setIcon(style->standardIcon(QStyle::SP_FileDialogNewFolder));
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
    if (auto* list = qobject_cast<QTreeWidget*>(focusWidget()); list && dynamic_cast<PlaceList*>(list))
      list->selectAll();
  });
}

QAction* CMainFrame::Action(int command) const {
  auto found = actions_.find(command);
  return found == actions_.end() ? nullptr : found->second;
}

void CMainFrame::UpdateCommands() {
  for (auto& [id, action] : actions_) {
    if (!CommandHasWork(id)) action->setEnabled(false);
  }
  QAction* toggle = actions_[251];
  toggle->setChecked(view_->ShowHandheldSide() || view_->ConnectedCount() > 0);
  toggle->setEnabled(view_->ConnectedCount() == 0);
}

void CMainFrame::BringForward() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

QWidget* CMainFrame::PaneOfFocus() const {
  for (ClientPane* pane : {view_->HandheldSide(), view_->ComputerSide()}) {
    for (QWidget* widget : {static_cast<QWidget*>(pane->Tree()), static_cast<QWidget*>(pane->List())}) {
      if (widget && widget->hasFocus()) return widget;
    }
  }
  return nullptr;
}

void CMainFrame::MoveFocus(int step) {
  // The panes in order: handheld tree and list, computer tree and list; hidden ones are skipped.
  std::vector<QWidget*> panes;
  for (ClientPane* pane : {view_->HandheldSide(), view_->ComputerSide()}) {
    if (pane->width() == 0) continue;
    panes.push_back(pane->Tree());
    if (pane->List()) panes.push_back(pane->List());
  }
  if (panes.empty()) return;
  QWidget* current = PaneOfFocus();
  int at = 0;
  for (size_t i = 0; i < panes.size(); ++i) {
    if (panes[i] == current) at = static_cast<int>(i) + step;
  }
  const int count = static_cast<int>(panes.size());
  panes[static_cast<size_t>(((at % count) + count) % count)]->setFocus(Qt::ShortcutFocusReason);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  view_->DisconnectAll();
  hide();
  event->accept();
}
