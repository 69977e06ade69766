// The exchange document: the two glyph libraries that draw the items' texts and the roots of
// the tree of places. The window shows the roots; every other item is reached from them.
#pragma once

#include <memory>
#include <string>

#include "app/model/item_handle.h"
#include "numtext/hh_font.h"

class HandheldDataSource;

class TLExchangeDocument {
 public:
  // A document without roots (the glyph libraries only).
  TLExchangeDocument();
  // The document of a run: the roots "Tallyboxes" (the Handheld Assistant folder in home, and
  // the connected handhelds), "Computer" (home) and the path root.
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
  const std::string& HomeFolder() const { return home_; }
  // The Handheld Assistant folder (the Tallyboxes root populated first); none when the home
  // folder is unusable.
  ItemHandle AssistantFolder();
  // Adds a connected handheld under "Tallyboxes", named name (its display text), and
  // announces it; the item owns the source.
  ItemHandle AddConnectedHandheld(std::shared_ptr<HandheldDataSource> source, const std::string& name);

 private:
  HhFontLibrary regular_;
  HhFontLibrary bold_;
  std::string home_;
  ItemHandle tallyboxes_;
  ItemHandle computer_;
  ItemHandle pathRoot_;
};
