// The spreadsheet's options record, read and written through the record streams.
#include "ui/spreadsheet_options.h"

#include "ui/var_stream.h"

namespace {

constexpr char kName[] = "SSOpts";
constexpr char kSystem[] = "system";
constexpr char kOldFolder[] = "SheetSys";
constexpr uint8_t kVersion = 1;

StreamHeader Header() { return StreamHeader("Spreadsheet", "Options", kVersion, 0); }

}  // namespace

void SpreadsheetOptions::Load() {
  {
    McsVarReader old(kName, kOldFolder, 78);
    if (old.Exists()) {
      old.SetLocked(false);
      old.Remove();
      old.SetName("");  // now the folder itself, which goes only when empty
      old.Remove();
    }
  }
  // The defaults are set first, so a missing, unreadable or differently versioned record leaves
  // both at 1.
  scrollBars = 1;
  cursorMovement = 1;
  McsVarReader in(kName, kSystem, 78);
  in.SetLocked(false);
  StreamHeader header = Header();
  header.Load(in);
  if (in.Failed() || header.VersionOne() != kVersion) return;
  // Both values go through locals, so a record that ends early cannot replace just one of the
  // options.
  const int32_t shown = in.ReadByte() != 0 ? 1 : 0;
  const int32_t movement = in.ReadInt32();
  if (in.Failed()) return;
  scrollBars = shown;
  cursorMovement = movement;
}

int32_t SpreadsheetOptions::Save() const {
  McsVarWriter out(kName, kSystem, 78);
  out.SetLocked(false);
  // The order of header, byte and 32-bit integer must match what Load reads. One lambda serves the
  // passes before and after StartWritingPass, so both send the same sequence.
  const auto write = [this](DataStream& s) {
    Header().Save(s);
    s.WriteByte(scrollBars != 0 ? 1 : 0);
    s.WriteInt32(cursorMovement);
  };
  write(out);
  out.StartWritingPass();
  write(out);
  return out.ErrorCode();
}
