// The main frame of the exchange program, its exchange view with the handheld and computer
// sides, and the client panes of each side (a tree of places beside a list).
#pragma once

#include <QMainWindow>
#include <QSplitter>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/exchange/place_views.h"
#include "app/model/exchange_document.h"

class QAction;
class QToolBar;

// A root of the tree of places: the Tallyboxes root or the Computer root.
class PlaceRootItem : public HubItem {
 public:
  PlaceRootItem(TLExchangeDocument* document, ExchangeItemKind kind, const std::string& name, HhFontLibrary* glyphs);
  int GetKind() override { return static_cast<int>(kind_); }
  std::string GetPath() override { return {}; }
  int GetImage() override { return 0; }
  int LoadContextMenu() override { return 0; }
  bool CanAccept(const ItemHandle&) override { return false; }
  ListViewClass GetListViewClass() override { return ListViewClass::Folder; }
  // Disconnects every child (the connected handhelds of the Tallyboxes root).
  bool Disconnect() override;

 private:
  ExchangeItemKind kind_;
};

// The numbers of connected handhelds' names: the lowest free number from 1, given back when
// the handheld goes.
class HandheldNumbers {
 public:
  std::string NextName();
  // Frees the number of a "Tallybox%d" name; other names change nothing.
  void Release(const std::string& name);

 private:
  std::vector<unsigned char> used_{0};
};

// One side: the tree of places (40 per cent) and the list of the selected place (60 per cent,
// never below 20 pixels). The list is replaced on each selection by the class the item names.
class ClientPane : public QSplitter {
 public:
  ClientPane(const ItemHandle& root, ListViewClass firstList, QWidget* parent = nullptr);
  PlaceTree* Tree() const { return tree_; }
  PlaceList* List() const { return list_; }
  void OnShowContents(const ItemHandle& item);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LayOut(int width);
  PlaceTree* tree_;
  PlaceList* list_ = nullptr;
  std::unique_ptr<ItemListener> selection_;
};

// The two sides side by side. The handheld side is half the width while a handheld is
// connected or the toggle is on, else none.
class TLExchangeView : public QWidget {
 public:
  TLExchangeView(TLExchangeDocument* document, QWidget* parent = nullptr);
  ~TLExchangeView() override;
  void RecalcPaneLayout(int width, int height);
  void OnToggleTallyboxesView();
  bool ShowHandheldSide() const { return showHandheldSide_; }
  int ConnectedCount() const { return connected_; }
  ClientPane* HandheldSide() const { return handheldSide_; }
  ClientPane* ComputerSide() const { return computerSide_; }
  QSplitter* Splitter() const { return splitter_; }
  const ItemHandle& TallyboxesRoot() const { return tallyboxes_; }
  const ItemHandle& ComputerRoot() const { return computer_; }
  HandheldNumbers& Numbers() { return numbers_; }

  // Makes the item of a connected handheld (the item kinds plug in here); none leaves the
  // device without an item.
  using HandheldFactory = std::function<ItemHandle(TLExchangeDocument* document, ExchangeItem* root,
                                                   const std::string& name, const std::string& devicePath)>;
  void SetHandheldFactory(HandheldFactory factory) { factory_ = std::move(factory); }
  // A device arrived: its item is named, mapped, added under the Tallyboxes root and connected;
  // one that fails to connect is taken out again (the map keeps the device until it goes).
  void AddConnectedHandheld(const std::string& devicePath);
  // A device went: its item is disconnected and removed and its number freed.
  void RemoveConnectedHandheld(const std::string& devicePath);
  // At close: with handhelds connected, "Disconnecting Tallyboxes" shows while each is
  // disconnected.
  void DisconnectAll();
  // Called after the handheld side's visibility may have changed (the frame updates 251).
  std::function<void()> onLayoutChanged;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Relayout() { RecalcPaneLayout(width(), height()); }

  ItemHandle tallyboxes_;
  ItemHandle computer_;
  QSplitter* splitter_;
  ClientPane* handheldSide_;
  ClientPane* computerSide_;
  std::vector<std::unique_ptr<ItemListener>> listeners_;
  HandheldNumbers numbers_;
  HandheldFactory factory_;
  std::map<std::string, ItemHandle> devices_;
  TLExchangeDocument* document_;
  bool showHandheldSide_ = false;
  int connected_ = 0;
};

// The program's one top-level window.
class CMainFrame : public QMainWindow {
 public:
  CMainFrame();
  ~CMainFrame() override;
  TLExchangeView* View() const { return view_; }
  TLExchangeDocument& Document() { return document_; }
  // The action of a command id, or null.
  QAction* Action(int command) const;
  // Brings the window forward (the raise request of a second copy).
  void BringForward();
  void UpdateCommands();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildCommands();
  QWidget* PaneOfFocus() const;
  void MoveFocus(int step);

  TLExchangeDocument document_;
  TLExchangeView* view_;
  QToolBar* toolbar_;
  std::map<int, QAction*> actions_;
};

// The window's title: the product name in capitals, two blanks, the edition in parentheses.
inline constexpr const char* kMainFrameTitle = "RELAY-BRIDGE RX-TL4  (Linux Edition)";
