// The exchange document: its roots.
#include "app/model/exchange_document.h"

#include "app/model/item_kinds.h"

TLExchangeDocument::TLExchangeDocument() = default;

TLExchangeDocument::TLExchangeDocument(const std::string& home) : home_(home) {
  tallyboxes_ = new TallyboxesRootItem(this, &regular_, home_);
  computer_ = new ComputerRootItem(this, &regular_, "Computer", home_);
  pathRoot_ = new PathRootItem(this);
}

TLExchangeDocument::~TLExchangeDocument() {
  // The items give their texts back to the glyph libraries, which must outlive them.
  pathRoot_.Reset();
  computer_.Reset();
  tallyboxes_.Reset();
}

ItemHandle TLExchangeDocument::AssistantFolder() {
  if (!tallyboxes_) return {};
  tallyboxes_->Populate();
  return tallyboxes_->FindChildOfKind(ExchangeItemKind::AssistantFolder);
}

ItemHandle TLExchangeDocument::AddConnectedHandheld(std::shared_ptr<HandheldDataSource> source,
                                                    const std::string& name) {
  if (!tallyboxes_) return {};
  auto make = [&source, &name](TLExchangeDocument* d, ExchangeItem* p, const std::string&, HhFontLibrary* g) {
    ItemHandle item(new ConnectedTallyboxItem(d, p, name, g, std::move(source)));
    item->SetDisplayName(name);
    return item;
  };
  struct Factory : ChildFactory {
    decltype(make)& m;
    explicit Factory(decltype(make)& f) : m(f) {}
    ItemHandle Create(TLExchangeDocument* d, ExchangeItem* p, const std::string& n, HhFontLibrary* g) const override {
      return m(d, p, n, g);
    }
  } factory(make);
  return tallyboxes_->AddChild(name, &regular_, factory, true, true, false);
}
