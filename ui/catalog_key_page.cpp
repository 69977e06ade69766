/*
 * Shows the catalogue as a page of keys, with a scrolling list, a strip of letters and a drop-down
 * list of forms, and types the chosen entry. The list takes its rows from a CatalogSource, which
 * holds one page of names at a time and refills it when a row outside that page is asked for. A
 * letter arrives as a command and makes the source find its row, which is then selected; choosing
 * a form gives the list a new source of another kind. Clicks on the list or the input key end in
 * one faceless key that sends the entry's text.
 */
#include "ui/catalog_key_page.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "storage/messages.h"
#include "storage/sys_services.h"
#include "ui/letter_key_page.h"
#include "ui/ui_font.h"
#include "ui/ui_screen.h"

namespace {

// The three letter groups of the index; blanks are cells that type nothing.
const char* const kLetterGroupTexts[CatalogKeyPage::kLetterGroups] = {"ABCDEFGHIJK", "LMNOPQRSTUV", "WXYZ*      "};

// Form items and the catalogue kinds behind them.
const int kFormMessages[5] = {112, 330, 331, 332, 333};
// Parallel to kFormMessages: the index selected in the form list picks the kind, and Message
// relies on item 4 being the User list.
const int kFormKinds[5] = {kCatalogAll, kCatalogFunctions, kCatalogCommands, kCatalogSysVars, kCatalogUser};

struct TriangleImage {
  uint8_t rows[7] = {};
  UiBitmap bitmap;
  // A 4 x 7 triangle pointing left (or right); dotted keeps the pixels whose
  // row plus column is even.
  TriangleImage(bool right, bool solid) {
    for (int y = 0; y < 7; ++y) {
      // The rows are 1, 2, 3, 4, 3, 2, 1 pixels wide for y 0 to 6. A right triangle grows from
      // column 0, a left one from column 3, so the flat side is opposite the tip.
      const int width = 4 - (y < 3 ? 3 - y : y - 3);
      for (int i = 0; i < width; ++i) {
        const int x = right ? i : 3 - i;
        if (solid || (x + y) % 2 == 0) rows[y] |= static_cast<uint8_t>(0x80 >> x);
      }
    }
    bitmap.Borrow(rows, 4, 7);
  }
};

// Installs font 18 at the ids given for the scope's life.
class Font18Scope {
 public:
  explicit Font18Scope(std::initializer_list<int> ids) {
    // Reads every old font before the first one is replaced, so that the destructor can put each
    // back. saved_ has room for two ids.
    for (int id : ids) saved_[count_++] = {id, UiInstalledFont(id)};
    const UiFont* font = UiGetFont(18);
    for (int i = 0; i < count_; ++i) UiInstallFont(saved_[i].id, font);
  }
  ~Font18Scope() {
    for (int i = 0; i < count_; ++i) UiInstallFont(saved_[i].id, saved_[i].font);
  }

 private:
  struct Saved {
    int id;
    const UiFont* font;
  } saved_[2] = {};
  int count_ = 0;
};

}  // namespace

const UiBitmap* CatalogPagerImage(bool right, bool solid) {
  static const TriangleImage images[4] = {{false, false}, {false, true}, {true, false}, {true, true}};
  // Left dotted is 0, left solid 1, right dotted 2, right solid 3, in the order of the
  // initialisers. The array is static, so the returned pointer stays good after the call.
  return &images[(right ? 2 : 0) + (solid ? 1 : 0)].bitmap;
}

// ---------------------------------------------------------------------------
// CatalogSource

CatalogSource::CatalogSource(int kind) : kind_(kind) { Fill(0, 'A'); }

void CatalogSource::Fill(int start, char key) const {
  const std::vector<CatalogName> names = CatalogUserNames();
  // The User list also shows the functions of every folder, "folder\name" outside the current one.
  std::vector<CatalogLongName> everyFolder;
  if (kind_ == kCatalogUser) {
    const std::vector<char> slots = SysListFunctionNames();
    // The names lie in slots of fixed size; an empty slot or an incomplete one ends the list.
    for (size_t at = 0; at + kSysListSlot <= slots.size() && slots[at] != 0; at += kSysListSlot) {
      CatalogLongName slot{};
      std::memcpy(slot.data(), slots.data() + at, slot.size());
      slot.back() = 0;
      everyFolder.push_back(slot);
    }
  }
  int top = start;
  total_ = CatalogFillPage(page_, names, everyFolder, kind_, key, &top);
  // The top row is read back from the call, because with a letter key it need not be the start
  // that was asked for.
  start_ = top;
  int rows = 0;
  while (rows < kCatalogRows && page_[rows * kCatalogRowBytes] != 0) ++rows;
  end_ = start_ + rows;
}

const char* CatalogSource::Item(int index) const {
  if (index < 0) return nullptr;
  // A row outside the cached page becomes the top of a new one. If the page still does not reach
  // it, the index lies past the end and the answer is null. The pointer returned leads into page_,
  // so the next refill overwrites its text.
  if (index < start_ || index >= end_) Fill(index, 0);
  if (index < start_ || index >= end_) return nullptr;
  return page_ + (index - start_) * kCatalogRowBytes;
}

ListItemSource* CatalogSource::Clone() const { return new (std::nothrow) CatalogSource(*this); }

int CatalogSource::FindLetter(char key) {
  Fill(start_, key);
  return start_;
}

// ---------------------------------------------------------------------------
// CatalogKeyPage

CatalogKeyPage::CatalogKeyPage(const UiRect& rect) : KeyPage(rect, 33) {
  const int l = clientRect.left, t = clientRect.top, r = clientRect.right;
  // Centres the letter strip: two pager keys of 16 and 11 cells of 11 make 153. With 159 pixels
  // inside, x0 is l + 1 + 3.
  const int x0 = l + 1 + ((r - l - 1) - 153) / 2;

  // Has no face and no text of its own; TypeSelected lends it the entry to send.
  sender_ = new TextKey(UiRect{}, nullptr, nullptr, kKeyId, 0xA000);
  Add(sender_, false);

  previous_ = new KeyButton(UiRect::Of(x0, t + 70, x0 + 16, t + 81), "", kKeyId, 0xA000);
  next_ = new KeyButton(UiRect::Of(x0 + 137, t + 70, x0 + 153, t + 81), "", kKeyId, 0xA000);
  letters_ = new KeyGrid(nullptr, UiPoint{int16_t(x0 + 16), int16_t(t + 70)}, 11, 1, 11, 11, 0x8001);
  for (KeyButton* k : {previous_, next_, static_cast<KeyButton*>(letters_)}) {
    k->SetRouted(false);
    k->SetKeyFlags(kKeyJoined | kKeyNotch);
    Add(k, false);
  }
  // Has to follow the creation of the strip's three keys, since it writes to all of them.
  SetLetterGroup(0);

  {
    // Id 8 stands for font 18 just while the list is built; the end of the block puts the old font
    // back.
    Font18Scope font({8});
    CatalogSource source(kind_);
    list_ = new UiListBox(UiRect::Of(l + 1, t + 2, l + 115, t + 67), &source, kKeyId, 0x8042 | kUiFrameThin);
    list_->SetListFlags(UiListBox::kNeedsSecondClick);
  }
  Add(list_, false);

  auto* form = new UiTextButton(UiRect::Of(r - 42, t, r - 1, t + 11), MsgGetText(130), 0, 0x0081);
  form->SetFont(UiGetFont(18));
  Add(form, false);
  for (int i = 0; i < 5; ++i) formTexts_[i] = MsgGetText(kFormMessages[i]);
  {
    Font18Scope fonts({6, 8});
    ArrayListSource items(formTexts_);
    forms_ = new UiComboBox(UiRect::Of(r - 42, t + 12, r - 1, t + 70), kKeyId, &items);
  }
  forms_->AddStatus(kUiPopup | kUiKeptInFront);
  forms_->AddStatus(kUiCanFocus);
  UiWindow::Add(forms_, false);  // keeps its focus status

  input_ = new KeyButton(UiRect::Of(r - 40, t + 33, r - 1, t + 45), MsgGetText(97), kKeyId, 0xA000);
  input_->SetRouted(false);
  Add(input_, false);
  Add(new TextKey(UiRect::Of(r - 40, t + 56, r - 1, t + 68), MsgGetText(95), "\r", kKeyId, 0xA000), false);
}

void CatalogKeyPage::SetLetterGroup(int group) {
  group_ = static_cast<int16_t>(std::clamp(group, 0, kLetterGroups - 1));
  letters_->SetStringLayer(kLetterGroupTexts[group_], 0);
  // An arrow is solid while there is a group on its side: group 0 has the left one dotted, the
  // last group the right one.
  previous_->SetBitmap(CatalogPagerImage(false, group_ > 0));
  next_->SetBitmap(CatalogPagerImage(true, group_ < kLetterGroups - 1));
}

void CatalogKeyPage::Reload(int kind) {
  kind_ = static_cast<int16_t>(kind);
  CatalogSource source(kind);
  // The local source ends with this function, so the list has to work from its own Clone. The old
  // selection belongs to another set of names, hence the return to row 0.
  list_->SetSource(&source);
  list_->Select(0);
  list_->ScrollTo(0);
}

void CatalogKeyPage::TypeSelected() {
  const char* entry = list_->SelectedText();
  if (!entry || !*entry) return;
  // The text goes in before the signal, so that the key does not act on the entry sent last.
  sender_->SetTypedText(entry);
  sender_->SendSignal(8);
}

void CatalogKeyPage::Draw() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible) || (style & 0x4000)) return;
  s->BeginDraw(this);
  KeyPage::Draw();
  const int y = clientRect.top + 70;
  // Drawn after the page itself so that it stays on top; it runs along the upper edge of the
  // letter strip.
  s->Line(this, clientRect.left + 1, y, clientRect.right - 1, y, Brush{1, 1, 0}, 1, kUiReplace);
  s->EndDraw();
}

int16_t CatalogKeyPage::Message(UiMessage& m) {
  switch (m.type) {
    case kUiMsgCommand: {
      const uint16_t code = m.data;
      if ((code < 'A' || code > 'Z') && code != '*') return 0;  // the blank cells among them
      // The search must run on the source the list reads from, so that the page it finds is the
      // one shown.
      auto* source = dynamic_cast<CatalogSource*>(list_->Source());
      if (!source) return 0;
      int index = source->FindLetter(static_cast<char>(code));
      // A negative answer selects the last entry.
      if (index < 0) index = list_->Count() - 1;
      list_->Select(index);
      list_->ScrollTo(index);
      return 0;
    }
    case kKeyClick:
      if (m.source == previous_ || m.source == next_) {
        const int wanted = group_ + (m.source == next_ ? 1 : -1);
        if (wanted >= 0 && wanted < kLetterGroups) {
          SetLetterGroup(wanted);
          Refresh();
        }
      } else if (m.source == forms_) {
        const int item = forms_->List()->SelectedIndex();
        // With nothing selected in the form list, the whole catalogue is shown.
        Reload(item >= 0 && item < 5 ? kFormKinds[item] : kCatalogAll);
      } else if (m.source == input_ || m.source == list_) {
        TypeSelected();
      }
      return 0;
    case 3841:
      if (forms_->List()->SelectedIndex() == 4) Reload(kCatalogUser);
      return 0;
    case kUiMsgShow:
      if (auto* source = dynamic_cast<CatalogSource*>(list_->Source())) source->Empty();
      // Leaves the switch instead of returning, so that KeyPage handles the message as well.
      break;
    default:
      break;
  }
  return KeyPage::Message(m);
}
