// DiffEqDocument: the graph object's owner, its stored record and its
// variable in main memory.
#include "apps/diffeq/diffeq_document.h"

#include "apps/geometry/figures/geo_figure_factory.h"
#include "ui/data_stream.h"
#include "ui/var_stream.h"

namespace {

constexpr const char* kLoadName = "VFLoad";
constexpr const char* kSystemFolder = "system";

}  // namespace

StreamHeader DiffEqSignature() { return StreamHeader("DiffEqGraph", "Graph", 1, 0); }

DiffEqDocument::DiffEqDocument() : graphObject_(new DiffEqGraphObject()) {}

DiffEqDocument::~DiffEqDocument() {
  if (ownsGraph_) delete graphObject_;
  graphObject_ = nullptr;
  source_.Release();
}

void DiffEqDocument::BorrowFrom(DiffEqDocument* source) {
  if (!source || source == this) return;
  if (ownsGraph_) delete graphObject_;
  graphObject_ = source->GraphObject();
  ownsGraph_ = false;
  source_ = source;
}

void DiffEqDocument::SaveData(DataStream& stream) {
  if (graphObject_) graphObject_->Save(stream);
}

void DiffEqDocument::Load(DataStream& stream) {
  AppDocument::Load(stream);
  const uint16_t previous = stream.SwapCurrentVersion(static_cast<uint16_t>(StoredVersion()));
  if (stream.Ok() && graphObject_) graphObject_->Load(stream);
  stream.SwapCurrentVersion(previous);
}

int32_t DiffEqDocument::SaveToVariable() {
  const MbString name = variableName_;
  const MbString folder = folder_;
  if (name.ByteLength() == 0 || folder.ByteLength() == 0) return 0;
  McsVarWriter writer(name.Text(), folder.Text(), kVariableType);
  WriteRecord(writer, standalone_ != 0);
  const int32_t code = writer.ErrorCode();
  writer.Close();
  return code;
}

void DiffEqDocument::WriteRecord(McsVarWriter& writer, bool standalone) {
  const auto write = [&] {
    if (standalone) DiffEqSignature().Save(writer);
    writer.WriteObject(this);
  };
  write();
  writer.StartWritingPass();
  if (writer.IsWritingPass() && writer.Ok()) write();
}

DiffEqDocument* DiffEqDocument::LoadFromVariable(int32_t* error) {
  if (error) *error = 0;
  const MbString name = variableName_;
  const MbString folder = folder_;
  if (name.ByteLength() == 0 || folder.ByteLength() == 0) return nullptr;
  McsVarReader reader(name.Text(), folder.Text(), kVariableType);
  if (!reader.Exists()) return nullptr;
  const bool standalone = standalone_ != 0;
  if (standalone) {
    const int32_t moved = reader.MoveTo(kLoadName, kSystemFolder);
    if (moved != 0) {
      // The record could not be set aside: it stays where it is, unread.
      if (error) *error = moved;
      return nullptr;
    }
  }
  DiffEqDocument* read = ReadRecord(reader, standalone);
  const int32_t code = reader.ErrorCode();
  if (code != 0 || !read) {
    // A record that does not load stays as it was, under its own name, and
    // nothing is ever saved over it from here.
    delete read;
    if (standalone) reader.MoveTo(name.Text(), folder.Text());
    variableName_ = MbString();
    folder_ = MbString();
    // A record that holds no document of ours (another type code) is
    // data of an unknown type.
    if (error) *error = code != 0 ? code : kStreamErrHeaderField;
    return nullptr;
  }
  if (standalone) reader.Remove();
  read->SetVariableName(name.Text());
  read->SetFolder(folder.Text());
  return read;
}

DiffEqDocument* DiffEqDocumentFactory::Create(uint32_t typeCode) {
  if (typeCode != 235 && typeCode != 239) return nullptr;
  return new DiffEqDocument();
}

void DiffEqDocumentFactory::Register(DataStream& stream, std::vector<std::unique_ptr<DiffEqDocument>>* made) {
  const auto make = [made](uint32_t code) -> StreamObject* {
    DiffEqDocument* document = Create(code);
    if (document) made->emplace_back(document);
    return document;
  };
  stream.AddFactory(235, make);
  stream.AddFactory(239, make);
}

DiffEqDocument* DiffEqDocument::ReadRecord(McsVarReader& reader, bool standalone) {
  // Every document the stream makes is kept here until the read ends: only
  // the record's own document leaves, whatever else crafted data asked for
  // goes with the stream.
  std::vector<std::unique_ptr<DiffEqDocument>> made;
  DiffEqDocumentFactory::Register(reader, &made);
  GeoRegisterFigureFactories(reader);
  if (reader.Ok() && reader.Exists() && standalone) {
    StreamHeader signature = DiffEqSignature();
    signature.Load(reader);
  }
  StreamObject* object = reader.ReadObject();
  DiffEqDocument* document = nullptr;
  for (auto& candidate : made) {
    if (candidate.get() == object) {
      document = candidate.release();
      break;
    }
  }
  if (document) document->standalone_ = standalone ? 1 : 0;
  return document;
}
