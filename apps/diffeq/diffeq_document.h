// The differential-equation graph's document: the abstract page model of the
// editor, the document that owns the graph object, and its stored record in
// a main-memory variable ("VFSave" in "system" by default).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "apps/diffeq/diffeq_graph_object.h"
#include "apps/main/stream_sized_object.h"
#include "cas/core/expr_handle.h"
#include "ui/mb_string.h"
#include "ui/ui_rect.h"
#include "ui/var_stream.h"

class DataStream;
class McsVarReader;
class McsVarWriter;
class UiObject;
class DiffEqDocument;

// The page model of the editor's pages: the operations each page answers,
// with the defaults of a page that has no rows.
class DiffEqPageModel : public StreamSizedObject {
 public:
  DiffEqPageModel() = default;

  // A sheet row for row number row inside parent, or null.
  virtual UiObject* CreateRow(const UiRect& /*parent*/, int32_t /*row*/) { return nullptr; }
  virtual void SetRowChecked(int32_t /*check*/, int32_t /*row*/) {}
  virtual bool Reserved12() { return false; }
  // cell -1: the whole row.
  virtual bool ClearCell(int32_t /*row*/, int32_t /*cell*/) { return false; }
  virtual bool SetCell(const ExprHandle& /*expression*/, int32_t /*row*/, int32_t /*cell*/, bool /*enter*/) {
    return true;
  }
  virtual bool Reserved15() { return false; }
  virtual int32_t RowKind(int32_t /*row*/) { return 0; }
  virtual bool SetRowKind(int32_t /*row*/, int32_t /*value*/) { return false; }
  virtual int32_t RowStyle(int32_t /*row*/) { return 0; }
  virtual void SetRowStyle(int32_t /*row*/, int32_t /*style*/) {}
  virtual bool IsRowEmpty(int32_t /*row*/) { return true; }
  virtual int32_t RowCount() { return 0; }
  virtual bool CanAddRow() { return true; }
  // The object that holds the page's data.
  virtual DiffEqPageModel* Document() { return this; }

  // The editor page shown last (0 "DiffEq", 1 "IC", 2 "Graphs"), kept in
  // the object Document answers.
  int32_t CurrentPage() { return Document()->currentPage_; }
  void SetCurrentPage(int32_t page) { Document()->currentPage_ = page; }

 private:
  int32_t currentPage_ = 0;
};

class DiffEqDocument : public DiffEqPageModel {
 public:
  static constexpr int kClassNumber = 0x80EF;
  static constexpr int16_t kVersion = 13;
  static constexpr uint8_t kVariableType = 78;

  // Empty names, standalone, a graph object with its defaults.
  DiffEqDocument();
  ~DiffEqDocument() override;

  int ClassNumber() const override { return kClassNumber; }
  int16_t Version() const override { return kVersion; }
  // The envelope; a version above 13 stops with 1511. The graph object is
  // read under the record's version, the stream's own restored after.
  void Load(DataStream& stream) override;
  void SaveData(DataStream& stream) override;

  // ---- the "DiffEq" page: the equations of the current set
  UiObject* CreateRow(const UiRect& parent, int32_t row) override;
  void SetRowChecked(int32_t check, int32_t row) override;
  bool ClearCell(int32_t row, int32_t cell) override;
  bool SetCell(const ExprHandle& expression, int32_t row, int32_t cell, bool enter) override;
  int32_t RowKind(int32_t row) override;
  bool SetRowKind(int32_t row, int32_t value) override;
  int32_t RowStyle(int32_t /*row*/) override { return 0; }
  void SetRowStyle(int32_t /*row*/, int32_t /*style*/) override {}
  bool IsRowEmpty(int32_t row) override;
  int32_t RowCount() override;
  bool CanAddRow() override;

  void SetVariableName(const char* text) { variableName_ = MbString(text ? text : ""); }
  void SetFolder(const char* text) { folder_ = MbString(text ? text : ""); }
  const MbString& VariableName() const { return variableName_; }
  const MbString& Folder() const { return folder_; }
  bool Standalone() const { return standalone_ != 0; }
  void SetStandalone(bool on) { standalone_ = on ? 1 : 0; }
  DiffEqGraphObject* GraphObject() const { return graphObject_; }
  // A page view: the source document's graph object, borrowed (never
  // deleted by this document), with a counted reference to the source.
  void BorrowFrom(DiffEqDocument* source);
  AppDocument* Source() const { return source_.Get(); }

  // Writes the document into its variable; the writer's error code (0 also
  // when a name is empty and nothing was written).
  int32_t SaveToVariable();
  // A new document read from this document's variable, with this document's
  // names; null when there is none. A standalone record is moved to "VFLoad"
  // for the read and deleted once it has loaded. A record whose read ends
  // with a stream error is put back under its own name unchanged, no
  // document is returned, this document's names are emptied (so that it is
  // never saved over that record) and the error goes to *error for the
  // caller to show.
  DiffEqDocument* LoadFromVariable(int32_t* error = nullptr);
  void WriteRecord(McsVarWriter& writer, bool standalone);
  // The document the record holds (owned by the caller), as far as it was
  // read; null when none was made.
  static DiffEqDocument* ReadRecord(McsVarReader& reader, bool standalone);

 private:
  MbString variableName_;
  MbString folder_;
  uint8_t standalone_ = 1;
  DiffEqGraphObject* graphObject_ = nullptr;
  bool ownsGraph_ = true;
  DocumentRef source_;
};

// The reader's class factory of the documents (type codes 235 and 239).
struct DiffEqDocumentFactory {
  static constexpr int kId = 7;
  // A new document for 235 or 239, else null.
  static DiffEqDocument* Create(uint32_t typeCode);
  // Registers the two codes on a reader; made collects what it makes.
  static void Register(DataStream& stream, std::vector<std::unique_ptr<DiffEqDocument>>* made);
};

// The 26-byte signature record at the head of a standalone record.
StreamHeader DiffEqSignature();
