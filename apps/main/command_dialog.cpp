// The argument dialogs of the Interactive commands.
#include "apps/main/command_dialog.h"

#include <algorithm>
#include <cstring>

#include "cas/core/cas_settings.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "ui/object_manager.h"
#include "ui/soft_keyboard.h"
#include "ui/ui_controls.h"
#include "ui/ui_item_list.h"
#include "ui/ui_message.h"
#include "ui/ui_notebook.h"
#include "ui/ui_screen.h"
#include "ui/ui_string_field.h"
#include "ui/ui_text_view.h"

// Builds the dialogs that gather a command's arguments, and turns the filled fields into the text
// that follows the command. CommandDialog takes its rows from a table keyed by command number and
// adds the two buttons; the option, transform, distribution and financial dialogs build on it and
// lay out rows of their own. The lists fields_ and labels_ hold the rows made, while the dialog's
// child chain holds only the rows on show, and the text builders and focus moves read that chain.
// A label has to be made before its field, because MakeField looks at the labels already there to
// find room. ExpressionDialog stands apart on the plain Dialog, with one field and the same button
// ids.
const char kSelectionText[] = "\x01selection";

namespace {

constexpr uint16_t kFieldStyle = 0x102;
constexpr uint16_t kLabelStyle = 0x41;
constexpr uint16_t kButtonStyle = 0x8080;
constexpr uint16_t kOptionStyle = 0x8041;
constexpr uint16_t kNoFocus = 0x40;
constexpr int kKeyboardKind = 3;
constexpr uint16_t kSignalPress = 8;
constexpr uint16_t kSignalChosen = 11;
// The same number as kSignalChosen: what 11 means depends on the control that sent it, so the
// receiver has to check the id as well as the signal.
constexpr uint16_t kSignalUp = 11;
constexpr uint16_t kSignalDown = 12;
constexpr uint16_t kSignalExe = 13;
constexpr int kFieldLeft = 67;
constexpr int kFieldRight = 145;
constexpr int kRowStep = 15;
constexpr int kOptionRowsTop = 27;
// "Increment:" has no message of its own among the rows' labels.
constexpr int32_t kIncrementLabel = -2;

const char* LabelText(int32_t label) { return label == kIncrementLabel ? "Increment:" : MsgGetText(label); }

// Packs a control id and a signal number into one message type, 16 signals to an id: Signal(800,
// 13) is 128 + 12800 + 13 = 12941. The result is 16 bits wide, so with signals up to 15 the
// largest id that fits is 4087.
constexpr uint16_t Signal(uint16_t id, uint16_t n) { return static_cast<uint16_t>(128 + id * 16 + n); }

// The initial text of a row: empty, the selection, or its own text.
std::string InitialText(const char* initial, const std::string& selection) {
  if (!initial) return std::string();
  // The mark is known by its address, not by its characters, so a row has to carry the
  // kSelectionText pointer itself (or kSel); an equal string from elsewhere would be shown as
  // plain text.
  if (initial == kSelectionText) return selection;
  return initial;
}

// A field's own buffer never holds more than the field's maximum.
std::string Bounded(const std::string& text) {
  // A text of exactly kCommandFieldBytes is cut already: the longest one kept is a byte shorter,
  // the same limit that is given to the fields as their maximum.
  if (text.size() < static_cast<size_t>(kCommandFieldBytes)) return text;
  return text.substr(0, static_cast<size_t>(kCommandFieldBytes - 1));
}

int DialogBottom(uint16_t command);

int ScreenWidth();

UiRect DialogRect(int bottom) { return CommandDialogRect(ScreenWidth(), bottom); }

int ScreenWidth() {
  // Both edges of the rectangle belong to the screen, hence the + 1. Without a screen the width
  // falls back to 160, for which CommandDialogOffset gives 0.
  UiScreen* s = UiGetScreen();
  return s ? s->ScreenRect().right - s->ScreenRect().left + 1 : 160;
}

// --- the rows of the CommandDialog kind --------------------------------------------------------

struct CommandRows {
  // The command range takes in both ends; a single command has first equal to last.
  uint16_t first;
  uint16_t last;
  // Bottom edge of the dialog: in the table 66 goes with two rows and 130 with three or more.
  int bottom;
  int32_t caption;  // a caption line above the rows, or -1
  std::vector<CommandRowSpec> rows;
};

const char* const kSel = kSelectionText;

// The table is built on the first call and lives until the program ends, so RowsOf can hand out
// pointers into it. In an entry the first row has id 810 and the following ones count up from 800,
// and BuildArgumentText writes the arguments in row order. The selection need not go to the first
// row: 554, 555 and 574 put it further down. A null initial text leaves the field empty.
const std::vector<CommandRows>& RowTable() {
  static const std::vector<CommandRows> table = {
      {501, 501, 130, -1, {{1997, 810, kSel}, {1269, 800, "0"}, {1270, 801, "0"}}},
      {502, 502, 66, -1, {{1267, 810, kSel}, {1999, 800, "x"}}},
      {503, 503, 66, -1, {{1267, 810, kSel}, {1998, 800, nullptr}}},
      {509, 509, 130, -1, {{1267, 810, kSel}, {1307, 800, nullptr}, {906, 801, nullptr}}},
      {511, 511, 130, -1, {{1267, 810, kSel}, {1268, 800, "x"}, {1271, 801, nullptr}, {1276, 802, "0"}}},
      {514, 515, 66, -1, {{1267, 810, kSel}, {1280, 800, nullptr}}},
      {518, 518, 130, -1, {{1267, 810, kSel}, {1268, 800, "x"}, {1279, 801, nullptr}, {1278, 802, nullptr}}},
      {519, 520, 130, -1, {{1267, 810, kSel}, {1268, 800, "x"}, {1276, 801, nullptr}}},
      {521, 521, 66, -1, {{1267, 810, kSel}, {2001, 800, nullptr}}},
      {522, 522, 130, -1, {{1267, 810, kSel}, {1279, 800, nullptr}, {1278, 801, nullptr}}},
      {523, 523, 130, -1, {{1267, 810, kSel}, {1268, 800, "x"}, {1274, 801, nullptr}, {1273, 802, nullptr}}},
      {524, 524, 130, -1,
       {{1267, 810, kSel}, {1268, 800, "x"}, {1274, 801, nullptr}, {1273, 802, nullptr}, {kIncrementLabel, 803, "1"}}},
      {525, 525, 130, -1, {{1267, 810, kSel}, {1268, 800, "x"}, {1276, 801, nullptr}, {1277, 802, "0"}}},
      {527, 527, 130, -1, {{1310, 810, kSel}, {1307, 800, "x"}, {1308, 801, "y"}}},
      {529, 529, 66, -1, {{1292, 810, kSel}, {1294, 800, nullptr}}},
      {530, 530, 130, 2012,
       {{1996, 810, kSel}, {1285, 800, nullptr}, {1286, 801, nullptr}, {1287, 802, nullptr}, {1288, 803, nullptr}}},
      {531, 531, 66, -1, {{1996, 810, kSel}, {1284, 800, "-1"}}},
      {532, 532, 66, -1, {{1996, 810, kSel}, {1283, 800, "-1"}}},
      {533, 533, 130, -1, {{1996, 810, kSel}, {1279, 800, "1"}, {1278, 801, nullptr}}},
      {534, 534, 66, -1, {{1267, 810, kSel}, {1282, 800, nullptr}}},
      {535, 535, 66, -1, {{1996, 810, kSel}, {1280, 800, nullptr}}},
      {536, 536, 130, -1,
       {{1267, 810, kSel}, {1268, 800, "x"}, {1279, 801, nullptr}, {1278, 802, nullptr}, {kIncrementLabel, 803, "1"}}},
      {539, 539, 66, -1, {{1996, 810, kSel}, {1291, 800, "x"}}},
      {550, 550, 130, -1,
       {{1292, 810, kSel}, {1311, 800, "1"}, {1312, 801, "1"}, {1295, 802, nullptr}, {1296, 803, nullptr}}},
      {552, 552, 66, -1, {{1292, 810, kSel}, {1280, 800, nullptr}}},
      {553, 553, 130, -1, {{1292, 810, kSel}, {1293, 800, nullptr}, {1302, 801, nullptr}}},
      {554, 554, 130, -1, {{2004, 810, nullptr}, {1292, 800, kSel}, {1293, 801, nullptr}, {1302, 802, nullptr}}},
      {555, 555, 130, -1, {{2004, 810, nullptr}, {1292, 800, kSel}, {1293, 801, nullptr}}},
      {556, 556, 130, -1, {{1292, 810, kSel}, {1293, 800, nullptr}, {1293, 801, nullptr}}},
      {557, 557, 130, -1, {{1292, 810, kSel}, {1299, 800, nullptr}, {1300, 801, nullptr}}},
      {558, 558, 130, -1, {{1292, 810, kSel}, {1297, 800, nullptr}, {1298, 801, nullptr}}},
      {563, 565, 66, -1, {{1303, 810, kSel}, {1280, 800, nullptr}}},
      {566, 566, 66, -1, {{1267, 810, kSel}, {1303, 800, nullptr}}},
      {567, 567, 66, -1, {{1303, 810, kSel}, {1280, 800, nullptr}}},
      {568, 570, 66, -1, {{1267, 810, kSel}, {1280, 800, nullptr}}},
      {571, 571, 66, -1, {{1310, 810, kSel}, {1280, 800, nullptr}}},
      {572, 572, 130, -1, {{1310, 810, kSel}, {1268, 800, nullptr}, {2003, 801, nullptr}}},
      {573, 573, 130, -1, {{1267, 810, kSel}, {1268, 800, "x"}, {1268, 801, "y"}}},
      {574, 574, 130, -1, {{1578, 810, "f"}, {1579, 800, "x"}, {1267, 801, kSel}}},
  };
  return table;
}

// Returns the first entry whose range holds the command, or null when there is none; ranges must
// not overlap, or the later entry would never be found.
const CommandRows* RowsOf(uint16_t command) {
  for (const CommandRows& r : RowTable())
    if (command >= r.first && command <= r.last) return &r;
  return nullptr;
}

// --- financial rows ------------------------------------------------------------------------------

struct FinancialRows {
  uint16_t first;
  uint16_t last;
  int bottom;
  // True starts the fields with the selection. False leaves them empty except the last two, which
  // start at 1, so such an entry needs at least two labels and has to end with those two rows.
  bool allSelection;
  // True puts two rows of three short fields above the labelled rows; these six fields take the
  // first six ids.
  bool dates;
  std::vector<int32_t> labels;  // one per row (a date row holds three fields)
};

// Message 2261 is treated apart by FinancialDialog, which puts its field on a line of its own
// below the label; it therefore takes the height of two rows.
const std::vector<FinancialRows>& FinancialTable() {
  static const std::vector<FinancialRows> table = {
      {678, 679, 130, true, false, {2269, 2255, 2256}},
      {680, 680, 130, false, false, {2255, 2256, 2257, 2258, 2259, 2260}},
      {681, 681, 130, false, false, {2254, 2256, 2257, 2258, 2259, 2260}},
      {682, 682, 130, false, false, {2254, 2255, 2257, 2258, 2259, 2260}},
      {683, 683, 130, false, false, {2254, 2255, 2256, 2258, 2259, 2260}},
      {684, 684, 130, false, false, {2254, 2255, 2256, 2257, 2259, 2260}},
      {685, 685, 130, true, false, {2255, 2261}},
      {686, 686, 66, true, false, {2261}},
      {687, 688, 130, true, false, {2255, 2261}},
      {689, 693, 130, false, false, {2262, 2263, 2255, 2256, 2257, 2259, 2260}},
      {694, 695, 66, true, false, {2254, 2255}},
      {696, 696, 66, true, false, {2265, 2266}},
      {697, 697, 66, true, false, {2264, 2266}},
      {698, 698, 66, true, false, {2264, 2265}},
      {699, 699, 130, true, true, {}},
      {700, 700, 130, true, true, {2270, 2271, 2273}},
      {701, 701, 130, true, true, {2270, 2271, 2272}},
      {702, 702, 130, true, false, {2254, 2270, 2271, 2273}},
      {703, 703, 130, true, false, {2254, 2270, 2271, 2272}},
  };
  return table;
}

const FinancialRows* FinancialRowsOf(uint16_t command) {
  for (const FinancialRows& r : FinancialTable())
    if (command >= r.first && command <= r.last) return &r;
  return nullptr;
}

// Runs while the base Dialog is being constructed, so it works from the command number alone.
// Command 0, which the dialogs with rows of their own pass, is in neither table and gets 130.
int DialogBottom(uint16_t command) {
  if (const CommandRows* r = RowsOf(command)) return r->bottom;
  if (const FinancialRows* f = FinancialRowsOf(command)) return f->bottom;
  return 130;
}

// Gives the id of the field at a zero-based position: the first has an id of its own, then
// position 1 is 800, position 2 is 801, and so on.
uint16_t FieldIdAt(size_t index) {
  return index == 0 ? CommandDialog::kFirstFieldId : static_cast<uint16_t>(800 + index - 1);
}

}  // namespace

int CommandDialogOffset(int screenWidth) {
  int offset = screenWidth - 160;
  // Only a surplus is halved, to centre the dialog: a width of 320 gives 80. A narrower screen
  // shifts it by the full shortfall, so 150 gives -10.
  if (offset > 0) offset /= 2;
  return offset;
}

int CommandDialogOffset() { return CommandDialogOffset(ScreenWidth()); }

UiRect CommandDialogRect(int screenWidth, int bottom) {
  const int offset = CommandDialogOffset(screenWidth);
  // On a screen 320 wide the dialog spans 85 to 234, on one 160 wide 5 to 154.
  return UiRect::Of(offset + 5, 0, offset + 154, bottom);
}

// --- CommandDialog -------------------------------------------------------------------------------

CommandDialog::CommandDialog(uint16_t command, const char* title, const std::string& selection)
    : Dialog(DialogRect(DialogBottom(command)), title, nullptr, 2, kKeyboardKind), command_(command) {
  const std::string initial = Bounded(selection);
  // Commands outside 501 to 574 get no rows here. A derived class that passes 0 or a financial
  // command therefore finds fields_ and labels_ empty and can count its own rows from index 0.
  const CommandRows* rows = command >= 501 && command <= 574 ? RowsOf(command) : nullptr;
  if (rows) {
    int y = 5;
    if (rows->caption >= 0) {
      MakeLabel(5, y + 2, MsgGetText(rows->caption));
      y += kRowStep;
    }
    for (const CommandRowSpec& row : rows->rows) {
      MakeLabel(5, y + 2, LabelText(row.label));
      // The label is made first, so that MakeField finds it in labels_ and can start the field to
      // the right of a long one.
      fields_.push_back(MakeField(kFieldLeft, y, kFieldRight, 13, row.id, InitialText(row.initial, initial)));
      y += kRowStep;
    }
    AddFieldsInOrder(fields_);
    // The count is kept as the number of fields less two, so three rows give 1 and a lone field
    // gives -1. The derived dialogs follow the same rule through SetFieldCount.
    fieldCount_ = static_cast<int>(fields_.size()) - 2;
  }
  // Runs before a derived constructor adds its rows, so in those dialogs the buttons are already
  // children when the fields arrive.
  AddButtons();
}

// Deletes only what has no place in the child chain; children are left to the base, whose
// destructor runs after this body, so their parent pointers can still be read here. Deleting a
// child here as well would free it twice.
CommandDialog::~CommandDialog() {
  // Hidden rows are no children: they go with the dialog's own lists.
  for (UiStringField* f : fields_)
    if (f && f->parent != this) delete f;
  for (UiTextButton* l : labels_)
    if (l && l->parent != this) delete l;
}

int CommandDialog::ClientLeft() const { return clientRect.left; }
int CommandDialog::ClientTop() const { return clientRect.top; }

// Takes coordinates relative to the client area and returns a field that is not yet a child; the
// caller puts it in fields_ and adds it. The left edge moves only if more than 20 pixels of width
// remain: for a field from 67 to 145, a label ending at 70 moves the start to 71. A field no wider
// than 20, such as the day or month of a date, can never be moved.
UiStringField* CommandDialog::MakeField(int x0, int y, int x1, int height, uint16_t id, const std::string& text) {
  const std::string bounded = Bounded(text);
  UiRect r = UiRect::Of(ClientLeft() + x0, ClientTop() + y, ClientLeft() + x1, ClientTop() + y + height);
  // A label of the row whose text reaches the field's column ("Factor out:") keeps the field
  // to its right.
  for (const UiTextButton* label : labels_)
    if (label && label->realRect.left < r.left && label->realRect.right >= r.left &&
        label->realRect.top <= r.bottom && r.top <= label->realRect.bottom && label->realRect.right + 1 < r.right - 20)
      r.left = static_cast<int16_t>(label->realRect.right + 1);
  return new UiStringField(r, bounded.c_str(), id, kFieldStyle, kCommandFieldBytes - 1, true);
}

UiTextButton* CommandDialog::MakeLabel(int x, int y, const char* text) {
  // A null text becomes an empty label, so a missing message does not stop the dialog from being
  // built.
  auto* label = new UiTextButton(ClientLeft() + x, ClientTop() + y, text ? text : "", 0, kLabelStyle);
  labels_.push_back(label);
  Add(label, false);
  return label;
}

void CommandDialog::AddFieldsInOrder(const std::vector<UiStringField*>& fields) {
  // The fields go in from last to first. ShownFields walks the chain that results, so this order
  // decides both the order of the arguments and where the focus moves next.
  for (auto it = fields.rbegin(); it != fields.rend(); ++it) Add(*it, false);
}

void CommandDialog::AddButtons() {
  // The buttons hang from the bottom edge of the client area, so dialogs of either height share
  // this code; rows have to end above bottom - 15.
  const int left = clientRect.left + 30, bottom = clientRect.bottom;
  ok_ = new UiPrompt(UiRect::Of(left, bottom - 15, left + 39, bottom - 3), MsgGetText(93), kOkId, kButtonStyle);
  cancel_ = new UiPrompt(UiRect::Of(left + 46, bottom - 15, left + 85, bottom - 3), MsgGetText(94), kCancelId,
                         kButtonStyle);
  ok_->RemoveStatus(kNoFocus);
  cancel_->RemoveStatus(kNoFocus);
  Add(ok_, false);
  Add(cancel_, false);
}

// Searches fields_, so it also finds a row that the chosen option hides; returns null for an
// unknown id.
UiStringField* CommandDialog::Field(uint16_t id) const {
  for (UiStringField* f : fields_)
    if (f->id == id) return f;
  return nullptr;
}

// Collects the string fields among the children in chain order. A hidden row is not a child, so
// its text stays out of the arguments although the field keeps it.
std::vector<UiStringField*> CommandDialog::ShownFields() const {
  std::vector<UiStringField*> out;
  for (UiObject* c = firstChild; c; c = c->next)
    if (c->type == UiStringField::kType) out.push_back(static_cast<UiStringField*>(c));
  return out;
}

// Moves the focus for Up, Down and Exe coming from a shown field, and returns whether the message
// was one of these, even if the focus stayed where it was. With three fields, Up on the first goes
// to the third, Down on the third goes to the first, and Exe on the third goes to the dialog.
bool CommandDialog::MoveFocus(UiMessage& m) {
  uint16_t id = 0, signal = 0;
  if (!UiSignalSplit(m.type, &id, &signal)) return false;
  if (signal != kSignalUp && signal != kSignalDown && signal != kSignalExe) return false;
  const std::vector<UiStringField*> shown = ShownFields();
  auto it = std::find_if(shown.begin(), shown.end(), [id](UiStringField* f) { return f->id == id; });
  // A signal from a control that is not a shown field ends here. This matters because 11 is also
  // what a radio button sends when it is chosen.
  if (it == shown.end()) return false;
  const size_t at = static_cast<size_t>(it - shown.begin());
  const size_t n = shown.size();
  UiObject* target = nullptr;
  if (n == 1) {
    // A lone field hands the focus to the dialog itself.
    target = this;
  } else if (signal == kSignalUp) {
    // Up on the first of two fields stays; with more it wraps to the last.
    target = at == 0 ? (n == 2 ? shown[0] : shown[n - 1]) : shown[at - 1];
  }
  // Down wraps from the last field to the first even with two fields, unlike Up, which stays on
  // the first of two.
  if (n > 1 && signal == kSignalDown) target = shown[at + 1 == n ? 0 : at + 1];
  if (signal == kSignalExe) target = at + 1 == n ? static_cast<UiObject*>(this) : shown[at + 1];
  // No call is made when the target is the field that already has the focus, as with Up on the
  // first of two fields.
  if (target && target != *it) {
    if (ObjectManager* manager = UiGetObjectManager()) manager->SetFocus(target);
  }
  return true;
}

int16_t CommandDialog::Message(UiMessage& m) {
  // The result is dropped on purpose of the flow here: the base still receives the message after
  // the focus has moved.
  MoveFocus(m);
  return Dialog::Message(m);
}

// Joins the shown fields, with commas and a closing parenthesis when infix is null, or with the
// infix between spaces and no parenthesis. The command name and opening parenthesis are not
// written here. Empty fields are left out with their comma, so "x^2", "" and "3" give "x^2,3)".
std::string CommandDialog::BuildArgumentText(const char* infix) {
  std::string out;
  bool start = true;
  for (UiStringField* f : ShownFields()) {
    const char* text = f->Text() ? f->Text() : "";
    if (*text) {
      if (!start) out += infix ? std::string(" ") + infix + " " : std::string(",");
      out += text;
      start = false;
    } else if (start) {
      out += "ans";
      start = false;
    }
  }
  if (!infix) out += ")";
  return out;
}

// Writes a function definition from three fields: "f", "x" and "x^2" give "Define f(x)=x^2". A
// null name means "Define".
std::string CommandDialog::BuildDefineText(const char* name) {
  std::string out = std::string(name ? name : "Define") + " ";
  // Counts the texts written so far and stops at 2: after the first comes the opening parenthesis,
  // after the second the closing one with the equals sign, after the third nothing.
  int i = 0;
  for (UiStringField* f : ShownFields()) {
    const char* text = f->Text() ? f->Text() : "";
    if (*text) {
      out += text;
      if (i == 0) out += "(";
      if (i == 1) out += ")=";
      if (i < 2) ++i;
    } else if (i == 2) {
      // With name and variable in place, an empty body becomes the last answer: "Define f(x)=ans".
      out += "ans";
    }
  }
  return out;
}

// --- option kinds --------------------------------------------------------------------------------

OptionCommandDialog::OptionCommandDialog(uint16_t command, const char* title, const std::string& selection,
                                         const std::vector<Option>& options, const std::vector<Row>& rows,
                                         int initialOption)
    : CommandDialog(0, title, selection), rows_(rows) {
  (void)command;
  const std::string initial = Bounded(selection);
  // One row below the client's top: a choice drawn on that row would paint over the title
  // bar's bottom line.
  static const int kOptionPlaces[3][2] = {{5, 1}, {5, 14}, {72, 14}};
  // The position in the list decides where a button is drawn and its id decides which rows it
  // shows, so the two orders may differ. There are places for three; further options are ignored.
  for (size_t k = 0; k < options.size() && k < 3; ++k) {
    auto* button = new UiRadioButton(ClientLeft() + kOptionPlaces[k][0], ClientTop() + kOptionPlaces[k][1],
                                     MsgGetText(options[k].label), options[k].id, kOptionStyle);
    button->AddStatus(0x1000);
    options_.push_back(button);
    Add(button, false);
  }
  // Every row gets its label and field once; ChooseOption decides which are children.
  for (const Row& row : rows_) {
    // Made without MakeLabel, which would add it as a child at once. Until ChooseOption adds the
    // row, its label and field belong to labels_ and fields_, and the base destructor frees them
    // if they are hidden at the end.
    auto* label = new UiTextButton(ClientLeft() + 5, 0, MsgGetText(row.label), 0, kLabelStyle);
    labels_.push_back(label);
    fields_.push_back(MakeField(kFieldLeft, 0, kFieldRight, 13, row.id, InitialText(row.initial, initial)));
  }
  // Inside this constructor the call runs this class's own version, not a derived one, so opening
  // a dialog does not touch the numeric mode. chosen_ must differ from the initial option here, or
  // the early return would leave the rows hidden.
  ChooseOption(initialOption);
  for (UiRadioButton* b : options_)
    if (b->id == 3000 + initialOption) {
      b->SetSelected(true);
    }
}

OptionCommandDialog::~OptionCommandDialog() = default;

UiRadioButton* OptionCommandDialog::OptionButton(uint16_t id) const {
  for (UiRadioButton* b : options_)
    if (b->id == id) return b;
  return nullptr;
}

// Swaps the rows on show for those whose shownFor has bit k set, and stacks them from the top
// without gaps. rows_, labels_ and fields_ run in parallel, so index i means the same row in the
// three lists. Fields keep their text while hidden.
void OptionCommandDialog::ChooseOption(int k) {
  if (k == chosen_) return;
  chosen_ = k;
  for (size_t i = 0; i < rows_.size(); ++i) {
    // The old rows come out before the new ones go in, so the child chain is rebuilt in row order
    // rather than mixing kept rows with added ones.
    if (fields_[i]->parent == this) Remove(fields_[i], false);
    if (labels_[i]->parent == this) Remove(labels_[i], false);
  }
  std::vector<UiStringField*> shown;
  int y = kOptionRowsTop;
  for (size_t i = 0; i < rows_.size(); ++i) {
    // In the integral dialog a mask of 0x06 shows a row for options 1 and 2, and 0x04 for option 2
    // only. Option 0 thus gives two rows at 27 and 42, option 2 five rows at 27, 42, 57, 72 and
    // 87.
    if (!(rows_[i].shownFor & (1u << k))) continue;
    // A hidden row did not move with the dialog: it is placed anew both ways.
    UiTextButton* label = labels_[i];
    label->MoveBy(ClientLeft() + 5 - label->realRect.left, ClientTop() + y + 2 - label->realRect.top);
    Add(label, false);
    UiStringField* field = fields_[i];
    field->MoveBy(ClientLeft() + kFieldLeft - field->realRect.left, ClientTop() + y - field->realRect.top);
    shown.push_back(field);
    y += kRowStep;
  }
  AddFieldsInOrder(shown);
  SetFieldCount(static_cast<int>(shown.size()) - 2);
  if (UiScreen* s = UiGetScreen()) s->Invalidate(realRect);
  // The constructor also comes through here; the redraw is posted only for a dialog that is
  // already visible.
  if (status & kUiVisible) UiPostRedraw(this);
}

int16_t OptionCommandDialog::Message(UiMessage& m) {
  // The option ids lie above the toolkit's signal range: split the type here.
  if (m.type >= 128) {
    // The choice of option 3001 arrives as 128 + 48016 + 11 = 48155, which splits back into id
    // 3001 and signal 11.
    const auto id = static_cast<uint16_t>((m.type - 128) / 16);
    const auto signal = static_cast<uint16_t>((m.type - 128) % 16);
    // The button lookup keeps id 3002 from being accepted in a dialog with two options.
    if (signal == kSignalChosen && id >= 3000 && id <= 3002 && OptionButton(id)) ChooseOption(id - 3000);
  }
  return CommandDialog::Message(m);
}

namespace {

using Row = OptionCommandDialog::Row;
using Option = OptionCommandDialog::Option;
// Bit k of a row's mask stands for option 3000 + k; these cover the dialogs with two options,
// while the integral dialog writes its three-bit masks out.
constexpr uint8_t kBoth = 0x03;
constexpr uint8_t kFirst = 0x01;
constexpr uint8_t kSecond = 0x02;

const char kMinusInfinity[] = "-\xEE\x05";
const char kInfinity[] = "\xEE\x05";
const char kTolerance[] = "1\xEE\x03-5";

// Picks the option a dialog opens with: the second one while symbolic results are blocked. It is
// read once, at construction.
int BlockedOption() { return CasGetSymbolicBlock() ? 1 : 0; }

}  // namespace

// Both options share three rows; the second adds the field with id 802.
DiffDialog::DiffDialog(const char* title, const std::string& selection)
    : OptionCommandDialog(528, title, selection, {{1313, 3000}, {1314, 3001}},
                          {{1267, 810, kSel, kBoth}, {1268, 800, "x", kBoth}, {1271, 801, "1", kBoth},
                           {1272, 802, nullptr, kSecond}},
                          BlockedOption()) {}

IntegralDialog::IntegralDialog(const char* title, const std::string& selection)
    : OptionCommandDialog(526, title, selection, {{1315, 3000}, {1316, 3001}, {1317, 3002}},
                          {{1267, 810, kSel, 0x07}, {1268, 800, "x", 0x07}, {1274, 801, nullptr, 0x06},
                           {1273, 802, nullptr, 0x06}, {1275, 803, kTolerance, 0x04}},
                          BlockedOption()) {}

ExtremumDialog::ExtremumDialog(uint16_t command, const char* title, const std::string& selection)
    : OptionCommandDialog(command, title, selection,
                          command == 516 ? std::vector<Option>{{1320, 3000}, {1321, 3001}}
                                         : std::vector<Option>{{1318, 3000}, {1319, 3001}},
                          {{1267, 810, kSel, kBoth}, {1268, 800, "x", kBoth}, {1279, 801, kMinusInfinity, kBoth},
                           {1278, 802, kInfinity, kBoth}, {1275, 803, "4", kSecond}},
                          0) {}

void ExtremumDialog::ChooseOption(int k) {
  // Has to be worked out before the base call, which overwrites chosen_.
  const bool change = chosen_ >= 0 && k != chosen_;
  OptionCommandDialog::ChooseOption(k);
  // The numeric mode follows a real switch between options: 1 for the second, 0 for the first.
  // Choosing the current option again leaves the setting as it is.
  if (change) CasSetNumericModeFlag(k == 1 ? 1 : 0);
}

namespace {

std::vector<Option> SecondFieldOptions(uint16_t command) {
  if (command == 504) return {{1515, 3000}, {1516, 3001}};
  if (command >= 559 && command <= 562) return {{1326, 3000}, {1327, 3001}};
  return {{1322, 3000}, {1323, 3001}};
}

// The first option shows one field and the second shows two. The tests have to stay in step with
// SecondFieldOptions, where 548 and 549 share the default labels although their second row differs
// here.
std::vector<Row> SecondFieldRows(uint16_t command) {
  if (command == 504) return {{1267, 810, kSel, kBoth}, {1268, 800, nullptr, kSecond}};
  if (command >= 559 && command <= 562) return {{1303, 810, kSel, kBoth}, {1304, 800, nullptr, kSecond}};
  if (command == 548 || command == 549) return {{1996, 810, kSel, kBoth}, {1280, 800, nullptr, kSecond}};
  return {{1996, 810, kSel, kBoth}, {1290, 800, nullptr, kSecond}};
}

std::vector<Option> TwoListOptions(uint16_t command) {
  if (command == 551) return {{1325, 3001}, {1324, 3000}};
  return {{1322, 3000}, {1323, 3001}};
}

// The options share the first row and then show different ones: for 542 the first gives ids 810
// and 800, the second 810, 801 and 802. Rows with the same label still have their own ids and
// fields, so a text typed under one option does not turn up under the other.
std::vector<Row> TwoListRows(uint16_t command) {
  if (command == 542)
    return {{1996, 810, kSel, kBoth}, {1569, 800, nullptr, kFirst}, {1290, 801, nullptr, kSecond},
            {1569, 802, nullptr, kSecond}};
  if (command == 551)
    return {{1267, 810, kSel, kBoth}, {1292, 800, nullptr, kFirst}, {1293, 801, nullptr, kSecond},
            {1294, 802, nullptr, kSecond}};
  return {{1996, 810, kSel, kBoth}, {1268, 800, "x", kFirst}, {2002, 801, nullptr, kSecond}, {1268, 802, "x", kSecond}};
}

}  // namespace

SecondFieldOptionDialog::SecondFieldOptionDialog(uint16_t command, const char* title, const std::string& selection)
    : OptionCommandDialog(command, title, selection, SecondFieldOptions(command), SecondFieldRows(command), 0) {}

// fill (551) shows "Make new matrix" (3001) first and chooses it.
TwoListOptionDialog::TwoListOptionDialog(uint16_t command, const char* title, const std::string& selection)
    : OptionCommandDialog(command, title, selection, TwoListOptions(command), TwoListRows(command),
                          command == 551 ? 1 : 0) {}

SolveDialog::SolveDialog(const char* title, const std::string& selection)
    : OptionCommandDialog(513, title, selection, {{1328, 3000}, {1329, 3001}},
                          {{1310, 810, kSel, kBoth}, {1268, 800, "x", kBoth}, {1305, 801, "0", kSecond},
                           {1274, 802, kMinusInfinity, kSecond}, {1273, 803, kInfinity, kSecond}},
                          0) {}

void SolveDialog::ChooseOption(int k) {
  const bool change = chosen_ >= 0 && k != chosen_;
  // The base rebuilds the rows first; the two limits and the start value are shown for the second
  // option only.
  OptionCommandDialog::ChooseOption(k);
  if (change) CasSetNumericModeFlag(k == 1 ? 1 : 0);
}

DSolveDialog::DSolveDialog(const char* title, const std::string& selection)
    : OptionCommandDialog(512, title, selection, {{1331, 3000}, {1332, 3001}},
                          {{1310, 810, kSel, kBoth}, {1307, 800, nullptr, kBoth}, {1308, 801, nullptr, kBoth},
                           {1309, 802, nullptr, kSecond}, {1309, 803, nullptr, kSecond}},
                          0) {}

// The ODE option shows "Depe var:" (802) above the parameter: rows in that order.
LaplaceDialog::LaplaceDialog(const char* title, const std::string& selection)
    : OptionCommandDialog(510, title, selection, {{1267, 3000}, {2116, 3001}},
                          {{1267, 810, kSel, kBoth}, {1307, 800, nullptr, kBoth}, {1308, 802, nullptr, kSecond},
                           {906, 801, nullptr, kBoth}},
                          0) {}

void LaplaceDialog::ChooseOption(int k) {
  OptionCommandDialog::ChooseOption(k);
  // Label 0 belongs to the first row, because the base was given command 0 and made no labels
  // before the option rows. Its text changes with the option while the field under it stays the
  // same.
  if (!labels_.empty()) labels_[0]->SetText(MsgGetText(k == 1 ? 2115 : 1267));
}

// --- transforms ----------------------------------------------------------------------------------

TransformScaleDialog::TransformScaleDialog(const char* title, const std::string& selection, bool fft)
    : CommandDialog(0, title, selection), fft_(fft) {
  const std::string initial = Bounded(selection);
  // The order of the entries has a meaning: AppendScale writes the chosen position as a digit and
  // the start setting is a position too, so reordering them changes the argument that is sent.
  std::vector<int32_t> entries;
  if (fft) {
    MakeLabel(5, 7, MsgGetText(2000));
    fields_.push_back(MakeField(3, 20, kFieldRight, 13, kFirstFieldId, initial));
    MakeLabel(5, 37, MsgGetText(1593));
    entries = {1592, 1588, 1594};
  } else {
    const int32_t labels[3] = {1267, 1307, 906};
    for (int i = 0; i < 3; ++i) {
      MakeLabel(5, 5 + i * kRowStep + 2, MsgGetText(labels[i]));
      // These fields take the first id, 800 and 801, which leaves 802 free for the list.
      fields_.push_back(
          MakeField(kFieldLeft, 5 + i * kRowStep, kFieldRight, 13, FieldIdAt(static_cast<size_t>(i)),
                    i == 0 ? initial : std::string()));
    }
    entries = {1590, 1588, 1591, 1589, 1592};
  }
  AddFieldsInOrder(fields_);
  SetFieldCount(static_cast<int>(fields_.size()) - 2);
  list_ = new UiDropDownList(UiRect::Of(ClientLeft() + 5, ClientTop() + 50, ClientLeft() + 120, ClientTop() + 61),
                             802, 0);
  // Entries go in from last to first, as the fields do in AddFieldsInOrder.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    list_->Add(new UiTextButton(UiRect::Of(0, 0, 100, 10), MsgGetText(*it), static_cast<uint16_t>(*it), 0xA041),
               false);
  // FFT starts on its own set-up setting (flag 36: 0, 1 or 2 in the order shown), the
  // Fourier transforms on the low seven bits of flag 35.
  const int start = fft ? StupGetFlag(36) : StupGetFlag35Field(0);
  // A setting beyond the list, such as 3 with the three FFT entries, selects nothing here.
  if (start >= 0 && start < static_cast<int>(entries.size())) list_->SelectIndex(start);
  Add(list_, false);
  if (!fields_.empty()) SetFocusTarget(fields_[0]);
}

// Puts the chosen position in as the last argument: "x,t,w)" with the third entry becomes
// "x,t,w,2)". The last character is dropped without a look, so the text has to end with the
// closing parenthesis, as BuildArgumentText without an infix leaves it.
std::string TransformScaleDialog::AppendScale(const std::string& arguments) const {
  const uint16_t index = list_ ? list_->CurrentIndex() : 0xFFFF;
  // 0xFFFF means no choice; the arguments then go back unchanged. With at most five entries the
  // position fits one digit.
  if (index == 0xFFFF || arguments.empty()) return arguments;
  std::string out = arguments.substr(0, arguments.size() - 1);
  out += ",";
  out += static_cast<char>('0' + index);
  out += ")";
  return out;
}

// --- distribution -------------------------------------------------------------------------------

namespace {

StaDistArgTextHook g_distArgText = nullptr;

// One id for each possible row, so a distribution has at most five fields; ShowHelpFor turns the
// id back into the position.
constexpr uint16_t kDistFieldIds[5] = {CommandDialog::kFirstFieldId, 800, 801, 802, 803};
constexpr uint16_t kDistLabelStyle = 0x4021;
constexpr uint16_t kHelpStyle = 0x8401;
constexpr uint16_t kHelpLength = 1000;
constexpr uint8_t kDropListType = 164;
constexpr int kDistLabelRight = 76;
constexpr int kDistFieldLeft = 77;
constexpr int kDistRowStep = 14;

// The toolkit tells the control that takes the focus, not its dialog: the fields and the tail
// list pass the news on so that the help line follows the focus.
class DistributionField : public UiStringField {
 public:
  using UiStringField::UiStringField;
  // The base handles the message first, then the help follows. The cast gives null when the parent
  // is not a DistributionDialog, and the field then acts as a plain one.
  int16_t Message(UiMessage& m) override {
    const int16_t r = UiStringField::Message(m);
    if (m.type == kUiMsgFocusMovesHere)
      if (auto* d = dynamic_cast<DistributionDialog*>(parent)) d->ShowHelpFor(this);
    return r;
  }
};

class DistributionTailList : public UiDropDownList {
 public:
  using UiDropDownList::UiDropDownList;
  int16_t Message(UiMessage& m) override {
    const int16_t r = UiDropDownList::Message(m);
    if (m.type == kUiMsgFocusMovesHere)
      if (auto* d = dynamic_cast<DistributionDialog*>(parent)) d->ShowHelpFor(this);
    return r;
  }
};

}  // namespace

// Returns the hook that was set before, so that a caller can put it back; null switches the texts
// off.
StaDistArgTextHook SetStaDistArgTextHook(StaDistArgTextHook hook) {
  StaDistArgTextHook old = g_distArgText;
  g_distArgText = hook;
  return old;
}

// Returns null without a hook, for a command outside the two ranges or for a negative index. The
// dialog takes a null label as the end of its rows.
const char* StaDistArgText(uint16_t command, int index, bool help) {
  const bool distribution = (command >= 637 && command <= 657) || (command >= 673 && command <= 677);
  if (!g_distArgText || !distribution || index < 0) return nullptr;
  return g_distArgText(command, index, help);
}

// Here j counts fields, not hook indices, so a tail list does not shift the defaults. For 638 with
// the selection "5" the fields start as "5", "", "1" and "0".
std::string DistributionDialog::DefaultText(uint16_t command, int j, const std::string& selection) {
  if (j == 0) return Bounded(selection);
  if (command == 637 || command == kInvNormCommand) {
    if (j == 1) return "1";
    if (j == 2) return "0";
  }
  if (command == 638) {
    if (j == 2) return "1";
    if (j == 3) return "0";
  }
  return std::string();
}

// With a tail list, tail_ is 1 and the hook's index 0 describes the list, so field j asks for
// index j + tail_. Both labels and help depend on this shift. Without a hook there are no fields
// and the help stays empty.
DistributionDialog::DistributionDialog(const char* title, const std::string& selection, uint16_t command)
    : CommandDialog(0, title, selection), distCommand_(command), tail_(command == kInvNormCommand ? 1 : 0) {
  const int left = ClientLeft(), top = ClientTop();
  auto at = [left, top](int x0, int y0, int x1, int y1) { return UiRect::Of(left + x0, top + y0, left + x1, top + y1); };
  int y = 5;
  if (tail_) {
    tailList_ = new DistributionTailList(at(kDistFieldLeft, 5, kFieldRight, 50), kTailListId, 0);
    tailList_->SetScrollMode(2);
    for (int32_t entry : {1450, 840, 1995})
      tailList_->Add(new UiTextButton(UiRect::Of(0, 0, 60, 10), MsgGetText(entry), static_cast<uint16_t>(entry),
                                      0xA041),
                     false);
    Add(tailList_, false);
    const char* label = StaDistArgText(command, 0, false);
    auto* caption = new UiTextButton(at(0, 5, kDistLabelRight, 16), label ? label : "", 0, kDistLabelStyle);
    labels_.push_back(caption);
    Add(caption, false);
    // The list takes the first line, so the fields start one step of 14 lower than the usual 5.
    y = 19;
  }
  for (int j = 0; j < 5; ++j) {
    const char* label = StaDistArgText(command, j + tail_, false);
    if (!label) break;
    const std::string text = DefaultText(command, j, selection);
    fields_.push_back(new DistributionField(at(kDistFieldLeft, y, kFieldRight, y + 11), text.c_str(),
                                            kDistFieldIds[j], kFieldStyle, kCommandFieldBytes - 1, true));
    auto* name = new UiTextButton(at(0, y, kDistLabelRight, y + 11), label, 0, kDistLabelStyle);
    labels_.push_back(name);
    Add(name, false);
    y += kDistRowStep;
  }
  // The size is made an int before 2 is taken away, since an unsigned result would wrap with fewer
  // than two fields. Unlike in the other dialogs, the count stops at 0.
  SetFieldCount(std::max(0, static_cast<int>(fields_.size()) - 2));
  AddFieldsInOrder(fields_);
  // Measured from the client's top, this is one pixel above the buttons. If the rows already reach
  // further down, the maximum below keeps the help rectangle from turning upside down.
  const int bottom = clientRect.bottom - top - 16;
  help_ = new UiTextView(at(3, y, kFieldRight, std::max(y, bottom)), 0, kHelpStyle, "", kHelpLength);
  Add(help_, false);
  const char* help = StaDistArgText(command, 0, true);
  help_->SetText(help ? help : "");
  if (!fields_.empty()) SetFocusTarget(fields_[0]);
}

int16_t DistributionDialog::Message(UiMessage& m) {
  if (m.type == kUiMsgFocusMovesHere) {
    // Goes straight to Dialog, past MoveFocus, and then shows the help of the control that the
    // message names.
    const int16_t r = Dialog::Message(m);
    ShowHelpFor(m.target);
    return r;
  }
  return CommandDialog::Message(m);
}

// Leaves the old help in place for controls that have none, such as the buttons. The check of
// help_ covers calls that come before the constructor has made it.
void DistributionDialog::ShowHelpFor(const UiObject* control) {
  if (!control || control->parent != this || !help_) return;
  int index = 0;
  if (control->type == UiStringField::kType) {
    // Undoes kDistFieldIds: id 800 is field 1, and with a tail list its help has index 2.
    index = (control->id == kFirstFieldId ? 0 : control->id - 799) + tail_;
  } else if (control->type != kDropListType || control->id != kTailListId) {
    return;
  }
  const char* help = StaDistArgText(distCommand_, index, true);
  help_->SetText(help ? help : "");
  // The focus moves while the dialog is already drawn: nothing else draws the new help.
  help_->RepaintNow();
}

std::string DistributionDialog::HelpText() const {
  return help_ && help_->Text() ? std::string(help_->Text()) : std::string();
}

// Puts the tail's letter in quotes before the arguments: with the third entry chosen, "0.95,1,0)"
// becomes "\"R\",0.95,1,0)". The letters go by list position, so they have to stay in step with
// the entries the constructor adds.
std::string DistributionDialog::TailPrefix(const std::string& arguments) const {
  static const char kLetters[3] = {'L', 'C', 'R'};
  const uint16_t chosen = tailList_ ? tailList_->CurrentIndex() : 0xFFFF;
  // Covers both a dialog without the list and a list without a choice, since 0xFFFF is above 2.
  if (chosen > 2) return arguments;
  return std::string("\"") + kLetters[chosen] + "\"," + arguments;
}

// --- financial -----------------------------------------------------------------------------------

FinancialDialog::FinancialDialog(const char* title, const std::string& selection, uint16_t command)
    : CommandDialog(command, title, selection) {
  const FinancialRows* rows = FinancialRowsOf(command);
  // The base has added the buttons by now, so an unknown command leaves a dialog with buttons and
  // no fields.
  if (!rows) return;
  const std::string initial = rows->allSelection ? Bounded(selection) : std::string();
  // The id comes from the number of fields so far, so it has to be asked for before the new field
  // is pushed.
  auto next = [this]() { return FieldIdAt(fields_.size()); };
  auto text = [&](uint16_t id) -> std::string {
    if (rows->allSelection) return initial;
    // P/Y and C/Y start at 1: the last two rows of the compound and amortization dialogs.
    const size_t count = rows->labels.size();
    // With six labels the last two fields are 803 and 804. Counting back from the labels works
    // because the entries that get here have no date fields in front.
    const uint16_t py = FieldIdAt(count - 2), cy = FieldIdAt(count - 1);
    return id == py || id == cy ? std::string("1") : std::string();
  };
  int y = 3;
  if (rows->dates) {
    MakeLabel(61, 5, MsgGetText(2275));
    MakeLabel(79, 5, "/");
    MakeLabel(89, 5, MsgGetText(2276));
    MakeLabel(107, 5, "/");
    MakeLabel(117, 5, MsgGetText(2274));
    for (int d = 0; d < 2; ++d) {
      const int dy = d == 0 ? 17 : 31;
      MakeLabel(5, dy + 2, MsgGetText(d == 0 ? 2267 : 2268));
      // The six date fields take the first id and 800 to 804, so the first labelled row after them
      // gets 805.
      fields_.push_back(MakeField(59, dy, 77, 11, next(), initial));
      MakeLabel(79, dy + 2, "/");
      fields_.push_back(MakeField(87, dy, 105, 11, next(), initial));
      MakeLabel(107, dy + 2, "/");
      fields_.push_back(MakeField(115, dy, 145, 11, next(), initial));
    }
    y = 45;
  }
  for (int32_t label : rows->labels) {
    MakeLabel(5, y + 2, MsgGetText(label));
    const uint16_t id = next();
    // This field gets the full width below its label: after a first row at 3, the label stands at
    // 17 and the field at 31.
    if (label == 2261) {
      y += 14;
      fields_.push_back(MakeField(3, y, kFieldRight, 11, id, text(id)));
    } else {
      fields_.push_back(MakeField(kFieldLeft, y, kFieldRight, 11, id, text(id)));
    }
    y += 14;
  }
  AddFieldsInOrder(fields_);
  SetFieldCount(static_cast<int>(fields_.size()) - 2);
}

// --- the one-expression dialog -------------------------------------------------------------------

ExpressionDialog::ExpressionDialog(const char* title, int32_t labelMessage)
    : Dialog(DialogRect(66), title, nullptr, 2, kKeyboardKind) {
  const int offset = CommandDialogOffset();
  const int top = labelMessage != -1 ? 30 : 26;
  if (labelMessage != -1) Add(new UiTextButton(offset + 12, 17, MsgGetText(labelMessage), 0, kLabelStyle), false);
  field_ = new UiStringField(UiRect::Of(offset + 8, top, offset + 149, top + 12), "", 800, kFieldStyle,
                             kCommandFieldBytes - 1, true);
  Add(field_, false);
  auto* ok = new UiPrompt(UiRect::Of(offset + 36, 50, offset + 75, 62), MsgGetText(93), CommandDialog::kOkId,
                          kButtonStyle);
  auto* cancel = new UiPrompt(UiRect::Of(offset + 82, 50, offset + 121, 62), MsgGetText(94),
                              CommandDialog::kCancelId, kButtonStyle);
  ok->RemoveStatus(kNoFocus);
  cancel->RemoveStatus(kNoFocus);
  Add(ok, false);
  Add(cancel, false);
}

// Rewrites the message in place before the base sees it: Exe in the field becomes a press of OK,
// so a single Exe finishes the dialog. The type and data are changed together, so that both name
// the same button.
int16_t ExpressionDialog::Message(UiMessage& m) {
  if (m.type == Signal(800, kSignalExe)) {
    m.type = Signal(CommandDialog::kOkId, kSignalPress);
    m.data = CommandDialog::kOkId;
  } else if (m.type == Signal(1021, kSignalPress)) {
    // The keyboard page is changed before the dialog is cancelled; without a panel only the page
    // change is skipped.
    if (KeyboardNotebook* panel = SoftKeyboardPanel()) panel->SelectPage(3);
    AdjustKeyboard();
    m.type = Signal(CommandDialog::kCancelId, kSignalPress);
    m.data = CommandDialog::kCancelId;
  }
  return Dialog::Message(m);
}

// Reads the text from the child chain; with the one field added here the result is that field's
// text, and empty when it has none.
std::string ExpressionDialog::Text() const {
  std::string out;
  for (UiObject* c = firstChild; c; c = c->next)
    if (c->type == UiStringField::kType) {
      const char* t = static_cast<UiStringField*>(c)->Text();
      if (t) out += t;
    }
  return out;
}
