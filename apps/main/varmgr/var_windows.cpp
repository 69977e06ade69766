// The Variable Manager's folder window and variable list window.
#include "apps/main/varmgr/var_windows.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "apps/main/picture.h"
#include "apps/main/varmgr/var_operations.h"
#include "apps/main/varmgr/var_rows.h"
#include "cas/core/app_store.h"
#include "numtext/decimal.h"
#include "numtext/decimal_complex.h"
#include "numtext/number_text.h"
#include "numtext/prgtext.h"
#include "storage/mcs_element.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "ui/app_view.h"
#include "ui/ui_item_list.h"
#include "ui/ui_menu.h"
#include "ui/ui_message.h"
#include "ui/ui_scroll_bar.h"

namespace {

// Shows the folders in one window and a folder's variables in a second modal window, and turns
// menu commands, taps and cursor keys into changes in the memory store. Ticks, cursor and found
// marks live in the store, not in the windows. An action therefore changes the store first, then
// Refresh lists it again, binds the rows to the new records and copies the marks into them, and a
// redraw follows. The Input button delivers the name under the cursor and closes the window, and
// the folder window follows its variable list. Debug commands fill the store with sample data.
constexpr int kMsgTitle = 154;
constexpr int kMsgCurrent = 182;
constexpr int kMsgVars = 183;
constexpr int kMsgInput = 97;
constexpr int kMsgClose = 105;
constexpr int kMsgSearch = 146;
constexpr int kMsgVariablePrompt = 153;
constexpr int kMsgNotFound = 370;
constexpr int kMsgApplicationName = 1405;
constexpr int kMsgDataType = 1406;
constexpr int kRowHeight = 10;
constexpr int kNameBytes = 8;
// The found-mark functions read this many records without asking for a count, so the array given
// to them must be at least this long, with empty names in unused slots.
constexpr int kRecordSlots = 89;
// The tick and cursor bits are the ones the store's Mark80 and Mark40 functions set and clear.
constexpr uint8_t kTick = 0x80;
constexpr uint8_t kCursor = 0x40;
constexpr uint8_t kLock = 0x01;
constexpr uint16_t kKeyUp = 606;
constexpr uint16_t kKeyDown = 607;
// The hexadecimal dump: two digits for each of the first 7680 bytes, and
// room for the terminator after them.
constexpr int kDumpBytes = 7680;
// 2 x 7680 + 1 = 15361 bytes.
constexpr int kDumpBuffer = 2 * kDumpBytes + 1;

// Folder window commands.
constexpr uint16_t kCmdCreateFolder = 2101, kCmdUnlockFolders = 2102, kCmdLockFolders = 2103,
                   kCmdRenameFolder = 2104, kCmdDeleteFolders = 2105, kCmdLibrary = 2106, kCmdDeselectFolders = 2107,
                   kCmdSelectFolders = 2108, kCmdSearch = 2109;
// Variable list commands.
constexpr uint16_t kCmdUnlockVars = 2110, kCmdLockVars = 2111, kCmdMoveVars = 2112, kCmdCopyVars = 2113,
                   kCmdRenameVar = 2114, kCmdDeleteVars = 2115, kCmdListLibrary = 2116, kCmdVarType = 2117,
                   kCmdDeselectVars = 2118, kCmdSelectVars = 2119;

constexpr uint16_t kEnabled = kUiMenuEnabled;
// The menus in screen order: the bar left to right, each menu top to bottom.
const UiMenuLongItem kFolderEdit[] = {
    {"Delete", 123, kCmdDeleteFolders, kEnabled, nullptr}, {"Rename", 175, kCmdRenameFolder, kEnabled, nullptr},
    {"Lock", 176, kCmdLockFolders, kEnabled, nullptr}, {"Unlock", 177, kCmdUnlockFolders, kEnabled, nullptr},
    {"Create Folder", 174, kCmdCreateFolder, kEnabled, nullptr}, {nullptr, 0, 0, 0, nullptr},
};
// Every menu table ends with a row of nulls, which must stay last when an entry is added.
const UiMenuLongItem kFolderView[] = {
    {"\"library\" Folder", 180, kCmdLibrary, kEnabled, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};
const UiMenuLongItem kFolderAll[] = {
    {"Select All", 47, kCmdSelectFolders, kEnabled, nullptr},
    {"Deselect All", 181, kCmdDeselectFolders, kEnabled, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};
const UiMenuLongItem kFolderSearch[] = {
    {"Search", 146, kCmdSearch, kEnabled, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};
const UiMenuLongItem kFolderBar[] = {
    {"Edit", 41, 2001, kEnabled, kFolderEdit},   {"View", 178, 2002, kEnabled, kFolderView},
    {"All", 112, 2003, kEnabled, kFolderAll},    {"Search", 146, 2004, kEnabled, kFolderSearch},
    {nullptr, 0, 0, 0, nullptr},
};
// The debug commands carry no message numbers: their texts stand as stored.
constexpr uint16_t kCmdHiddenView = 2120, kCmdAplwork = 2121, kCmdSystem = 2122, kCmdRev3 = 2123, kCmdRev2 = 2124,
                   kCmdRev1 = 2125, kCmdDataSet = 2126, kCmdOtherMem = 2127, kCmdMemoryFull = 2128,
                   kCmdFreeSize = 2129, kCmdBigVariable = 2130;
const UiMenuLongItem kFolderDebug[] = {
    {"HiddenFolderView", -1, kCmdHiddenView, kEnabled, nullptr},
    {"\"@REV1\" Folder", -1, kCmdRev1, kEnabled, nullptr},
    {"\"@REV2\" Folder", -1, kCmdRev2, kEnabled, nullptr},
    {"\"@REV3\" Folder", -1, kCmdRev3, kEnabled, nullptr},
    {"\"system\" Folder", -1, kCmdSystem, kEnabled, nullptr},
    {"\"@APLWORK\" Folder", -1, kCmdAplwork, kEnabled, nullptr},
    {"DataAutoSet", -1, kCmdDataSet, kEnabled, nullptr},
    {"OTHR_MEMSet", -1, kCmdOtherMem, kEnabled, nullptr},
    {"MemoryFullSet", -1, kCmdMemoryFull, kEnabled, nullptr},
    {"MCS Free Size", -1, kCmdFreeSize, kEnabled, nullptr},
    {"Make Big Size Variable", -1, kCmdBigVariable, kEnabled, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};
// Repeats the ordinary bar and adds one menu, so a change to kFolderBar has to be made here too.
const UiMenuLongItem kFolderBarDebug[] = {
    {"Edit", 41, 2001, kEnabled, kFolderEdit},   {"View", 178, 2002, kEnabled, kFolderView},
    {"All", 112, 2003, kEnabled, kFolderAll},    {"Search", 146, 2004, kEnabled, kFolderSearch},
    {"Debug", -1, 2008, kEnabled, kFolderDebug}, {nullptr, 0, 0, 0, nullptr},
};
const UiMenuLongItem kVarEdit[] = {
    {"Delete", 123, kCmdDeleteVars, kEnabled, nullptr}, {"Rename", 175, kCmdRenameVar, kEnabled, nullptr},
    {"Copy", 45, kCmdCopyVars, kEnabled, nullptr}, {"Move", 136, kCmdMoveVars, kEnabled, nullptr},
    {"Lock", 176, kCmdLockVars, kEnabled, nullptr}, {"Unlock", 177, kCmdUnlockVars, kEnabled, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};
// The separator's id 2009 lies outside the range that CommandOf accepts, so it can never run a
// command.
const UiMenuLongItem kVarView[] = {
    {"Variable Type", 179, kCmdVarType, kEnabled, nullptr},
    {"", -1, 2009, kUiMenuSeparator, nullptr},
    {"\"library\" Folder", 180, kCmdListLibrary, kEnabled, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};
const UiMenuLongItem kVarAll[] = {
    {"Select All", 47, kCmdSelectVars, kEnabled, nullptr},
    {"Deselect All", 181, kCmdDeselectVars, kEnabled, nullptr},
    {nullptr, 0, 0, 0, nullptr},
};
const UiMenuLongItem kVarBar[] = {
    {"Edit", 41, 2005, kEnabled, kVarEdit},
    {"View", 178, 2006, kEnabled, kVarView},
    {"All", 112, 2007, kEnabled, kVarAll},
    {nullptr, 0, 0, 0, nullptr},
};

// Record and store names may use all 8 bytes without a terminator. Going through this copy gives a
// proper string, and a null pointer gives an empty one.
std::string Name8(const char* name) { return name ? std::string(name, strnlen(name, kNameBytes)) : std::string(); }

bool SplitSignal(uint16_t type, uint16_t* id, int* signal) {
  // Undoes the packing of 16 x id + signal. An offset of 57 above the base is id 3 with signal 9.
  // When the result is false, id and signal are left as they were.
  if (type < kUiMsgSignalBase) return false;
  *id = static_cast<uint16_t>((type - kUiMsgSignalBase) / 16);
  *signal = (type - kUiMsgSignalBase) % 16;
  return true;
}

// The command of a menu message (16 x id + 136), 0 for another message.
uint16_t CommandOf(uint16_t type) {
  // Type 33752 gives (33752 - 136) / 16 = 2101, the create command. An offset that is not a
  // multiple of 16 is some other message.
  if (type < 136 || (type - 136) % 16 != 0) return 0;
  const int command = (type - 136) / 16;
  // The range keeps out the ids of the menus themselves, 2001 to 2009. A new command must get a
  // number inside it, or the limit must grow.
  return command >= 2101 && command <= 2130 ? static_cast<uint16_t>(command) : 0;
}

void AddMenu(Dialog* dialog, const UiMenuLongItem* bar) {
  auto* menu = new UiMenuBar(bar, 32);
  // Makes the dialog the receiver of the menu's messages, which its Message then decodes with
  // CommandOf.
  menu->SetTarget(dialog);
  dialog->AddDecoration(menu, false);
}

// The list frame's rows and the scroll bar below the first line; the two
// buttons centred near the bottom. Returns the first row's top.
int AddFrame(Dialog* dialog, UiScrollBar** scroll, VarMgrRow** rows, bool folderRows, uint16_t inputId) {
  const UiRect& c = dialog->clientRect;
  // The top 16 pixel rows of the client area are kept for the labels.
  const int top = c.top + 16;
  const int middle = (c.left + c.right) / 2;
  dialog->Add(new UiPrompt(UiRect::Of(middle - 42, c.bottom - 17, middle - 4, c.bottom - 5), MsgGetText(kMsgInput),
                           inputId, 0x8080),
              false);
  dialog->Add(new UiPrompt(UiRect::Of(middle + 3, c.bottom - 17, middle + 41, c.bottom - 5), MsgGetText(kMsgClose),
                           kVarMgrCloseId, 0x8080),
              false);
  UiScrollInfo info;
  // The range stays empty until SetScroll is called with the real count.
  info.maximum = 0;
  info.page = kVarMgrRows;
  *scroll = new UiVScrollBar(UiRect::Of(c.right - 9, top, c.right - 1, top + kVarMgrRows * kRowHeight - 1), info,
                             kVarMgrScrollId);
  dialog->Add(*scroll, false);
  for (int i = 0; i < kVarMgrRows; ++i) {
    // Rows touch without overlapping: row 2 covers top + 20 to top + 29. They end one column
    // before the scroll bar.
    const UiRect r = UiRect::Of(c.left + 1, top + i * kRowHeight, c.right - 10, top + (i + 1) * kRowHeight - 1);
    // The casts choose between the two row constructors, as a bare null would fit both. Ids start
    // at 1, and the windows subtract 1 to get the index back.
    rows[i] = folderRows ? new VarMgrRow(r, static_cast<VarMgrFolderRecord*>(nullptr), static_cast<uint16_t>(i + 1))
                         : new VarMgrRow(r, static_cast<VarMgrVarRecord*>(nullptr), static_cast<uint16_t>(i + 1));
    dialog->Add(rows[i], false);
  }
  return top;
}

void SetScroll(UiScrollBar* scroll, int maximum, int position) {
  if (!scroll) return;
  // Starts from the bar's present values, so any field not set here is kept.
  UiScrollInfo info = scroll->Info();
  info.minimum = 0;
  info.maximum = static_cast<int16_t>(maximum);
  info.position = static_cast<int16_t>(position);
  info.step = 1;
  info.page = kVarMgrRows;
  scroll->SetInfo(info);
}

void Redraw(UiObject* o) {
  // An object that is not visible yet is left alone.
  if (o && (o->status & kUiVisible)) o->RepaintNow();
}

// A row shows the marks of its record; a row past the list's end shows none.
void ShowMarks(VarMgrRow* row, bool named, uint8_t flags) {
  if (named) {
    row->SetTicked(flags & kTick);
    // The row is set silently because the store already holds this mark, and a selected signal
    // would write it again and start another refresh. A sibling that loses the selection may still
    // signal, but both RowSignal functions ignore that one.
    row->SetSelected((flags & kCursor) != 0, false);
    row->SetLocked(flags & kLock);
  } else {
    // Must be cleared explicitly, since the row object is reused and may still carry the marks of
    // the record it showed before.
    row->SetSelected(false, false);
    row->SetTicked(false);
    row->SetLocked(false);
  }
}

// Up and down move the cursor from the selected row: the step (1 down, -1 up)
// and that row, or 0 for another message or where no row is selected.
int CursorStep(UiMessage& m, VarMgrRow* const* rows, int* row) {
  if (m.type != kUiMsgCommand || (m.CommandCode() != kKeyUp && m.CommandCode() != kKeyDown)) return 0;
  // Only the rows on screen are searched. When the cursor's item is scrolled out of view the
  // result is 0 and the key goes on to the base dialog.
  for (int i = 0; i < kVarMgrRows; ++i)
    if (rows[i] && rows[i]->IsSelected()) {
      *row = i;
      return m.CommandCode() == kKeyDown ? 1 : -1;
    }
  return 0;
}

// Past the first or last row the list scrolls by one instead and the cursor
// keeps its row; true where the list was at an edge and must be shown again.
bool ScrollAtEdge(int row, int direction, int count, int* position) {
  const int target = row + direction;
  if (target >= 0 && target < kVarMgrRows) return false;
  // With 10 rows and 25 items the position stops at 15, where the last item stands in the last
  // row.
  if (direction > 0 && *position < count - kVarMgrRows) ++*position;
  if (direction < 0 && *position > 0) --*position;
  return true;
}

// The input button's answer: a delivered name closes the window with the
// button's id, a failure is shown, nothing marked does nothing.
int16_t FinishInput(Dialog* dialog, int code, uint16_t inputId) {
  // Input gives 0 for a delivered name, a positive error number, or -1 when nothing is marked. The
  // id returned here tells OpenFolder's caller that a name was delivered.
  if (code == 0) {
    dialog->Destroy(dialog);
    return static_cast<int16_t>(inputId);
  }
  if (code > 0) SysShowError(code, 0);
  return 0;
}

// A hexadecimal dump of the first bytes of data.
std::string Dump(const uint8_t* data, uint32_t size) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::vector<char> buffer(kDumpBuffer, 0);
  // Longer data is cut without notice, so the dump always fits its fixed buffer.
  const uint32_t n = std::min<uint32_t>(size, kDumpBytes);
  for (uint32_t i = 0; i < n; ++i) {
    // Byte 0x3F becomes "3F", the high half first.
    buffer[2 * i] = kDigits[data[i] >> 4];
    buffer[2 * i + 1] = kDigits[data[i] & 15];
  }
  // At the limit of 7680 bytes this is index 15360, the last one in the buffer.
  buffer[2 * n] = 0;
  return std::string(buffer.data());
}

// The two texts a type-78 variable carries at its start: 0, or 161 when its
// data holds none.
int MemoInfo(const uint8_t* data, uint32_t size, std::string* application, std::string* dataType) {
  // Each text is one length byte followed by that many bytes. In 3 a b c 2 x y the first ends at
  // offset 4 and the second at 7, which equals the size and is accepted.
  uint32_t at = 0;
  std::string* out[2] = {application, dataType};
  for (std::string* text : out) {
    if (at >= size) return 161;
    const uint32_t n = data[at++];
    // An empty text is refused like one that runs past the data. The first text may already be
    // filled in when the second fails, so the outputs count only when the result is 0.
    if (n == 0 || at + n > size) return 161;
    text->assign(reinterpret_cast<const char*>(data + at), n);
    at += n;
  }
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Marks and searches

int VarMgrCountMarkedFolders(char* cursor) {
  // Counts the ticked folders straight from the store's table, so folders that are off screen
  // count too. The buffer needs 9 bytes, or may be null when only the count is wanted, and it
  // stays empty when no folder has the cursor.
  if (cursor) std::memset(cursor, 0, kNameBytes + 1);
  McsFolderEntry* first = nullptr;
  if (McsFindFolder("main", &first) != kMcsOk) return 0;
  int ticked = 0;
  // Indexes 2 to 89: "main" is index 2, the table grows downwards.
  for (int i = 0; i < 88; ++i) {
    const McsFolderEntry& e = first[-i];
    // Unused slots of the table have an empty name, and their flags must not be counted.
    if (!e.name[0]) continue;
    if (e.flags & kTick) ++ticked;
    if ((e.flags & kCursor) && cursor) {
      // If more than one entry has the cursor, the last one met wins. Clearing again keeps the
      // tail of a longer earlier name from showing after a shorter one.
      std::memset(cursor, 0, kNameBytes + 1);
      std::memcpy(cursor, e.name, strnlen(e.name, kNameBytes));
    }
  }
  return ticked;
}

void VarMgrClearFoundMarks(const VarMgrFolderRecord* records) {
  for (int i = 0; i < kRecordSlots; ++i) {
    McsFolderEntry* e = nullptr;
    const std::string name = Name8(records[i].name);
    // Clears only the found bit of the entry. A folder that has been deleted since the listing is
    // simply not found and is skipped.
    if (!name.empty() && McsFindFolder(name.c_str(), &e) == kMcsOk && e) e->spare &= 0xFE;
  }
}

int VarMgrMarkFoldersHolding(const VarMgrFolderRecord* records, const char* name) {
  // Marks of an earlier search go first, otherwise old and new hits would be shown together.
  VarMgrClearFoundMarks(records);
  int found = 0;
  for (int i = 0; i < kRecordSlots; ++i) {
    const std::string folder = Name8(records[i].name);
    if (folder.empty() || McsFindVariable(folder.c_str(), name) != kMcsOk) continue;
    McsFolderEntry* e = nullptr;
    if (McsFindFolder(folder.c_str(), &e) == kMcsOk && e) {
      // The mark is set on the store's entry, not on the caller's record. It becomes visible after
      // the window's next Refresh.
      e->spare |= 0x01;
      ++found;
    }
  }
  return found;
}

// ---------------------------------------------------------------------------
// Showing a variable

int VarMgrVariableText(const char* folder, const char* name, std::string* text) {
  // Chooses how a variable is shown: 1 means plain text, 2 mathematics, 3 a picture that the
  // caller loads itself, 0 nothing to show, and a negative value is an error number with its sign
  // turned. The text is emptied first, so it never holds an earlier result.
  text->clear();
  uint8_t type = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (McsFindVariable(folder, name, &type, nullptr, &data, &size) != kMcsOk) return 0;
  // Diagnostic mode adds a suffix to numbers and turns types that otherwise show nothing into a
  // hexadecimal dump.
  const bool debug = SysGetDiagnosticMode() != 0;
  char number[64] = {};
  switch (type) {
    case 1: {
      // The stored size is checked before the copy, because a shorter variable would be read past
      // its end.
      if (size < 12) return 0;
      DecimalNumber x;
      std::memcpy(x.bytes, data, 12);
      BcdToTextStandard(&x, number);
      *text = number;
      if (debug) *text += "(OBCD)";
      return 1;
    }
    case 2: {
      if (size < 24) return 0;
      ComplexDecimal z;
      std::memcpy(z.re.bytes, data, 12);
      // The imaginary part follows directly after the 12 bytes of the real part.
      std::memcpy(z.im.bytes, data + 12, 12);
      char complexText[128] = {};
      ComplexToTextStandard(&z, complexText);
      *text = complexText;
      if (debug) *text += "(CBCD)";
      return 1;
    }
    case 5:
    case 6:
    case 10:
    case 12:
    case 18: {
      const char* printed = CasApiVarToText(folder, name);
      // With no text, a pending break request gives error 1 and everything else error 4.
      if (!printed) return SysGetBreakRequest() ? -1 : -4;
      *text = printed;
      // Types 12 and 18 go to the mathematics viewer, which takes the same printed text as its
      // input.
      return type == 12 || type == 18 ? 2 : 1;
    }
    case 71:
    case 72: {
      const char* start = nullptr;
      const char* end = nullptr;
      int kind = -1;
      if (PrgGetText(data, size, type, &start, &end, &kind) != 0) return 0;
      // These kinds hold readable text. It ends at the first zero byte or at end, whichever comes
      // first.
      if (kind == 0 || kind == 2 || kind == 3) {
        *text = std::string(start, strnlen(start, static_cast<size_t>(end - start)));
        return 1;
      }
      if (kind == 4) {
        // Kind 4 is stored as tokens and has to be turned into text first. The reported length is
        // clamped to the buffer before it is used.
        std::vector<char> out(15360 + 1, 0);
        int length = 0;
        if (PrgDetokenize(start, out.data(), &length) != 0) return 0;
        *text = std::string(out.data(), static_cast<size_t>(std::clamp(length, 0, 15360)));
        return 1;
      }
      // Kind 1 has no text to show, so outside diagnostic mode it falls to the 0 below.
      if (kind == 1 && debug) {
        *text = Dump(data, size);
        return 1;
      }
      return 0;
    }
    case kPictureVarType:
      return 3;
    case 78: {
      std::string application, dataType;
      const int code = MemoInfo(data, size, &application, &dataType);
      // A variable without both texts is reported as error 138.
      if (code != 0) return code == 161 ? -138 : -23;
      *text = std::string(MsgGetText(kMsgApplicationName)) + "\r" + application + "\r\r" + MsgGetText(kMsgDataType) +
              "\r" + dataType;
      return 1;
    }
    default:
      if (!debug) return 0;
      *text = Dump(data, size);
      return 1;
  }
}

void VarMgrViewVariable(const char* folder, const char* name) {
  std::string text;
  // The busy state covers only the reading, which may run the engine, and ends before any box or
  // dialog is opened.
  SysBeginBusy();
  const int how = VarMgrVariableText(folder, name, &text);
  SysEndBusy();
  if (how < 0) {
    // Turns the sign back, so -138 is shown as error 138.
    SysShowError(-how, 0);
    return;
  }
  // The name arrives in the store's token form and is made readable for the title. If that fails,
  // its first 8 bytes are used as they are, and the zeroed buffer terminates them.
  std::vector<char> title(15360 + 1, 0);
  int length = 0;
  if (PrgDetokenize(name, title.data(), &length) != 0) std::strncpy(title.data(), name, kNameBytes);
  switch (how) {
    case 1: VarMgrRunDialog(new VarMgrTextViewer(title.data(), text.c_str())); return;
    case 2: VarMgrRunDialog(new VarMgrMathViewer(title.data(), text.c_str())); return;
    case 3: {
      Picture picture;
      // A picture that cannot be loaded opens no dialog. The local picture lives until the modal
      // run is over.
      if (picture.LoadVariable(folder, name)) VarMgrRunDialog(new VarMgrPictureViewer(title.data(), picture));
      return;
    }
    default: return;
  }
}

// ---------------------------------------------------------------------------
// Debug commands

namespace {

void ShowDebugBox(const char* title, const std::string& text) {
  SysMessageBox box;
  box.title = title;
  box.text = text;
  box.style = 0x22;
  SysShowMessageBox(box);
}

// A program or function variable of "main": parameters, then its text; the
// field word gives its kind (1 program, 0 editor text, 2 program-style
// function, 3 function, 5 executable without text).
void PutProgram(const char* name, uint8_t type, uint32_t field, const char* body) {
  // Appending '\0' as a character puts real zero bytes into the string, so the parameters and the
  // body are each terminated inside the data.
  std::string text = std::string("a,b,c") + '\0' + body + '\0';
  // The header is 12 bytes, or 16 for field 3, and the total is padded to a multiple of 4. The
  // body "P+r+o+g+E+x+e" makes 20 bytes of text, so 12 + 20 + 1 = 33 is padded to 36.
  std::vector<uint8_t> data(field == 3 ? 16 : 12, 0);
  // Counts the text and the closing 0xFF byte but not the padding, which gives 21 for that body.
  const uint32_t after = static_cast<uint32_t>(text.size()) + 1;
  std::memcpy(&data[0], &after, 4);
  std::memcpy(&data[8], &field, 4);
  data.insert(data.end(), text.begin(), text.end());
  data.push_back(0xFF);
  while (data.size() % 4) data.push_back(0);
  McsWriteVariable("main", name, type, static_cast<uint32_t>(data.size()), data.data());
}

void PutNumber(const char* folder, const char* name, const DecimalNumber& value) {
  McsWriteVariable(folder, name, 1, 12, value.bytes);
}

}  // namespace

void VarMgrDebugDataSet() {
  static const char* const kTexts[12] = {"0",      "-987654321.012345678", "12",        "123",
                                         "1234",   "12345",                "123456",    "1234567",
                                         "12345678", "123456789",          "123",       "456"};
  DecimalNumber numbers[12];
  for (int i = 0; i < 12; ++i) BcdFromText(kTexts[i], &numbers[i]);
  PutProgram("ProgProg", 71, 1, "P+r+o+g+P+r+o+g");
  PutProgram("ProgText", 71, 0, "P+r+o+g+T+e+x+t");
  PutProgram("ProgExe", 71, 5, "P+r+o+g+E+x+e");
  PutProgram("FuncFunc", 72, 2, "F+u+n+c+F+u+n+c");
  PutProgram("FuncMac", 72, 3, "F+u+n+c+M+a+c+r+o");
  // Makes Folder01, Folder02 and so on until the store refuses one. This has to come before the
  // numbered folders are filled below.
  for (int k = 1;; ++k) {
    char name[24];
    std::snprintf(name, sizeof name, "Folder%02d", k);
    if (McsCreateFolder(name) != kMcsOk) break;
  }
  static const char* const kLetters[] = {"a", "b", "d", "i", "p", "r", "t", "u", "v", "x", "y", "\xEC\xA1"};
  for (const char* folder : {"main", "Folder04"}) {
    for (int i = 0; i < 12; ++i) PutNumber(folder, kLetters[i], numbers[i]);
    uint8_t complex[24];
    // The second pair of sample numbers makes the complex value 12 + 123i.
    std::memcpy(complex, numbers[2].bytes, 12);
    std::memcpy(complex + 12, numbers[3].bytes, 12);
    McsWriteVariable(folder, "CBCD", 2, 24, complex);
  }
  const struct {
    const char* name;
    uint32_t rows, columns;
  } matrices[] = {{"MatData", 15, 10}, {"MatData1", 3, 3}, {"MatData2", 20, 1}};
  for (const auto& m : matrices) {
    McsCreateMatrix("Folder03", m.name, 12, m.rows, m.columns, 1);
    // Each element depends on its row plus column. The last one of the 15 x 10 matrix has 14 + 9 =
    // 23, and 23 % 12 = 11 picks 456.
    for (uint32_t r = 0; r < m.rows; ++r)
      for (uint32_t c = 0; c < m.columns; ++c)
        McsSetMatrixElement("Folder03", m.name, 12, r, c, 1, numbers[(r + c) % 12].bytes);
  }
  for (const char* list : {"ListDat1", "ListDat2", "x"}) {
    McsCreateList("Folder03", list, 12, 5, 1);
    // The offset of 2 skips the zero and the long negative number, so the elements are 12 up to
    // 123456.
    for (uint32_t i = 0; i < 5; ++i) McsSetListElement("Folder03", list, 12, i, 1, numbers[i + 2].bytes);
  }
  McsCreateList("Folder03", "ListDat3", 20, 5, 5);
  for (uint32_t i = 0; i < 5; ++i) {
    char text[20] = {};
    // Nineteen equal digits are written into a zeroed array of 20, so the last byte remains the
    // terminator.
    std::memset(text, static_cast<int>('1' + i), 19);
    McsSetListElement("Folder03", "ListDat3", 20, i, 5, text);
  }
  for (const char* name : {"Use01", "Use02", "Use03", "Use04"}) {
    PutNumber("Folder05", name, numbers[4]);
    // The flag is set after the value has been written.
    McsSetNoWriteFlag("Folder05", name);
  }
  for (const char* name : {"a", "b", "c"}) PutNumber("Folder06", name, numbers[5]);
  for (const char* name : {"d", "e", "f"}) PutNumber("Folder07", name, numbers[6]);
  // The number is hexadecimal, so the names run from Val_0001 to Val_012C and are exactly 8
  // characters long.
  for (int i = 1; i <= 300; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Val_%04X", i);
    PutNumber("Folder08", name, numbers[i % 12]);
  }
  ShowDebugBox("DebugDataSet", "Data Set End");
}

void VarMgrDebugOtherMemory() {
  char folder[kNameBytes + 1] = {};
  McsGetCurrentFolder(folder);
  // Writes a fixed 12 bytes, so text may have at most 12. The samples have 11 and keep a zero at
  // the end.
  const auto put = [&](const char* name, uint8_t type, const char* text) {
    uint8_t data[12] = {};
    std::memcpy(data, text, std::strlen(text));
    McsWriteVariable(folder, name, type, sizeof data, data);
  };
  put("OA", 32, "1234567890@");
  put("OB", 96, "234567890@1");
  put("Mem1", 78, "1234567890@");
  put("Mem2", 78, "234567890@1");
  put("Mem3", 78, "34567890@12");
  uint8_t digits[100] = {};
  static const char kTen[] = "1234567890";
  // Only 99 of the 100 bytes are filled, which leaves the last as the terminator.
  for (int i = 0; i < 99; ++i) digits[i] = static_cast<uint8_t>(kTen[i % 10]);
  McsWriteVariable(folder, "String", 5, sizeof digits, digits);
}

void VarMgrDebugMemoryFull() {
  char folder[kNameBytes + 1] = {};
  McsGetCurrentFolder(folder);
  // Stops at the first list the store refuses. The counter is wider than 16 bits because a 16-bit
  // one would wrap at 0xFFFF and never end the loop.
  for (uint32_t counter = 0; counter <= 0xFFFF; ++counter) {
    char name[16];
    std::snprintf(name, sizeof name, "Full%04X", static_cast<unsigned>(counter & 0xFFFF));
    if (McsCreateList(folder, name, 12, 500, 1) != kMcsOk) break;
  }
}

void VarMgrDebugFreeSize() { ShowDebugBox("MCS Free Size", std::to_string(McsGetFreeSpace()) + " Bytes"); }

void VarMgrDebugBigVariable() {
  // Tries 10999 elements first and one fewer each time, so the list that is made is the longest
  // the store accepts from that start.
  for (uint32_t count = 10999; count > 0; --count)
    if (McsCreateList("main", "BigVal", 60, count, 5) == kMcsOk) return;
}

// ---------------------------------------------------------------------------
// The variable list window

VarMgrVarListWindow::VarMgrVarListWindow(VarMgrWindow* folderWindow, const char* folder)
    : Dialog(3, 0, MsgGetText(kMsgTitle), nullptr, 2, 0), folderWindow_(folderWindow), folder_(Name8(folder)) {
  AddMenu(this, kVarBar);
  const UiRect& c = clientRect;
  folderLabel_ = new UiTextButton(c.left + 2, c.top + 2, 60, folder_.c_str(), 0, 65 | kUiCtlCopyText, 6);
  folderLabel_->RemoveStatus(kUiCanFocus);
  Add(folderLabel_, false);
  McsFolderEntry* entry = nullptr;
  // For a missing folder the window keeps only its menu and label. No rows or scroll bar exist
  // then, which is why Refresh and Message ask HasRows.
  if (McsFindFolder(folder_.c_str(), &entry) != kMcsOk || !entry) return;
  countLabel_ = new UiTextButton(c.left + 70, c.top + 2, 60, "", 0, 65 | kUiCtlCopyText, 6);
  countLabel_->RemoveStatus(kUiCanFocus);
  Add(countLabel_, false);
  AddFrame(this, &scroll_, rows_, false, kVarMgrVarInputId);
  SetScroll(scroll_, std::max(0, entry->count - 1), 0);
  Refresh();
}

// The cursor marks would otherwise remain in the store after the window is gone. folder_ may be
// the library by then, as the view command changes it in place.
VarMgrVarListWindow::~VarMgrVarListWindow() { McsClearFolderVarsMark40(folder_.c_str()); }

std::string VarMgrVarListWindow::CountText() const { return countLabel_ ? std::string(countLabel_->Text()) : ""; }

// Must run after every change to the store, filter or position. The rows point into list_, so they
// are bound again each time the list is rebuilt.
void VarMgrVarListWindow::Refresh() {
  const int n = VarMgrListVariables(&list_, folder_.c_str(), filter_);
  if (!HasRows()) return;
  // Keeps the last page full after deletions. With 10 rows, 25 variables and position 18, the
  // position goes back to 15, and a list shorter than the page starts at 0.
  if (n < position_ + kVarMgrRows) position_ = std::max(0, n - kVarMgrRows);
  SetScroll(scroll_, n, position_);
  for (int i = 0; i < kVarMgrRows; ++i) {
    VarMgrRow* row = rows_[i];
    const size_t at = static_cast<size_t>(position_ + i);
    VarMgrVarRecord* record = at < list_.records.size() && at < static_cast<size_t>(n) ? &list_.records[at] : nullptr;
    // Rows past the end share one blank record, so Variable() is never null after a refresh and an
    // empty name marks the row as unused.
    static VarMgrVarRecord empty{};
    row->Bind(record ? record : &empty);
    ShowMarks(row, record && record->name[0], record ? record->flags : 0);
  }
  if (countLabel_) countLabel_->SetText((std::to_string(n) + MsgGetText(kMsgVars)).c_str());
}

std::string VarMgrVarListWindow::RowName(int row) const {
  const VarMgrRow* r = rows_[row];
  if (!r || !r->Variable()) return "";
  // The row shows the readable name; the store knows it by its token form.
  const std::string shown = Name8(r->Variable()->name);
  if (shown.empty()) return "";
  std::vector<char> tokens(15360, 0);
  int length = 0, position = 0;
  // A name that does not convert, or whose token form is longer than 8 bytes, cannot be a stored
  // name and counts as an empty row.
  if (TextToTokens(shown.c_str(), tokens.data(), &length, &position) != 0 || length <= 0 || length > kNameBytes)
    return "";
  return std::string(tokens.data(), static_cast<size_t>(length));
}

void VarMgrVarListWindow::SetFilter(int filter) {
  filter_ = filter;
  // Both kinds of marks are dropped so that none stays on a variable the new filter hides.
  McsClearFolderVarsMark80(folder_.c_str());
  McsClearFolderVarsMark40(folder_.c_str());
  position_ = 0;
  Refresh();
}

void VarMgrVarListWindow::ScrollTo(int position) {
  // The inner maximum keeps the upper limit from going below 0 when the list is shorter than the
  // page, which std::clamp does not allow.
  position_ = std::clamp(position, 0, std::max(0, list_.count - kVarMgrRows));
  Refresh();
}

int VarMgrVarListWindow::Input() {
  char name[kNameBytes + 1] = {};
  // The mark is read from the store, so the variable is found even when its row is scrolled out of
  // view.
  if (McsFindVarWithMark40(folder_.c_str(), name) != kMcsOk) return -1;
  char current[kNameBytes + 1] = {};
  if (McsGetCurrentFolder(current) != kMcsOk) return 104;
  // A variable outside the current folder is written with its folder: x in main becomes main\x
  // while Folder04 is current.
  const std::string text = folder_ == Name8(current) ? Name8(name) : folder_ + "\\" + Name8(name);
  return UiDeliverBufferStore(text.c_str());
}

void VarMgrVarListWindow::RowSignal(int row, int signal) {
  // The name is taken before any mark changes, because the refresh at the end may bind the row to
  // another record.
  const std::string name = RowName(row);
  const char* f = folder_.c_str();
  switch (signal) {
    case 2: McsClearFolderVarsMark40(f); break;
    // Viewing changes no mark, so it returns without a refresh.
    case VarMgrRow::kSignalOpen:
      if (!name.empty()) VarMgrViewVariable(f, name.c_str());
      return;
    case VarMgrRow::kSignalTicked:
      McsSetVarMark80(f, name.c_str());
      // The folder's cursor marks are cleared before the new one is set, which keeps a single
      // cursor. Ticking or clearing a box moves the cursor to that row as well.
      McsClearFolderVarsMark40(f);
      McsSetVarMark40(f, name.c_str());
      break;
    case VarMgrRow::kSignalCleared:
      McsClearVarMark80(f, name.c_str());
      McsClearFolderVarsMark40(f);
      McsSetVarMark40(f, name.c_str());
      break;
    case VarMgrRow::kSignalSelected:
      McsClearFolderVarsMark40(f);
      McsSetVarMark40(f, name.c_str());
      break;
    default: return;
  }
  Refresh();
  Redraw(this);
}

void VarMgrVarListWindow::MoveCursor(int row, int direction) {
  int target = row + direction;
  if (ScrollAtEdge(row, direction, list_.count, &position_)) {
    // After the list has moved by one, the same row shows the neighbouring variable, so selecting
    // that row again moves the cursor on.
    Refresh();
    target = row;
  }
  if (rows_[target] && rows_[target]->Variable() && rows_[target]->Variable()->name[0]) {
    // Notifies on purpose: the selected signal is what makes RowSignal write the new cursor into
    // the store.
    rows_[target]->SetSelected(true, true);
  }
}

void VarMgrVarListWindow::Command(uint16_t command) {
  const char* f = folder_.c_str();
  char cursor[kNameBytes + 1] = {};
  VarMgrCountMarkedVars(list_, cursor);
  std::string stored;
  // The name in cursor is the readable one and only tells that a cursor exists. The commands need
  // the store's token form, which RowName makes from the selected row.
  if (cursor[0]) {
    for (int i = 0; i < kVarMgrRows; ++i)
      if (rows_[i] && rows_[i]->IsSelected()) stored = RowName(i);
  }
  switch (command) {
    case kCmdUnlockVars: VarMgrLockVariables(f, list_, stored.c_str(), false); break;
    case kCmdLockVars: VarMgrLockVariables(f, list_, stored.c_str(), true); break;
    case kCmdMoveVars: VarMgrMoveCopyVariables(f, list_, stored.c_str(), true); break;
    case kCmdCopyVars: VarMgrMoveCopyVariables(f, list_, stored.c_str(), false); break;
    case kCmdRenameVar: VarMgrRenameVariable(f); break;
    case kCmdDeleteVars: VarMgrDeleteVariables(f, list_, stored.c_str()); break;
    case kCmdListLibrary:
      // The old folder's marks are cleared before folder_ changes, since f points into that string
      // and is no longer valid after the assignment.
      McsClearFolderVarsMark40(f);
      folder_ = "library";
      filter_ = kVarFilterAll;
      position_ = 0;
      if (folderLabel_) folderLabel_->SetText("library");
      break;
    case kCmdVarType: {
      uint8_t code = kVarFilterAll;
      // Anything but OK leaves the filter, marks and position alone, even if an item was chosen in
      // the dialog.
      if (VarMgrRunDialog(new VarMgrTypeDialog(&code)) != 1002) return;
      SetFilter(code);
      break;
    }
    case kCmdDeselectVars:
    case kCmdSelectVars: {
      VarMgrVarList all;
      VarMgrListVariables(&all, f, kVarFilterAll);
      // The store's names of the folder's variables that the filter admits.
      McsFolderEntry* entry = nullptr;
      if (McsFindFolder(f, &entry) != kMcsOk || !entry) break;
      // The names are copied out first, so the loop below holds no pointer into the store's
      // directory while it calls the store.
      std::vector<std::string> names;
      const auto* directory = reinterpret_cast<const McsVarEntry*>(McsAddrToPtr(entry->directory));
      for (int i = 0; i < entry->count; ++i) names.push_back(Name8(directory[i].name));
      for (const std::string& name : names) {
        // Variables hidden by the filter keep whatever tick they have.
        if (!VarTypeMatchesFilter(f, name.c_str(), filter_)) continue;
        if (command == kCmdSelectVars)
          McsSetVarMark80(f, name.c_str());
        else
          McsClearVarMark80(f, name.c_str());
      }
      break;
    }
    default: return;
  }
  Refresh();
  Redraw(this);
}

int16_t VarMgrVarListWindow::Message(UiMessage& m) {
  // Menu commands are tested before signals, so a command never reaches the row and button
  // branches below.
  if (const uint16_t command = CommandOf(m.type)) {
    Command(command);
    return 0;
  }
  int selected = 0;
  if (const int step = CursorStep(m, rows_, &selected)) {
    MoveCursor(selected, step);
    return 0;
  }
  uint16_t id = 0;
  int signal = 0;
  if (SplitSignal(m.type, &id, &signal)) {
    if (id >= 1 && id <= kVarMgrRows && HasRows()) {
      RowSignal(id - 1, signal);
      return 0;
    }
    if (id == kVarMgrScrollId && signal == 8 && scroll_) {
      // The bar has already moved when it signals, so its own position is the one to show.
      ScrollTo(scroll_->Info().position);
      return 0;
    }
    if (id == kVarMgrVarInputId && signal == 8) return FinishInput(this, Input(), kVarMgrVarInputId);
  }
  return Dialog::Message(m);
}

// ---------------------------------------------------------------------------
// The folder window

VarMgrWindow::VarMgrWindow()
    : Dialog(3, 0, MsgGetText(kMsgTitle), nullptr, 2, 0),
      records_(kVarMgrFolderListBytes / sizeof(VarMgrFolderRecord)) {
  // The diagnostic mode is read once here, so switching it later does not change the menu of an
  // open window.
  AddMenu(this, SysGetDiagnosticMode() ? kFolderBarDebug : kFolderBar);
  const UiRect& c = clientRect;
  auto* prompt = new UiTextButton(c.left + 2, c.top + 2, MsgGetText(kMsgCurrent), 0, 65);
  prompt->RemoveStatus(kUiCanFocus);
  Add(prompt, false);
  const int left = prompt->realRect.right + 2;
  // A drop-down: folded it shows the current folder alone, unfolded the folders over the rows.
  current_ = new UiDropDownList(UiRect::Of(left, c.top + 1, left + 67, c.top + 61), kVarMgrCurrentListId, 2);
  current_->signalMask |= 0x2000;
  Add(current_, false);
  AddFrame(this, &scroll_, rows_, true, kVarMgrFolderInputId);
  count_ = VarMgrListStoreFolders(reinterpret_cast<uint8_t*>(records_.data()), 0);
  SetScroll(scroll_, std::max(0, count_ - 1), 0);
  Refresh();
  // Comes after Refresh because it builds its items from the records and count that Refresh fills.
  RefreshCurrentList();
}

VarMgrWindow::~VarMgrWindow() {
  // The store keeps its marks when the window goes, so ticks, cursor and found marks are all
  // removed here. The library's tick is cleared by a call of its own.
  McsClearMark80AllFolders();
  McsClearFolderMark80("library");
  McsClearAllFolderMarks40();
  VarMgrClearFoundMarks(records_.data());
}

void VarMgrWindow::SetHiddenView(bool on) {
  hiddenView_ = on;
  // The listing changes with the view, so an old position would point at other folders.
  position_ = 0;
  Refresh();
  RefreshCurrentList();
}

void VarMgrWindow::Refresh() {
  // Blanks every record first, because the listing may have become shorter and old names would
  // still show in the rows past its end.
  std::fill(records_.begin(), records_.end(), VarMgrFolderRecord{});
  count_ = VarMgrListStoreFolders(reinterpret_cast<uint8_t*>(records_.data()), hiddenView_ ? 2 : 0);
  if (count_ < position_ + kVarMgrRows) position_ = std::max(0, count_ - kVarMgrRows);
  SetScroll(scroll_, count_, position_);
  for (int i = 0; i < kVarMgrRows; ++i) {
    VarMgrRow* row = rows_[i];
    VarMgrFolderRecord* record = &records_[static_cast<size_t>(position_ + i)];
    row->Bind(record);
    // A record with an empty name is past the end of the list, and its row then shows no marks.
    ShowMarks(row, record->name[0] != 0, record->flags);
    row->SetFound(record->name[0] && (record->spare & 0x01));
  }
}

void VarMgrWindow::RefreshCurrentList() {
  if (!current_) return;
  current_->Clear();
  char currentName[kNameBytes + 1] = {};
  McsGetCurrentFolder(currentName);
  int chosen = -1;
  for (int i = 0; i < count_ && i < 88 && records_[static_cast<size_t>(i)].name[0]; ++i) {
    const std::string name = Name8(records_[static_cast<size_t>(i)].name);
    // An item's id is its record index plus 1. Message uses it to find the record again, so the
    // items must be built from the same listing.
    current_->AddToEnd(new UiTextButton(0, 0, name.c_str(), static_cast<uint16_t>(i + 1), 0xA041 | kUiCtlCopyText),
                       false);
    if (name == Name8(currentName)) chosen = i;
  }
  // When the current folder is not among the listed ones, nothing is selected.
  if (chosen >= 0) current_->SelectIndex(chosen);
  current_->Fold();
}

int VarMgrWindow::Input() {
  char cursor[kNameBytes + 1] = {};
  VarMgrCountMarkedFolders(cursor);
  // Without a cursor nothing is delivered, and -1 makes FinishInput do nothing.
  if (!cursor[0]) return -1;
  return UiDeliverBufferStore(cursor);
}

void VarMgrWindow::ScrollTo(int position) {
  position_ = std::clamp(position, 0, std::max(0, count_ - kVarMgrRows));
  Refresh();
}

// Runs the variable list on top of this window. True means that a name was delivered from it, and
// the caller should then close this window too.
bool VarMgrWindow::OpenFolder(const char* folder) {
  auto* list = new VarMgrVarListWindow(this, folder);
  openList_ = list;
  const int result = VarMgrRunDialog(list);
  // The run has destroyed the list, so the pointer is dropped at once.
  openList_ = nullptr;
  // The list may have added, deleted or locked something, so the records are read again. This does
  // not repaint, which is left to the caller.
  Refresh();
  return result == kVarMgrVarInputId;
}

void VarMgrWindow::RowSignal(int row, int signal) {
  const VarMgrRow* r = rows_[row];
  const std::string name = r && r->Folder() ? Name8(r->Folder()->name) : "";
  switch (signal) {
    case 2: McsClearAllFolderMarks40(); break;
    case VarMgrRow::kSignalTicked:
      McsSetFolderMark80(name.c_str());
      // A tick also puts the cursor on the folder, as it does in the variable list.
      McsSetFolderMark40(name.c_str());
      break;
    case VarMgrRow::kSignalCleared:
      McsClearFolderMark80(name.c_str());
      McsSetFolderMark40(name.c_str());
      break;
    case VarMgrRow::kSignalSelected:
      McsClearAllFolderMarks40();
      McsSetFolderMark40(name.c_str());
      break;
    // Deselected signals end here. The store needs no change for them, since the newly selected
    // row sets the cursor.
    default: return;
  }
  Refresh();
  Redraw(this);
}

void VarMgrWindow::MoveCursor(int row, int direction) {
  int target = row + direction;
  if (ScrollAtEdge(row, direction, count_, &position_)) {
    // The scrolled list is bound before the row is selected, so the row's signal names the
    // neighbouring folder.
    Refresh();
    target = row;
  }
  if (rows_[target] && rows_[target]->Folder() && rows_[target]->Folder()->name[0])
    rows_[target]->SetSelected(true, true);
}

void VarMgrWindow::Command(uint16_t command) {
  char cursor[kNameBytes + 1] = {};
  // The cursor is read before the command runs, as a command may change the marks or the folder
  // itself.
  VarMgrCountMarkedFolders(cursor);
  switch (command) {
    case kCmdCreateFolder: VarMgrCreateFolder(); break;
    case kCmdUnlockFolders: VarMgrLockFolders(records_.data(), count_, cursor, false); break;
    case kCmdLockFolders: VarMgrLockFolders(records_.data(), count_, cursor, true); break;
    case kCmdRenameFolder: VarMgrRenameFolder(cursor); break;
    case kCmdDeleteFolders: VarMgrDeleteFolders(records_.data(), count_, cursor); break;
    case kCmdHiddenView: SetHiddenView(true); break;
    case kCmdAplwork: OpenFolder("@APLWORK"); break;
    case kCmdSystem: OpenFolder("system"); break;
    case kCmdRev3: OpenFolder("@REV3"); break;
    case kCmdRev2: OpenFolder("@REV2"); break;
    case kCmdRev1: OpenFolder("@REV1"); break;
    case kCmdDataSet: VarMgrDebugDataSet(); break;
    case kCmdOtherMem: VarMgrDebugOtherMemory(); break;
    case kCmdMemoryFull: VarMgrDebugMemoryFull(); break;
    case kCmdFreeSize: VarMgrDebugFreeSize(); break;
    case kCmdBigVariable: VarMgrDebugBigVariable(); break;
    case kCmdDeselectFolders: McsClearMark80AllFolders(); break;
    case kCmdSelectFolders: McsSetMark80AllFolders(); break;
    case kCmdSearch: {
      char name[kNameBytes + 1] = {};
      // The steps depend on their order: the name is checked only after OK, and folders are
      // searched only if the check raised no objection. The box appears when no folder holds the
      // variable, and otherwise the refresh below shows the found marks.
      if (SysNameDialog(MsgGetText(kMsgSearch), MsgGetText(kMsgVariablePrompt), name, kNameBytes, 0, sizeof name) ==
              kSysBoxOk &&
          !SysCheckNameWithMessage(name) && VarMgrMarkFoldersHolding(records_.data(), name) == 0) {
        SysMessageBox box;
        box.title = MsgGetText(kMsgSearch);
        box.firstLine = name;
        box.text = MsgGetText(kMsgNotFound);
        box.style = 0x22;
        SysShowMessageBox(box);
      }
      break;
    }
    default: return;
  }
  Refresh();
  // Folders may have been created, renamed or deleted, so the drop-down is rebuilt from the fresh
  // records.
  RefreshCurrentList();
  Redraw(this);
}

int16_t VarMgrWindow::Message(UiMessage& m) {
  if (const uint16_t command = CommandOf(m.type)) {
    // Handled here and not in Command, because it may close this window and return an id, while
    // Command goes on using the window after its switch.
    if (command == kCmdLibrary) {
      if (OpenFolder("library")) {
        // Nothing of the window is used after this call except the constant that is returned.
        Destroy(this);
        return static_cast<int16_t>(kVarMgrFolderInputId);
      }
      return 0;
    }
    Command(command);
    return 0;
  }
  int selected = 0;
  if (const int step = CursorStep(m, rows_, &selected)) {
    MoveCursor(selected, step);
    return 0;
  }
  uint16_t id = 0;
  int signal = 0;
  if (SplitSignal(m.type, &id, &signal)) {
    if (id >= 1 && id <= kVarMgrRows) {
      if (signal == VarMgrRow::kSignalOpen) {
        char cursor[kNameBytes + 1] = {};
        // The folder to open comes from the cursor mark in the store, which the first tap on the
        // row has set.
        VarMgrCountMarkedFolders(cursor);
        if (cursor[0] && OpenFolder(cursor)) {
          Destroy(this);
          return static_cast<int16_t>(kVarMgrFolderInputId);
        }
        Redraw(this);
        return 0;
      }
      RowSignal(id - 1, signal);
      return 0;
    }
    if (id == kVarMgrScrollId && signal == 8 && scroll_) {
      ScrollTo(scroll_->Info().position);
      Redraw(this);
      return 0;
    }
    if (id == kVarMgrCurrentListId && signal == 13 && current_) {
      const uint16_t chosen = current_->CurrentId();
      // The id is checked against the present count before it is turned into an index. Id 1 is
      // record 0, and 0 means no item.
      if (chosen >= 1 && chosen <= count_)
        McsSetCurrentFolder(Name8(records_[static_cast<size_t>(chosen - 1)].name).c_str());
      return 0;
    }
    if (id == kVarMgrFolderInputId && signal == 8) return FinishInput(this, Input(), kVarMgrFolderInputId);
  }
  return Dialog::Message(m);
}

namespace {
// Makes the window without running it, and whoever calls the hook takes over the new object.
UiWindow* MakeVarManager() { return new VarMgrWindow; }
}  // namespace

// Runs the folder window modally and returns the id that closed it, which is the folder input id
// after a name was delivered.
int VarMgrRun() { return VarMgrRunDialog(new VarMgrWindow); }

void AppVarMgrInstallWindow() { AppSetVarManagerHook(MakeVarManager); }
