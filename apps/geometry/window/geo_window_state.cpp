// The geometry window's saved state: "GSave" in "system" written at the
// frame's notices and on destruction, moved to "GLoad" and read back at
// message 52, and the File menu's named geometry variables.
#include <cstring>
#include <string>
#include <vector>

#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_figure_link.h"
#include "apps/geometry/window/geo_canvas.h"
#include "apps/geometry/window/geo_window.h"
#include "apps/main/varmgr/file_dialog.h"
#include "numtext/decimal_round.h"
#include "program/prg_arguments.h"
#include "storage/mcs_variable.h"
#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/var_stream.h"

namespace {

constexpr int kMaxSaveName = 18;  // folder, backslash and name together
constexpr int kErrNameTooLong = 39;

// The window's writes always carry an empty list of attached objects.
class AttachedObjectsLeftOut {
 public:
  explicit AttachedObjectsLeftOut(GeoDocument* doc) : doc_(doc) { doc_->SetSaveAttached(false); }
  ~AttachedObjectsLeftOut() { doc_->SetSaveAttached(true); }
  AttachedObjectsLeftOut(const AttachedObjectsLeftOut&) = delete;
  AttachedObjectsLeftOut& operator=(const AttachedObjectsLeftOut&) = delete;

 private:
  GeoDocument* doc_;
};

// The variable writer fills its target in place during its second pass, so
// a pass that fails part-way would leave a half-written variable. The old
// bytes are kept here and put back when the write fails (a variable that did
// not exist goes again).
class VariableKeeper {
 public:
  VariableKeeper(const char* folder, const char* name, uint8_t type) : folder_(folder), name_(name), type_(type) {
    uint8_t found = 0;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (McsFindVariable(folder, name, &found, nullptr, &data, &size) == 0 && data) {
      existed_ = true;
      foundType_ = found;
      bytes_.assign(data, data + size);
    }
  }
  // The store never overwrites a variable of a type from 0x40 on (84 is one):
  // the half-written one goes and the old bytes come back as a new variable.
  void PutBack() const {
    if (existed_ && foundType_ != type_) return;  // the writer refused another type
    McsDeleteVariable(folder_.c_str(), name_.c_str());
    if (existed_ && !bytes_.empty())
      McsWriteVariable(folder_.c_str(), name_.c_str(), type_, static_cast<uint32_t>(bytes_.size()), bytes_.data());
  }

 private:
  std::string folder_;
  std::string name_;
  uint8_t type_;
  uint8_t foundType_ = 0;
  bool existed_ = false;
  std::vector<uint8_t> bytes_;
};

// The visible rectangle as the state keeps it: each number to 12 significant
// digits. The fit onto the pixels moves the last digits of a rectangle that
// is shown again, so a state read and saved again would otherwise never
// give the same bytes.
GeoRect StoredViewRect(GeoRect r) {
  for (DecimalNumber* x : {&r.xmin, &r.xmax, &r.ymax, &r.ymin})
    if (!x->IsSpecial()) BcdRoundSignificant(x, 12);
  return r;
}

void ShowErrorText(const std::string& text) {
  SysMessageBox box;
  box.title = "ERROR!";
  box.text = text;
  SysShowMessageBox(box);
}

}  // namespace

StreamObject* GeoDocumentFactory::Create(uint32_t kind) {
  switch (kind) {
    case GeoDocument::kWindowNumber: {
      // A state holds one document, which the reader owns; a document nested in
      // it would belong to no one, so the stream fails there instead.
      if (made_ == nullptr || *made_ != nullptr) return nullptr;
      *made_ = new GeoDocument;
      return *made_;
    }
    case GeoFigureLink::kTypeCode: return GeoFigureLink::Make(kind);
    default: return nullptr;
  }
}

void GeoWindow::RegisterDocumentFactory(DataStream& stream, GeoDocument** made) {
  GeoDocumentFactory factory(made);
  stream.AddFactory(GeoDocument::kWindowNumber, [factory](uint32_t kind) mutable { return factory.Create(kind); });
}

void GeoWindow::WriteState(DataStream& stream) {
  GeoDocument* doc = Document();
  if (!doc) return;
  if (canvas_) {
    doc->SetAxesMode(canvas_->AxesMode());
    doc->SetViewRect(StoredViewRect(canvas_->ViewRect()));
  }
  AttachedObjectsLeftOut leftOut(doc);
  // Two passes: the first only measures, the second writes what was measured.
  stream.WriteObject(doc);
  if (auto* writer = dynamic_cast<McsVarWriter*>(&stream)) {
    writer->StartWritingPass();
    if (writer->IsWritingPass()) stream.WriteObject(doc);
  }
}

int32_t GeoWindow::WriteStateVariable(const char* name, const char* folder, std::string* errorText) {
  const VariableKeeper keeper(folder, name, kStateType);
  int32_t error = 0;
  {
    McsVarWriter out(name, folder, kStateType);
    WriteState(out);
    error = out.ErrorCode();
    if (error && errorText) out.ErrorText(errorText);
  }
  if (error) keeper.PutBack();
  return error;
}

int32_t GeoWindow::SaveState() {
  if (noSave_ || closed_) return 0;
  return WriteStateVariable(stateName_.Text(), stateFolder_.Text(), nullptr);
}

void GeoWindow::LoadState(McsVarReader& stream) {
  GeoDocument* made = nullptr;
  RegisterDocumentFactory(stream, &made);
  ShortRef holder;
  if (stream.Ok() && stream.Exists()) {
    StreamObject* read = stream.ReadObject();
    // Whatever the factory made is held here, so a failed read frees it.
    if (made) holder = made;
    if (read && read == made && stream.Ok()) {
      SetDocument(made);
      // The figures are determined anew, as after the edit that saved them.
      made->Store().MarkDirty();
      made->EndEdit();
      made->RefreshMeasurement();
      Refresh();
      UpdateMeasureText();
      UpdateMenus();
    } else {
      AttachDocument();
    }
  } else {
    AttachDocument();
  }
  if (AppFrame* frame = Frame()) frame->NotifyModelChanged(Document());
}

void GeoWindow::RestoreState() {
  if (noSave_) return;
  const char* folder = UiGetFirstString();
  const char* name = UiGetSecondString();
  if (folder && name) {
    const std::string f = folder, n = name;
    UiSetStringPair(nullptr, nullptr);
    McsVarReader in(n.c_str(), f.c_str(), kStateType);
    if (in.Exists()) {
      LoadState(in);
      RefreshPanel();
      UpdateReadout(false);
      UpdateMeasureText();
    }
    return;
  }
  McsVarReader in(stateName_.Text(), stateFolder_.Text(), kStateType);
  if (!in.Exists()) return;
  in.MoveTo("GLoad", stateFolder_.Text());
  LoadState(in);
  RefreshPanel();
  UpdateReadout(false);
  UpdateMeasureText();
}

void GeoWindow::SaveToVariable() {
  MbString name, folder;
  if (FileDialogRun(&name, &folder, 1, kStateType, "Geometry") != 1006) return;
  if (name.IsEmpty() || folder.IsEmpty()) return;
  const std::string full = std::string(folder.Text()) + "\\" + name.Text();
  if (static_cast<int>(full.size()) > kMaxSaveName) {
    SysShowError(kErrNameTooLong, 0);
    return;
  }
  PrgVarName parsed;
  if (const int error = PrgParseVarName(full.c_str(), static_cast<int>(full.size()), &parsed, 4, false)) {
    SysShowError(error, 0);
    return;
  }
  if (AppFrame* frame = Frame()) {
    FrameRunTarget* focus = frame->FocusAction();
    if (focus && (focus == static_cast<FrameRunTarget*>(this) ||
                  (MeasureBox() && focus == static_cast<FrameRunTarget*>(MeasureBox()))))
      frame->ReleaseFocusObject(focus);
  }
  std::string error;
  if (WriteStateVariable(name.Text(), folder.Text(), &error)) {
    ShowErrorText(error);
    return;
  }
  SysNotifyVariableStored(folder.Text(), name.Text(), kSavedTag);
}

void GeoWindow::OpenFromVariable() {
  MbString name, folder;
  if (FileDialogRun(&name, &folder, 0, kStateType, "Geometry") != 1002) return;
  if (name.IsEmpty() || folder.IsEmpty()) return;
  GeoDocument* doc = Document();
  if (doc && doc->Figures().Count() > 0 && SysConfirmClearAll() != 1002) return;
  CloseOpenedWindow();
  McsVarReader in(name.Text(), folder.Text(), kStateType);
  LoadState(in);
  if (in.Failed()) {
    std::string error;
    in.ErrorText(&error);
    ShowErrorText(error);
  }
}
