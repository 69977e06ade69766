// The main frame of the exchange program, its exchange view with the handheld and computer
// sides, and the client panes of each side (a tree of places beside a list).
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/exchange/commands.h"
#include "app/exchange/device_discovery.h"
#include "app/exchange/place_views.h"
#include "app/model/exchange_document.h"
#include "link/device_notifier.h"

class HomeFolderWatch;
class QAction;
class QToolBar;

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

// One side: the tree of places (40 per cent, more up to 60 when its names need it) and the
// list of the selected place (the rest, never below 20 pixels). The list is replaced on each
// selection by the class the item names.
class ClientPane : public QSplitter {
 public:
  ClientPane(const ItemHandle& root, ListViewClass firstList, QWidget* parent = nullptr,
             ExchangeCommands* commands = nullptr);
  ~ClientPane() override;
  PlaceTree* Tree() const { return tree_; }
  PlaceList* List() const { return list_; }
  void OnShowContents(const ItemHandle& item);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void LayOut(int width);
  int TreeWidthFor(int width) const;
  ExchangeCommands* commands_;
  PlaceTree* tree_;
  PlaceList* list_ = nullptr;
  // Lists replaced while one of their own events ran, until that event has returned.
  std::vector<QPointer<PlaceList>> retired_;
  std::unique_ptr<ItemListener> selection_;
};

// The two sides side by side. The handheld side is half the width while a handheld is
// connected or the toggle is on, else none. The view receives the handhelds' devices.
class TLExchangeView : public QWidget, public DeviceReceiver {
 public:
  TLExchangeView(TLExchangeDocument* document, QWidget* parent = nullptr, ExchangeCommands* commands = nullptr);
  ~TLExchangeView() override;
  void RecalcPaneLayout(int width, int height);
  void OnToggleTallyboxesView();
  bool ShowHandheldSide() const { return showHandheldSide_; }
  int ConnectedCount() const { return connected_; }
  ClientPane* HandheldSide() const { return handheldSide_; }
  ClientPane* ComputerSide() const { return computerSide_; }
  QSplitter* Splitter() const { return splitter_; }
  const ItemHandle& TallyboxesRoot() const { return document_->TallyboxesRoot(); }
  const ItemHandle& ComputerRoot() const { return document_->ComputerRoot(); }
  HandheldNumbers& Numbers() { return numbers_; }

  // Makes the item of a connected handheld; none leaves the device without an item. The
  // default makes a connected handheld over a link session with the device.
  using HandheldFactory = std::function<ItemHandle(TLExchangeDocument* document, ExchangeItem* root,
                                                   const std::string& name, const std::string& devicePath,
                                                   UsbDeviceHandle device)>;
  void SetHandheldFactory(HandheldFactory factory) { factory_ = std::move(factory); }
  // A device arrived: its item is named, mapped, added under the Tallyboxes root and connected;
  // one that fails to connect is taken out again (the map keeps the device until it goes).
  void AddConnectedHandheld(const std::string& devicePath, UsbDeviceHandle device = nullptr);
  // A device went: its item is disconnected and removed and its number freed.
  void RemoveConnectedHandheld(const std::string& devicePath);
  // At close: with handhelds connected, "Disconnecting Tallyboxes" shows while each is
  // disconnected.
  void DisconnectAll();
  // The item of a device path, or none.
  ItemHandle HandheldOf(const std::string& devicePath) const;

  // Discovery: the present handhelds arrive before it returns, later ones through the event
  // loop. A problem of the devices (a malformed "Usb" section, a refused device) shows in the
  // error dialog.
  void StartDiscovery(std::unique_ptr<HandheldDevices> devices);
  HandheldDevices* Devices() const { return devices_.get(); }

  void OnDeviceArrival(UsbDeviceHandle device, const std::string& path) override;
  void OnDeviceRemoval(const std::string& path) override { RemoveConnectedHandheld(path); }

  // Called after the handheld side's visibility may have changed (the frame updates 251).
  std::function<void()> onLayoutChanged;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Relayout() { RecalcPaneLayout(width(), height()); }
  void ShowDeviceError(const std::string& text);

  TLExchangeDocument* document_;
  QSplitter* splitter_;
  ClientPane* handheldSide_;
  ClientPane* computerSide_;
  std::vector<std::unique_ptr<ItemListener>> listeners_;
  HandheldNumbers numbers_;
  HandheldFactory factory_;
  std::map<std::string, ItemHandle> handhelds_;  // by device path
  std::unique_ptr<HandheldDevices> devices_;
  std::unique_ptr<DeviceNotifier> notifier_;
  bool showHandheldSide_ = false;
  int connected_ = 0;
};

// The program's one top-level window.
class CMainFrame : public QMainWindow {
 public:
  // The document over the home folder (the setting "HomeFolder" when none is given).
  explicit CMainFrame(const std::string& home = {});
  ~CMainFrame() override;
  TLExchangeView* View() const { return view_; }
  TLExchangeDocument& Document() { return *document_; }
  // The watch of the home folder: what other programs do there shows in the views.
  HomeFolderWatch& Watch() { return *watch_; }
  ExchangeCommands& Commands() { return *commands_; }
  // The action of a command id, or null.
  QAction* Action(int command) const;
  // Brings the window forward (the raise request of a second copy).
  void BringForward();
  // Refreshes the actions' states and texts from the commands' update rules.
  void UpdateCommands();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildCommands();
  QWidget* PaneOfFocus() const;
  void MoveFocus(int step);
  void Open();

  std::unique_ptr<TLExchangeDocument> document_;
  std::unique_ptr<HomeFolderWatch> watch_;
  ExchangeCommands* commands_;
  TLExchangeView* view_;
  QToolBar* toolbar_;
  std::map<int, QAction*> actions_;
  std::vector<std::unique_ptr<ItemListener>> listeners_;
  QTimer updateSoon_;
};

// The window's title: the product name in capitals, two blanks, the edition in parentheses.
inline constexpr const char* kMainFrameTitle = "RELAY-BRIDGE RX-TL4  (Linux Edition)";
