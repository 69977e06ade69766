// The exchange document: the two glyph libraries that draw the items' texts, the roots of the
// tree of places, the selection the commands act on, the pending cut or copy and the
// transfers. The window shows the roots; every other item is reached from them.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/model/item_handle.h"
#include "numtext/hh_font.h"

class HandheldDataSource;
class ItemListener;
class ItemPathFinder;
class ItemSet;

// Visits the items a command means. Update visitors OR each item's answer into result (a
// command is enabled when one item allows it); command visitors act and leave it.
class ItemVisitor {
 public:
  virtual ~ItemVisitor() = default;
  virtual void Visit(ItemHandle item) = 0;
  int result = 0;
};

// The selection of a view (a tree, a list, an open context menu).
class SelectionSource {
 public:
  virtual ~SelectionSource() = default;
  // Hands every designated item to the visitor; answers its result.
  virtual int Enumerate(ItemVisitor& visitor) = 0;
  // The same over a copy of the designated items, so that the visitor may change the
  // selection.
  virtual int Apply(ItemVisitor& visitor) = 0;
  // The item whose contents the view shows (a tree: its item's parent; a list: its folder).
  virtual ItemHandle Container() = 0;
  // The tree's item; a list's focus item, else its first selected item, else its container.
  virtual ItemHandle Item() = 0;
};

class TLExchangeDocument {
 public:
  // A document without roots (the glyph libraries only).
  TLExchangeDocument();
  // The document of a run: the roots "Tallyboxes" (the Handheld Assistant folder in home, and
  // the connected handhelds), "Computer" (home) and the path root, and its listeners.
  explicit TLExchangeDocument(const std::string& home);
  ~TLExchangeDocument();
  TLExchangeDocument(const TLExchangeDocument&) = delete;
  TLExchangeDocument& operator=(const TLExchangeDocument&) = delete;

  HhFontLibrary& RegularFont() { return regular_; }
  HhFontLibrary& BoldFont() { return bold_; }

  const ItemHandle& TallyboxesRoot() const { return tallyboxes_; }
  const ItemHandle& ComputerRoot() const { return computer_; }
  // Turns a full host path into its item: PathRoot()->CreateChild(path).
  const ItemHandle& PathRoot() const { return pathRoot_; }
  // The active image's item, made on first demand ("LastDocumentPath" names it).
  ItemHandle ActiveImageItem();
  const std::string& HomeFolder() const { return home_; }
  // The Handheld Assistant folder (the Tallyboxes root populated first); none when the home
  // folder is unusable.
  ItemHandle AssistantFolder();
  // Adds a connected handheld under "Tallyboxes", named name (its display text until it reads
  // its own), and announces it; the item owns the source. Connect() and Populate() it next.
  ItemHandle AddConnectedHandheld(std::shared_ptr<HandheldDataSource> source, const std::string& name);

  // ---- the selection
  // A view makes its selection the active source when it takes the focus and clears it when
  // it goes (only when it is still the active one); an open context menu sets the context
  // source while it lasts.
  void SetActiveSource(SelectionSource* source) { active_ = source; }
  void ClearActiveSource(SelectionSource* source);
  void SetContextSource(SelectionSource* source) { context_ = source; }
  void ClearContextSource(SelectionSource* source);
  // The context source when set, else the active source; none when neither is set.
  SelectionSource* CurrentSource() const { return context_ ? context_ : active_; }
  // The current source's item.
  ItemHandle FocusedItem();
  // The handheld the focused item lies in when it lies in a connected one, else the focused
  // item: the commands on a whole handheld use it.
  ItemHandle TargetPlace();

  // ---- transfers
  // The items last cut or copied; none when there are none.
  ItemSet* PendingSet() const { return pending_.get(); }
  // Replaces the pending set by a new empty one and answers it.
  ItemSet* NewTransferSet();
  // Drops the pending set (a cut set's items lose their cut mark).
  void DeletePendingSet();
  // Pastes set into destination inside the operation dialog, then saves the destination's
  // changes whatever the outcome; when the dialog ended with OK it announces code 11 about
  // the destination and answers true. The set is kept.
  bool RunTransfer(ItemSet& set, const ItemHandle& destination);
  // Copies one item into destination through RunTransfer; quiet answers every conflict
  // question in advance (overwrite, skip locked entries and reserved names).
  bool CopyItemTo(const ItemHandle& source, const ItemHandle& destination, bool quiet);

  // ---- finding items
  // Runs finder from item depth first, into the children of the items it asks for.
  void WalkTree(const ItemHandle& item, ItemPathFinder& finder);
  // The item of a host path below "Computer", else the one the path root makes; none for an
  // empty path or one that makes no item.
  ItemHandle FindItemForPath(const std::string& path);
  // Announces item as the active image (code 9 to the Computer root's listeners).
  void SetActiveImage(const ItemHandle& item);

  // ---- the handheld prompts: while suspended (Auto-backup, the Handheld Assistant), a
  // handheld that connects raises neither the Rename dialog for its name nor the version
  // warning.
  void SuspendHandheldPrompts();
  void ResumeHandheldPrompts();

  // Starts the Handheld Assistant: the runner installed by the program's commands; nothing
  // when none is installed.
  void RunAssistant();
  void SetAssistantRunner(std::function<void()> runner) { assistantRunner_ = std::move(runner); }

 private:
  class Listener;
  void OnItemRemoved(const ItemHandle& item);
  void OnSubtreeDiscarded(const ItemHandle& item);
  void OnComputerItemChanged(const ItemHandle& item);
  // A pending set left empty goes.
  void DropEmptyPendingSet();

  HhFontLibrary regular_;
  HhFontLibrary bold_;
  std::string home_;
  ItemHandle tallyboxes_;
  ItemHandle computer_;
  ItemHandle pathRoot_;
  ItemHandle activeImage_;
  SelectionSource* active_ = nullptr;
  SelectionSource* context_ = nullptr;
  std::unique_ptr<ItemSet> pending_;
  std::unique_ptr<ItemListener> namingListener_;
  std::unique_ptr<ItemListener> versionListener_;
  std::vector<std::unique_ptr<ItemListener>> listeners_;
  std::function<void()> assistantRunner_;
};
