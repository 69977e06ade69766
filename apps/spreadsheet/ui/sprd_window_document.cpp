// The spreadsheet's document in main memory: its stored form, the working document
// "SSSave" read through "SSLoad" when the application starts and written back when it is
// left, and the file dialog's Open and Save.
#include <memory>
#include <string>
#include <vector>

#include "apps/main/break_request_scope.h"
#include "apps/main/varmgr/file_dialog.h"
#include "apps/spreadsheet/cells/sprd_sheet.h"
#include "apps/spreadsheet/ui/sprd_window.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/var_stream.h"

namespace {

// Stores the sheet as a header followed by an object stream and reads it back the same way.
// WriteDocument and ReadDocument handle the stream, while SaveDocument, SyncDocument and
// FileCommand choose the variable and deal with the outcome. A sheet read from a stream replaces
// the current one only after the read has succeeded, and the undo step must be dropped before
// that. The sheet's modified and changedSinceShow flags carry state between the calls:
// SaveDocument writes only when one of them is set.
constexpr char kSystem[] = "system";
constexpr char kWorking[] = "SSSave";
constexpr char kLoading[] = "SSLoad";
constexpr char kOldFolder[] = "SheetSys";
constexpr int kMsgTitle = 1416;  // "Spreadsheet"
constexpr int kFileDialogOpen = 1002;
constexpr int kFileDialogSave = 1006;
constexpr int kFileDialogCancel = 1003;
constexpr int kMsgNotFound = 370;
constexpr int kFreeMemoryNeeded = 56320;

StreamHeader DocumentHeader() { return StreamHeader("Spreadsheet", "Sheet", 1, 0); }

bool VariableExists(const char* folder, const char* name) {
  return McsFindVariable(folder, name) == kMcsOk;
}

void ShowStreamError(DataStream& stream) {
  std::string text;
  stream.ErrorText(&text);
  SysMessageBox box;
  box.title = MsgGetText(340);
  box.text = text.empty() ? MsgGetText(415) : text.c_str();
  SysShowMessageBox(box);
}

// The frame's undo step when this window registered it: it refers to the sheet that is
// about to be replaced.
void DropUndoStep(const AppWindow* window) {
  AppFrame* frame = window ? window->Frame() : nullptr;
  // A step registered by another window is left alone, since it does not refer to this window's
  // sheet.
  if (!frame || frame->FocusOwner() != window) return;
  if (FrameRunTarget* step = frame->FocusAction()) frame->ReleaseFocusObject(step);
}

}  // namespace

void SprdWindow::TidyOldFolder() {
  McsVarReader old(kWorking, kOldFolder, kDocumentType);
  if (old.Exists()) {
    // A working document kept in "system" is the newer one; otherwise the old one moves in.
    if (VariableExists(kSystem, kWorking) || old.MoveTo(kWorking, kSystem) != 0) {
      old.SetLocked(false);
      old.Remove();
    }
  }
  McsDeleteFolderAndContents(kOldFolder);
}

void SprdWindow::WriteDocument(DataStream& stream) {
  // The object table starts afresh for each pass, so that the second numbers the sheet as
  // the first did.
  for (int pass = 0; pass < 2; ++pass) {
    DocumentHeader().Save(stream);
    stream.WriteObject(sheet_);
    auto* writer = dynamic_cast<McsVarWriter*>(&stream);
    // A stream that is not an McsVarWriter gets the header and sheet once. A writer goes round a
    // second time, unless the first pass failed or the writing pass did not start.
    if (!writer || pass == 1 || writer->Failed()) break;
    writer->StartWritingPass();
    if (!writer->IsWritingPass()) break;
  }
  stream.Close();
}

void SprdWindow::ReadDocument(DataStream& stream) {
  // Owns each sheet the factory makes, so those not taken over below are deleted on return. The
  // factory refers to this local vector, so the stream must read no objects after this method
  // ends.
  std::vector<std::unique_ptr<SprdSheet>> made;
  stream.AddFactory(SprdSheet::kWindow, [&made](uint32_t) -> StreamObject* {
    made.emplace_back(new SprdSheet(1, 1));
    return made.back().get();
  });
  auto* reader = dynamic_cast<McsVarReader*>(&stream);
  // A variable that does not exist is passed over and the current sheet stays.
  if (stream.Ok() && (!reader || reader->Exists())) {
    StreamHeader header = DocumentHeader();
    header.Load(stream);
    if (stream.Ok()) {
      StreamObject* object = stream.ReadObject();
      if (stream.Ok()) {
        for (auto& candidate : made) {
          // The root object is accepted only if it is one of the sheets made here. Release then
          // hands its ownership to SetDocument.
          if (candidate.get() != object) continue;
          SprdSheet* sheet = candidate.release();
          SetDocument(sheet);
          Refresh();
          break;
        }
      }
    }
  }
  // Read errors are shown here, so callers only test Failed and need no box of their own.
  if (stream.Failed()) ShowStreamError(stream);
}

int SprdWindow::SaveDocument() {
  int code = 0;
  if (!stateSaved_ && sheet_ && (sheet_->changedSinceShow || sheet_->modified) && !documentName_.IsEmpty() &&
      !documentFolder_.IsEmpty()) {
    BreakRequestScope scope(0);
    // Taken before the write and put back into modified afterwards, because storing the working
    // document is not the user's own save. With unsaved changes modified stays 1, and the next
    // SaveDocument writes again.
    const uint8_t unsaved = sheet_->HasUnsavedChanges() ? 1 : 0;
    McsVarWriter out(documentName_.Text(), documentFolder_.Text(), kDocumentType);
    McsUnlockVariable(documentFolder_.Text(), documentName_.Text());
    WriteDocument(out);
    code = out.Failed() ? out.ErrorCode() : 0;
    // After a failed write both flags keep their values, so a later call tries again.
    if (code == 0) {
      sheet_->changedSinceShow = 0;
      sheet_->modified = unsaved;
    }
  }
  if (grid_) grid_->SaveOptions();
  return code;
}

void SprdWindow::SyncDocument() {
  DropUndoStep(this);
  const char* pendingFolder = UiGetFirstString();
  const char* pendingName = UiGetSecondString();
  if (pendingFolder && pendingName && *pendingName) {
    // Both strings are copied before the pair is cleared. Clearing makes the request count once,
    // and even a request for a missing variable or another type ends the method without reading
    // the window's own document.
    const std::string folder = pendingFolder, name = pendingName;
    UiSetStringPair(nullptr, nullptr);
    uint8_t type = 0;
    if (McsFindVariable(folder.c_str(), name.c_str(), &type) == kMcsOk && type == kDocumentType) {
      McsVarReader in(name.c_str(), folder.c_str(), kDocumentType);
      ReadDocument(in);
    }
    if (grid_) grid_->LoadOptions();
    return;
  }
  if (!documentName_.IsEmpty() && !documentFolder_.IsEmpty()) {
    McsVarReader in(documentName_.Text(), documentFolder_.Text(), kDocumentType);
    McsUnlockVariable(documentFolder_.Text(), documentName_.Text());
    bool moved = false;
    if (isApplicationWindow_ && in.Exists()) {
      McsUnlockVariable(kSystem, kLoading);
      // A leftover "SSLoad" is deleted first to free the name for the move. During the read
      // nothing is stored under the document's own name, so a read that never finishes is not
      // repeated at the next start.
      McsDeleteVariable(kSystem, kLoading);
      moved = in.MoveTo(kLoading, kSystem) == 0;
    }
    SprdSheet* before = sheet_;
    ReadDocument(in);
    const bool failed = in.Failed();
    if (moved) {
      if (failed) {
        // A document that does not read stays: it goes back under its own name, and is
        // written over only once the user has changed the sheet.
        McsVarReader back(kLoading, kSystem, kDocumentType);
        back.MoveTo(documentName_.Text(), documentFolder_.Text());
      } else {
        McsUnlockVariable(kSystem, kLoading);
        McsDeleteVariable(kSystem, kLoading);
      }
    }
    if (sheet_) {
      if (failed) {
        // With both flags at 0 SaveDocument skips the write and does not replace the unreadable
        // document with the sheet now shown.
        sheet_->modified = 0;
        sheet_->changedSinceShow = 0;
      } else if (sheet_ != before || moved) {
        sheet_->modified = 1;
        sheet_->changedSinceShow = 1;
      }
    }
  }
  if (grid_) grid_->LoadOptions();
}

void SprdWindow::SetDocumentVariable(const char* folder, const char* name) {
  // Null becomes an empty string, and with either one empty SaveDocument writes no document.
  documentFolder_ = folder ? folder : "";
  documentName_ = name ? name : "";
}

void SprdWindow::FileCommand(int mode) {
  if (!EnsureFreeMemory(kFreeMemoryNeeded, false, false)) return;
  // The dialog works on copies, so cancelling it or a failed read or write keeps the remembered
  // name and folder.
  MbString name = dialogName_, folder = dialogFolder_;
  const int answer = FileDialogRun(&name, &folder, mode, kDocumentType, MsgGetText(kMsgTitle),
                                   new DocKindFilter("Spreadsheet", "Sheet"));
  if (answer == kFileDialogCancel) return;
  DropUndoStep(this);
  bool failed = false;
  if (answer == kFileDialogSave) {
    McsVarWriter out(name.Text(), folder.Text(), kDocumentType);
    WriteDocument(out);
    if (out.Failed()) {
      failed = true;
      ShowStreamError(out);
    } else {
      // The notice is sent only once the document has been written without an error.
      SysNotifyVariableStored(folder.Text(), name.Text(), kSavedTag);
    }
  } else if (answer == kFileDialogOpen && !name.IsEmpty()) {
    McsVarReader in(name.Text(), folder.Text(), kDocumentType);
    if (!in.Exists()) {
      SysMessageBox box;
      box.title = MsgGetText(340);
      box.text = MsgGetText(kMsgNotFound);
      SysShowMessageBox(box);
      return;
    }
    // The confirmation is asked only when a sheet with unsaved changes would be replaced; any
    // answer but OK keeps that sheet.
    if (!sheet_ || !sheet_->HasUnsavedChanges() || SysConfirmClearAll() == kSysBoxOk) {
      ReadDocument(in);
      failed = in.Failed();
    }
  }
  UiPostRedraw(this);
  if (!failed) {
    dialogName_ = name;
    dialogFolder_ = folder;
  }
}
