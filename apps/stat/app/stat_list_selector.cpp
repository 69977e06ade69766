// The list and mark selectors.
#include "apps/stat/app/stat_list_selector.h"

#include <cctype>
#include <cstring>
#include <string>

#include "apps/stat/app/stat_list_sys.h"
#include "apps/stat/app/stat_lists.h"
#include "numtext/prgtext.h"
#include "numtext/tokens.h"
#include "numtext/tokreader.h"
#include "storage/messages.h"
#include "ui/ui_controls.h"

namespace {

constexpr uint16_t kItemStyle = 0xA041;
constexpr uint16_t kChoiceSignalMask = 0x2000;  // signal 13: an item chosen
// Eight bytes of name and a terminating null.
constexpr int kNameField = 9;
constexpr char kSystemFolder[] = "system";

// Zero ends the array, so an id of 0 cannot be excluded; item numbering in Fill starts at 1.
bool Excluded(const uint16_t* exclusions, uint16_t id) {
  if (!exclusions) return false;
  for (const uint16_t* e = exclusions; *e; ++e)
    if (*e == id) return true;
  return false;
}

// Compares without regard to case, including the final null, so a name never equals its own
// prefix. The casts matter because names can hold token bytes above 127, and tolower is undefined
// for negative values.
bool SameText(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    if (!*a) return true;
  }
}

// Keeps at most 8 bytes and zeroes the rest, so the result is terminated even when the text is
// cut.
void CopyName(char* out, const std::string& text) {
  std::memset(out, 0, kNameField);
  std::memcpy(out, text.data(), text.size() < kNameField - 1 ? text.size() : kNameField - 1);
}

}  // namespace

const char* StatListDisplayName(const char* folder, const char* name, bool showFolder) {
  static char buffer[kTokBufferSize + 2 * kNameField];
  char tokens[kNameField] = {};
  // At most 8 bytes are copied into 9 zeroed ones, which keeps the terminator; a null name becomes
  // an empty one.
  std::strncpy(tokens, name ? name : "", kNameField - 1);
  static char expanded[kTokBufferSize];
  int length = 0;
  // A name that cannot be detokenised is shown as its raw bytes.
  if (PrgDetokenize(tokens, expanded, &length) != 0) std::strcpy(expanded, tokens);
  bool systemList = false;
  for (int n = 1; n <= 6; ++n)
    if (std::strcmp(tokens, StatSystemListName(n)) == 0) systemList = true;
  std::string shown;
  // Folder "main" and name "abc" give "main\abc". ParseSelection relies on this form: it splits at
  // the backslash and takes a text without one as a list in "system".
  if (showFolder && !(systemList && folder && std::strcmp(folder, kSystemFolder) == 0)) {
    const char* f = folder ? folder : "";
    shown.append(f, strnlen(f, kNameField - 1)).append("\\");
  }
  shown.append(expanded, strnlen(expanded, kTokBufferSize - 1));
  std::memcpy(buffer, shown.c_str(), shown.size() + 1);
  return buffer;
}

// Does nothing for a null or already open list. The bottom edge is inclusive: top 16 and height 76
// give bottom 91. Heights under 12 are raised to 12.
void StatFoldList(UiDropDownList* list, int height) {
  if (!list || list->Unfolded()) return;
  const UiRect r = list->realRect;
  list->Resize(UiRect::Of(r.left, r.top, r.right, static_cast<int16_t>(r.top + (height > 12 ? height : 12) - 1)));
  list->Fold();
}

StatListSelector::StatListSelector(const UiRect& rect, uint16_t id)
    : UiDropDownList(rect, id, 2), height_(rect.Height()) {
  signalMask |= kChoiceSignalMask;
}

StatListSelector::StatListSelector(const UiRect& rect, uint16_t id, bool withOne, const uint16_t* exclusions,
                                   int preselect, int frontItems)
    : StatListSelector(rect, id) {
  // Must be set before Fill, which reads it to decide on the front items.
  frontItems_ = frontItems < 0 ? 0 : frontItems > 2 ? 2 : frontItems;
  Fill(preselect, withOne, exclusions, nullptr, nullptr, true);
}

StatListSelector::StatListSelector(const UiRect& rect, uint16_t id, const char* folder, const char* name,
                                   bool withOne, bool showFolders, const uint16_t* exclusions)
    : StatListSelector(rect, id) {
  Fill(0, withOne, exclusions, folder, name, showFolders);
}

// With atEnd false the item goes to the front and moves the others down by one.
void StatListSelector::AddItem(const char* text, uint16_t itemId, bool atEnd) {
  auto* item = new UiTextButton(0, 0, text, itemId, kItemStyle);
  if (atEnd) {
    AddToEnd(item, false);
  } else {
    Add(item, false);
  }
}

// Builds the list in stages: the system lists, the other columns, the wanted list if still absent,
// then the front items. Selecting and folding come last, when the positions are final.
void StatListSelector::Fill(int preselect, bool withOne, const uint16_t* exclusions, const char* folder,
                            const char* name, bool showFolders) {
  Clear();
  count_ = 0;
  const bool named = name && *name;
  const char* wantedFolder = folder ? folder : "";
  // The match is kept as a pointer, not an index, because "1", "Off" and "On" are later put in
  // front and shift it.
  UiObject* matched = nullptr;
  uint16_t nextId = 1;
  // nextId advances for excluded lists too, so the first further column has id 7 even when list2
  // is left out.
  for (int n = 1; n <= 6; ++n, ++nextId) {
    const std::string text = "list" + std::to_string(n);
    if (Excluded(exclusions, nextId)) continue;
    AddItem(text.c_str(), nextId, true);
    ++count_;
    if (named && !matched && SameText(wantedFolder, kSystemFolder) && SameText(name, StatSystemListName(n)))
      matched = ItemAt(ItemCount() - 1);
  }
  const int columns = ListSysGetCount();
  for (int n = 1; n <= columns; ++n) {
    char columnFolder[kNameField] = {};
    char columnName[kNameField] = {};
    if (!ListSysGetColumn(n, columnFolder, columnName)) continue;
    bool systemList = false;
    for (int k = 1; k <= 6; ++k)
      if (std::strcmp(columnName, StatSystemListName(k)) == 0) systemList = true;
    // The six system lists are already there from the first loop, so a column showing one is
    // skipped and uses up no id.
    if (systemList) continue;
    const uint16_t itemId = nextId++;
    if (Excluded(exclusions, itemId)) continue;
    AddItem(StatListDisplayName(columnFolder, columnName, showFolders), itemId, true);
    ++count_;
    if (named && !matched && SameText(columnFolder, wantedFolder) && SameText(columnName, name))
      matched = ItemAt(ItemCount() - 1);
  }
  if (named && !matched) {
    // Exclusions are not consulted here, so a wanted list that was excluded still gets an item,
    // under a new id.
    AddItem(StatListDisplayName(wantedFolder, name, showFolders), nextId++, true);
    ++count_;
    matched = ItemAt(ItemCount() - 1);
  }
  if (withOne) {
    // Although shown in front, "1" takes the next free id: with just list1 to list6 present it is
    // item 7 at index 0.
    AddItem("1", nextId++, false);
    ++count_;
  }
  // Each goes to the front, so "On" is added first to end up behind "Off". count_ does not include
  // these two.
  if (frontItems_ >= 2) AddItem(MsgGetText(141), kOnId, false);
  if (frontItems_ >= 1) AddItem(MsgGetText(140), kOffId, false);
  // preselect counts positions in the finished list, front items included; a match overrides it,
  // and an index out of range becomes 0.
  int index = preselect;
  for (int k = 0; matched && k < ItemCount(); ++k)
    if (ItemAt(k) == matched) index = k;
  if (index < 0 || index >= ItemCount()) index = ItemCount() > 0 ? 0 : -1;
  SelectIndex(index);
  StatFoldList(this, height_);
}

// Reverses StatListDisplayName: "main\abc" gives "main" and "abc". With nothing selected both
// outputs are empty and the result is false.
bool StatListSelector::ParseSelection(char* folder, char* name) const {
  std::memset(folder, 0, kNameField);
  std::memset(name, 0, kNameField);
  const uint16_t index = CurrentIndex();
  if (index == kNone) return false;
  auto* item = dynamic_cast<UiTextButton*>(ItemAt(index));
  const std::string text = item && item->Text() ? item->Text() : "";
  std::string folderText = kSystemFolder;
  std::string nameText = text;
  if (const size_t slash = text.find('\\'); slash != std::string::npos) {
    folderText = text.substr(0, slash);
    nameText = text.substr(slash + 1);
  }
  // Lists are stored under token bytes, so a text such as "list1" has to be turned back. Tokens up
  // to 0xFF leave the text as it is.
  if (const uint16_t token = TokenFromText(nameText.c_str()); token > 0xFF) {
    char bytes[4] = {};
    const int count = TokenToChars(bytes, token);
    nameText.assign(bytes, static_cast<size_t>(count > 0 ? count : 0));
  }
  CopyName(folder, folderText);
  CopyName(name, nameText);
  return nameText == "1";
}

bool StatListSelector::GetSelection(char* folder, char* name) const {
  // ParseSelection must run first, as it fills the two buffers that StaIsListVariable then tests.
  if (ParseSelection(folder, name) || !StaIsListVariable(folder, name)) {
    std::memset(folder, 0, kNameField);
    std::memset(name, 0, kNameField);
    return false;
  }
  return true;
}

StatMarkSelector::StatMarkSelector(const UiRect& rect, int markType, uint16_t id) : StatListSelector(rect, id) {
  // The ids equal the mark types 1 to 4, so CurrentId can be stored directly; the texts are
  // messages 649 to 652.
  for (int k = 0; k < 4; ++k) {
    AddItem(MsgGetText(649 + k), static_cast<uint16_t>(k + 1), true);
    ++count_;
  }
  // A mark type outside 1 to 4 selects the first item.
  const int index = markType >= 1 && markType <= 4 ? markType - 1 : 0;
  SelectIndex(index);
  StatFoldList(this, height_);
}

StatListSelector* StaResidualListSelector(const UiRect& rect, uint16_t id, uint16_t flags,
                                          const uint16_t* exclusions) {
  // The drop-down list keeps its own style; flags only tell the caller's intent.
  (void)flags;
  // Preselecting index 0 picks "Off", because Fill puts it in front of everything else.
  return new StatListSelector(rect, id, false, exclusions, 0, 2);
}
