// GeoFigureLink: ties a curve figure of a geometry document to a data item
// that another part of the system provides (command text, or figures
// copied from a geometry document), so that the figure can be rebuilt from
// it and compared with it; and the figure made from such an item.
#pragma once

#include <cstdint>
#include <memory>

#include "ui/ports.h"

class ClipItem;
class GeoClipData;
class GeoDocument;
class GeoFigure;

// The item a link's partner carries through the connection (owned).
class GeoLinkSourceValue : public PortValue {
 public:
  explicit GeoLinkSourceValue(ClipItem* item);
  ~GeoLinkSourceValue() override;
  ClipItem* Item() const { return item_.get(); }

 private:
  std::unique_ptr<ClipItem> item_;
};

// A link of a document's curve figure. The link object of the toolkit is
// the port: its node is the linked figure and its connection the partner
// that carries the source item. The link's operations map onto the port's:
//   Refresh       the port's TryAccept: 0 the figure was updated, 1 the source
//                 gives no figure or one of another kind (the port's
//                 rejection), 2 the figure already matches (the port stops);
//   ExportFigure  its own operation; the port's ComputeValue sends its
//                 answer through the connection;
//   IsCurrent     its own operation;
//   Clone         its own operation.
// The owner is the document, which is no port owner: the link keeps it
// itself and writes it in the owner's place of the stored form (class id,
// owner, linked figure, connection).
class GeoFigureLink : public Port {
 public:
  static constexpr uint32_t kTypeCode = 503;

  GeoFigureLink(GeoDocument* document, GeoFigure* figure);
  // A link to be loaded.
  GeoFigureLink() = default;

  // The stream factory of links: a new empty link for 503, null otherwise.
  static StreamObject* Make(uint32_t typeCode);

  uint32_t TypeCode() const override { return kTypeCode; }
  void Save(DataStream& stream) override;
  // An owner that is no geometry document or a node that is no figure
  // fails the stream with its general error.
  void Load(DataStream& stream) override;
  // Refresh (see the class comment).
  int TryAccept() override;
  // The export, carried as the link's source value.
  std::unique_ptr<PortValue> ComputeValue() override;

  // New clip data holding a copy of the linked figure, that copy alone
  // selected; null without a figure.
  virtual GeoClipData* ExportFigure();
  // The figure the source makes is of the linked figure's kind and has its
  // geometry.
  virtual bool IsCurrent();
  // A new link of the same document and figure.
  virtual GeoFigureLink* Clone() const;

  // The figure made from the partner's item into *out (held by it); false
  // when the source gives none.
  bool ResolveSource(ShortRef* out);
  GeoDocument* Document() const { return document_; }
  GeoFigure* Figure() const;

 private:
  GeoDocument* document_ = nullptr;
};

// The figure of a data item, held by the answer: for geometry figures
// (format 4) the one selected visible figure of the list (none for none or
// more); for a text the new figure its shape makes (textFlag 1 leaves out
// lines and conics); none for any other item.
ShortRef FigureFromData(const ClipItem* item, int textFlag);
// The figure of what the link exports. The exported data is destroyed
// before the answer is given: the answer holds the figure, which would go
// with the data's list otherwise.
ShortRef FigureFromLinkData(GeoFigureLink* link);
