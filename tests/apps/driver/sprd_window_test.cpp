// The spreadsheet window through the applications' test driver: opened from Main's window
// button, the bar's status text, typing and committing cells, pick mode, the Calc menu's
// function names, the menus, the working document and the file dialog, the dialogs, import
// and export, the statistics of a range and what the statistics application reads of a sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "apps/driver/driver_test.h"
#include "apps/stand_in_windows.h"
#include "apps/main/history_window.h"
#include "apps/main/window_classes.h"
#include "apps/spreadsheet/cells/sprd_cell.h"
#include "apps/spreadsheet/cells/sprd_sheet.h"
#include "apps/spreadsheet/ui/sprd_dialogs.h"
#include "apps/spreadsheet/ui/sprd_edit_line.h"
#include "apps/spreadsheet/ui/sprd_window.h"
#include "apps/stat/app/stat_calc.h"
#include "apps/stat/app/stat_calc_params.h"
#include "apps/stat/app/stat_sheet_host.h"
#include "apps/stat/app/wizard/stat_wizard_result.h"
#include "apps/stat/app/wizard/stat_wizard_window.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_screen.h"
#include "math2d/edit/clip_item.h"
#include "math2d/widgets/icon_drop_button.h"
#include "storage/mcs_check.h"
#include "storage/mcs_element.h"
#include "storage/mcs_folder.h"
#include "cas/core/cas_settings.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/key_button.h"
#include "ui/object_manager.h"
#include "ui/spreadsheet_options.h"
#include "ui/tool_icons.h"
#include "ui/tool_bar.h"
#include "ui/ui_controls.h"
#include "ui/ui_item_list.h"
#include "ui/ui_message.h"
#include "ui/ui_menu.h"
#include "ui/ui_system.h"
#include "ui/var_stream.h"

namespace { inline namespace TLX_UNITY_ID {

constexpr uint16_t Cmd(uint16_t c) { return static_cast<uint16_t>(c * 16 + 136); }

// The boxes shown, with the answers to give them (1000 once they run out).
struct SheetBoxes {
  static inline std::vector<std::string> shown;
  static inline std::vector<int> answers;
  static int Show(const SysMessageBox& box) {
    std::string text = box.title + "|";
    if (!box.firstLine.empty()) text += box.firstLine + "|";
    text += box.text;
    shown.push_back(text);
    if (answers.empty()) return kSysBoxClosed;
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  static bool Saw(const std::string& part) {
    for (const std::string& s : shown)
      if (s.find(part) != std::string::npos) return true;
    return false;
  }
};

// The file dialog's steps: Enter puts the keys into the name field, then a button is tapped.
struct FileSteps {
  struct Step {
    bool tap;
    uint16_t value;
  };
  static inline std::vector<Step> steps;
  static inline size_t next = 0;
  static inline int idle = 0;
  static void Pump() {
    UiObject* dialog = nullptr;
    for (UiObject* o = UiGetObjectManager()->firstChild; o; o = o->next)
      if (o->type == 151) dialog = o;
    if (!dialog) return;
    if (next >= steps.size()) {
      if (++idle > 100) UiSystemRequestQuit();
      return;
    }
    const Step step = steps[next++];
    UiMessage m;
    if (step.tap) {
      UiObject* button = dialog->Find(step.value, false);
      if (!button) return;
      m.SetPoint(UiPoint::FromPacked(button->realRect.Center()));
      m.type = kUiMsgPenDown;
      UiGetMessageQueue()->Push(m);
      m.type = kUiMsgPenUp;
    } else {
      m.type = kUiMsgCommand;
      m.SetCommand(step.value);
    }
    UiGetMessageQueue()->Push(m);
  }
  static void Set(const char* name, uint16_t button) {
    steps.clear();
    next = 0;
    idle = 0;
    if (name) {
      steps.push_back({false, 13});
      for (const char* c = name; *c; ++c) steps.push_back({false, static_cast<uint16_t>(*c)});
    }
    steps.push_back({true, button});
  }
};

// The spreadsheet dialogs filled by the test: each text goes into the field of its id (from
// 1), then OK is pressed; the dialog's answer to OK is kept.
struct DialogInput {
  static inline std::vector<std::pair<uint16_t, std::string>> texts;
  static inline std::vector<std::pair<uint16_t, int>> choices;
  static inline bool ok = false;
  static inline int runs = 0;
  static int Run(FieldDialog* dialog) {
    ++runs;
    auto* d = dynamic_cast<SprdDialog*>(dialog);
    if (!d) return 1003;
    for (const auto& [id, text] : texts)
      if (auto* field = dynamic_cast<UiStringField*>(d->Field(id))) field->SetText(text.c_str());
    for (const auto& [id, index] : choices)
      if (auto* list = dynamic_cast<UiDropDownList*>(d->Field(id))) list->SelectIndex(index);
    ok = d->Ok();
    return ok ? 1002 : 1003;
  }
  static void Set(std::vector<std::pair<uint16_t, std::string>> t, std::vector<std::pair<uint16_t, int>> c = {}) {
    texts = std::move(t);
    choices = std::move(c);
    ok = false;
  }
};

class SprdWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string failure;
    ASSERT_TRUE(driver.Start(&failure)) << failure;
    SheetBoxes::shown.clear();
    SheetBoxes::answers.clear();
    SysSetMessageBoxHook(SheetBoxes::Show);
    previousRunner = SprdSetDialogRunner(DialogInput::Run);
    DialogInput::runs = 0;
  }
  void TearDown() override {
    SprdSetDialogRunner(previousRunner);
    driver.Stop();
  }
  SprdWindow* Window() const {
    return driver.Frame() ? dynamic_cast<SprdWindow*>(driver.Frame()->FindWindowByNumber(SprdWindow::kNumber))
                          : nullptr;
  }
  bool Script(const std::string& text) {
    std::string failure;
    const bool ok = driver.Run("script", text, &failure);
    EXPECT_TRUE(ok) << failure;
    return ok;
  }
  // Opened beside Main, so that closing it leaves Main in its place.
  SprdWindow* Open() {
    if (!driver.Frame()->FindWindowByNumber(203)) Script("open\t203\n");
    Script("open\t228\n");
    SprdWindow* w = Window();
    EXPECT_NE(w, nullptr);
    return w;
  }
  static void Settle() { AppDriver::DrainQueue(); }
  static void Send(UiObject* w, uint16_t type, uint16_t data = 0) { AppDriver::SendAndDrain(w, type, data); }
  static void Put(SprdWindow* w, int row, int column, const char* text) {
    w->Sheet()->SetCellText(row, column, text, 2);
    w->Grid()->Recalculate();
  }
  static std::string Value(SprdWindow* w, int row, int column) {
    const SprdCell* cell = w->Sheet()->CellObjectAt(row, column);
    if (!cell) return "<none>";
    MbString text;
    cell->ValueText(&text);
    return text.Text();
  }
  static bool Exists(const char* folder, const char* name) { return McsFindVariable(folder, name) == kMcsOk; }
  static std::vector<uint8_t> Bytes(const char* folder, const char* name) {
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (McsFindVariable(folder, name, nullptr, nullptr, &data, &size) != kMcsOk || !data) return {};
    return std::vector<uint8_t>(data, data + size);
  }
  static DecimalNumber ListElement(const char* folder, const char* name, uint32_t i) {
    DecimalNumber x{};
    McsReadListElement(folder, name, sizeof x, i, nullptr, &x);
    return x;
  }
  static std::vector<std::string> ListTexts(const char* folder, const char* name) {
    uint32_t count = 0;
    std::vector<std::string> out;
    if (McsGetListLength(folder, name, &count) != kMcsOk) return out;
    for (uint32_t i = 0; i < count; ++i) out.push_back(MbString::FromNumber(ListElement(folder, name, i)).Text());
    return out;
  }

  // A tap at the rectangle's centre, through the object manager.
  void Tap(const UiRect& r) {
    Script("pen\t" + std::to_string((r.left + r.right) / 2) + "," + std::to_string((r.top + r.bottom) / 2) + "\n");
  }

  AppDriver driver;
  SprdDialogRunner previousRunner = nullptr;
};

// True when the picture shows somewhere within r pixel for pixel, ink and paper.
bool DrawsExactly(const UiBitmap* picture, const UiRect& r) {
  UiScreen* s = UiGetScreen();
  for (int oy = r.top; oy + picture->height - 1 <= r.bottom; ++oy)
    for (int ox = r.left; ox + picture->width - 1 <= r.right; ++ox) {
      bool same = true;
      for (int y = 0; y < picture->height && same; ++y)
        for (int x = 0; x < picture->width && same; ++x)
          same = ((picture->data[y * picture->RowBytes() + x / 8] >> (7 - x % 8)) & 1) == (s->GetPixel(ox + x, oy + y) != 0);
      if (same) return true;
    }
  return false;
}

// The Type command that draws a graph kind of the tool line's drop-down (0: none).
uint16_t GraphCommand(int kind) {
  for (int i = 0; i < SprdToolLine::kGraphKindCount; ++i)
    if (SprdToolLine::kGraphKinds[i] == kind) return SprdToolLine::kGraphCommands[i];
  return 0;
}

// The tool line as the user sees it, page by page: the buttons stand apart (a column of
// paper between neighbours) and each shows its command's picture from the one table whole
// inside its frame, the drop-downs' faces and entries included.
TEST_F(SprdWindowTest, ToolLineButtonsShowTheirPicturesApart) {
  Script("open\t203\nwinbutton\t228\n");
  SprdWindow* w = Window();
  ASSERT_NE(w, nullptr);
  SprdToolLine* line = w->ToolLine();
  ASSERT_NE(line, nullptr);
  UiScreen* s = UiGetScreen();
  for (int page = 0; page < line->PageCount(); ++page) {
    line->ShowPage(page);
    AppDriver::DrainQueue();
    line->RepaintNow();
    std::vector<const UiObject*> shown;
    for (uint16_t id : SprdToolLine::kButtonIds) {
      const UiObject* b = line->Button(id);
      if (b && b->parent && (b->status & kUiVisible)) shown.push_back(b);
    }
    ASSERT_FALSE(shown.empty()) << "page " << page;
    for (size_t i = 0; i + 1 < shown.size(); ++i)
      EXPECT_LT(shown[i]->realRect.right + 1, shown[i + 1]->realRect.left)
          << "page " << page << ": buttons " << shown[i]->id << " and " << shown[i + 1]->id << " meet";
    for (const UiObject* b : shown) {
      const auto* choice = dynamic_cast<const IconDropButton*>(b);
      const auto* icon = dynamic_cast<const UiIcon*>(choice ? static_cast<const UiObject*>(choice->Face()) : b);
      ASSERT_NE(icon, nullptr) << b->id;
      const UiBitmap* picture = UiSheetToolIcon(!choice ? b->id : b->id == 2633 ? GraphCommand(choice->SelectedId())
                                                                                : choice->SelectedId());
      ASSERT_NE(picture, nullptr) << "button " << b->id << ": the table has no picture";
      // Every entry a drop-down offers is its command's (or graph kind's) picture of the table.
      for (int i = 0; choice && i <= choice->LastIndex(); ++i) {
        const uint16_t id = choice->Choices()[i].id;
        EXPECT_EQ(choice->Choices()[i].bitmap, UiSheetToolIcon(b->id == 2633 ? GraphCommand(id) : id))
            << "drop-down " << b->id << ", entry " << id;
      }
      // Drawn whole inside the button: somewhere in its rectangle every inked pixel of the
      // picture shows (as paper on a latched button) and most of its paper shows as paper (a
      // drop-down's face draws its frame lines over the picture's blank top and bottom rows).
      const bool inverted = icon->Latched();
      const UiRect r = b->realRect;
      int best = picture->width * picture->height;
      for (int oy = r.top; oy + picture->height - 1 <= r.bottom; ++oy)
        for (int ox = r.left; ox + picture->width - 1 <= r.right; ++ox) {
          int lost = 0, paper = 0, wrongPaper = 0;
          for (int y = 0; y < picture->height; ++y)
            for (int x = 0; x < picture->width; ++x) {
              const bool ink = (picture->data[y * picture->RowBytes() + x / 8] >> (7 - x % 8)) & 1;
              const bool drawn = (s->GetPixel(ox + x, oy + y) != 0) != inverted;
              if (ink && !drawn) ++lost;
              if (!ink) ++paper, wrongPaper += drawn ? 1 : 0;
            }
          if (wrongPaper * 3 <= paper) best = std::min(best, lost);
        }
      EXPECT_EQ(best, 0) << "page " << page << ": button " << b->id << " (" << r.left << "," << r.top << ")-("
                         << r.right << "," << r.bottom << ") loses " << best << " pixels of its picture";
    }
  }
}

// The edit line's cancel and enter buttons show the table's cross and tick.
TEST_F(SprdWindowTest, EditLineButtonsShowTheTablesPictures) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  w->EditLine()->RepaintNow();
  for (uint16_t id : {SprdEditLine::kCancelId, SprdEditLine::kEnterId}) {
    const UiObject* b = w->EditLine()->Find(id, false);
    ASSERT_NE(b, nullptr) << id;
    ASSERT_NE(UiSheetToolIcon(id), nullptr) << id;
    // The button's frame lies over the picture's blank edge: its inside shows pixel for pixel.
    const UiBitmap* picture = UiSheetToolIcon(id);
    bool shown = false;
    for (int oy = b->realRect.top - 1; oy <= b->realRect.top + 1 && !shown; ++oy)
      for (int ox = b->realRect.left - 1; ox <= b->realRect.left + 1 && !shown; ++ox) {
        shown = true;
        for (int y = 1; y + 1 < picture->height && shown; ++y)
          for (int x = 1; x + 1 < picture->width && shown; ++x)
            shown = ((picture->data[y * picture->RowBytes() + x / 8] >> (7 - x % 8)) & 1) ==
                    (UiGetScreen()->GetPixel(ox + x, oy + y) != 0);
      }
    EXPECT_TRUE(shown) << "button " << id;
  }
}

TEST_F(SprdWindowTest, MainsWindowButtonBuildsOneSpreadsheetOppositeMain) {
  Script("open\t203\n");
  auto* main = dynamic_cast<HistoryWindow*>(driver.Frame()->FindWindowByNumber(203));
  ASSERT_NE(main, nullptr);
  Send(main, Cmd(2301), SprdWindow::kNumber);
  SprdWindow* w = Window();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(driver.Frame()->OtherPane(main), w);
  Send(main, Cmd(2301), SprdWindow::kNumber);
  EXPECT_EQ(Window(), w);
  int count = 0;
  for (AppWindow* pane : {driver.Frame()->Upper(), driver.Frame()->Lower()})
    if (pane && pane->type == SprdWindow::kNumber) ++count;
  EXPECT_EQ(count, 1);
}

TEST_F(SprdWindowTest, TheBarShowsTheSelectionAndTheOneCellsValue) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  Put(w, 3, 2, "2.5");
  w->Grid()->SetCursor(SprdCellRef(3, 2), true);
  w->ShowStatus(true);
  EXPECT_EQ(w->BarText(), "B3 2.5");
  Put(w, 3, 2, "");
  w->Sheet()->SetCell(3, 2, nullptr);
  w->ShowStatus(true);
  EXPECT_EQ(w->BarText(), "B3");
  SprdCellRange range;
  range.Set(1, 1, 10, 3);
  w->Grid()->SelectRange(range);
  w->ShowStatus(true);
  EXPECT_EQ(w->BarText(), "A1:C10");
}

TEST_F(SprdWindowTest, TypingCommitsAndARefusedEntryKeepsTheFocus) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  SprdEntryField* field = w->EditLine()->Field();
  UiSetFocus(field);
  Settle();
  EXPECT_TRUE(w->ReferenceMode());
  EXPECT_FALSE(w->CommandEnabled(2609));
  EXPECT_FALSE(w->CommandEnabled(2639));
  EXPECT_TRUE(w->CommandEnabled(1026));
  field->SetText("12");
  Send(w, SprdWindow::kMsgCommitAdvance);
  ASSERT_NE(w->Sheet()->CellObjectAt(1, 1), nullptr);
  EXPECT_TRUE(w->Sheet()->CellObjectAt(1, 1)->HasNumberValue());
  EXPECT_EQ(Value(w, 1, 1), "12");
  EXPECT_FALSE(w->ReferenceMode());
  // The cursor moved down after Enter; a formula on A1 recalculates with it.
  EXPECT_EQ(w->Grid()->CursorCell().row, 2);
  UiSetFocus(field);
  Settle();
  field->SetText("=A1*2");
  Send(w, SprdWindow::kMsgCommitAdvance);
  EXPECT_EQ(Value(w, 2, 1), "24");

  // A formula the cell refuses: the focus stays, the caret where compilation stopped.
  w->Grid()->SetCursor(SprdCellRef(5, 1), true);
  UiSetFocus(field);
  Settle();
  field->SetText("=1+*3");
  EXPECT_FALSE(w->Commit(true, false));
  EXPECT_TRUE(field->status & kUiFocusChain);
  EXPECT_GT(field->Cursor(), 1);
  EXPECT_EQ(w->Sheet()->CellObjectAt(5, 1), nullptr);
}

// A matrix written with its rows side by side, as the command line takes it: typed into a
// cell's entry line it is the cell's value; pasted as text it fills a block of values that
// becomes the selection.
TEST_F(SprdWindowTest, AMatrixWithoutCommasBetweenRowsIsTypedAndPasted) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(Script("type\t=[[1,2][3,4]]\nkey\t13\n"));
  const SprdCell* cell = w->Sheet()->CellObjectAt(1, 1);
  ASSERT_NE(cell, nullptr);
  EXPECT_TRUE(cell->HasValidValue()) << Value(w, 1, 1);
  MbString shown;
  cell->DisplayText(&shown);
  EXPECT_EQ(std::string(shown.Text()).find('#'), std::string::npos) << shown.Text();
  EXPECT_EQ(Value(w, 1, 1).rfind("[[1", 0), 0u) << Value(w, 1, 1);

  // Another application's Copy left the text; Paste at C1.
  struct Paste {
    const char* text;
    std::vector<std::vector<std::string>> block;
  };
  const Paste pastes[] = {
      {"[[1,2][3,4]]", {{"1", "2"}, {"3", "4"}}},
      {"[[5,6] [7,8] [9,10]]", {{"5", "6"}, {"7", "8"}, {"9", "10"}}},
  };
  for (const Paste& p : pastes) {
    w->Grid()->ClearSelection();
    w->Grid()->SetCursor(SprdCellRef(1, 3), true);
    driver.Frame()->SetClipboard(new ClipTextItem(p.text));
    ASSERT_TRUE(Script("cmd\t1028\n")) << p.text;
    const int rows = static_cast<int>(p.block.size()), columns = static_cast<int>(p.block[0].size());
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) EXPECT_EQ(Value(w, 1 + r, 3 + c), p.block[r][c]) << p.text << " " << r << c;
    w->ShowStatus(true);
    EXPECT_EQ(w->BarText(), "C1:D" + std::to_string(rows)) << p.text;
  }
}

TEST_F(SprdWindowTest, PickModeGivesTheFocusBackWithTheSameTextAndCaret) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  w->Grid()->SetCursor(SprdCellRef(2, 2), true);
  SprdEntryField* field = w->EditLine()->Field();
  UiSetFocus(field);
  Settle();
  field->SetText("=");
  field->SetCursor(1);
  UiSetFocus(w->Grid());
  Settle();
  EXPECT_TRUE(w->PickMode());
  Send(w, Cmd(2634), 2634);
  EXPECT_FALSE(w->PickMode());
  EXPECT_TRUE(field->status & kUiFocusChain);
  EXPECT_EQ(field->TextString(), "=");
  EXPECT_EQ(field->Cursor(), 1);
  EXPECT_EQ(w->Grid()->CursorCell().row, 2);
  EXPECT_EQ(w->Grid()->CursorCell().column, 2);
}

TEST_F(SprdWindowTest, TheCalcMenuInsertsAFunctionNameAtTheCaret) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  SprdEntryField* field = w->EditLine()->Field();
  UiSetFocus(field);
  Settle();
  field->SetText("=");
  field->SetCursor(1);
  Send(w, Cmd(362), 362);
  EXPECT_EQ(field->TextString(), "=sum(");
  EXPECT_EQ(std::string(w->CalcItemText(Cmd(365))), "mean");
  EXPECT_EQ(std::string(w->CalcItemText(Cmd(356))), "Q\xEC\xF1");
  EXPECT_EQ(w->CalcItemText(Cmd(368)), nullptr);  // dim only with the symbolic block
}

// The items of a menu table, top first: texts, "-" for a separator, ">" before a submenu.
std::vector<std::string> MenuTexts(const UiMenuLongItem* items) {
  std::vector<std::string> out;
  for (const UiMenuLongItem* it = items; it->text || it->message >= 0; ++it) {
    std::string text = (it->style & kUiMenuSeparator) ? "-" : it->message >= 0 ? MsgGetText(it->message) : it->text;
    if (it->submenu) text = ">" + text;
    out.push_back(text);
  }
  return out;
}

const UiMenuLongItem* Submenu(const UiMenuLongItem* bar, const char* title) {
  for (const UiMenuLongItem* it = bar; it->text || it->message >= 0; ++it)
    if (it->message >= 0 && std::string(MsgGetText(it->message)) == title) return it->submenu;
  return nullptr;
}

TEST_F(SprdWindowTest, TheMenusReadInTheirOrder) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  const UiMenuLongItem* bar = w->MenuItems();
  EXPECT_EQ(MenuTexts(bar), (std::vector<std::string>{">File", ">Edit", ">Graph", ">Calc"}));
  EXPECT_EQ(MenuTexts(Submenu(bar, "File")),
            (std::vector<std::string>{"New", "Open", "Save", "-", "Import", "Export", "-", "Recalculate"}));
  const std::vector<std::string> calc = MenuTexts(Submenu(bar, "Calc"));
  EXPECT_EQ(calc.front(), "One-Variable");
  EXPECT_NE(std::find(calc.begin(), calc.end(), ">Regressions"), calc.end());
}

TEST_F(SprdWindowTest, MenuCommandsReachTheirActions) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  struct Case {
    uint16_t command;
    uint16_t data;
    std::function<bool(SprdWindow*)> check;
  };
  const auto selectB2 = [](SprdWindow* win) {
    SprdCellRange r;
    r.Set(2, 2, 2, 2);
    win->Grid()->SelectRange(r);
    win->Grid()->SetCursor(SprdCellRef(2, 2), false);
  };
  const std::vector<Case> cases = {
      {1036, 0, [](SprdWindow* win) { return win->Sheet()->FormatAt(2, 2)->Bold(); }},
      {1035, 0, [](SprdWindow* win) { return !win->Sheet()->FormatAt(2, 2)->Bold(); }},
      {2615, 0, [](SprdWindow* win) { return win->Sheet()->FormatAt(2, 2)->DecimalMode(); }},
      {2614, 0, [](SprdWindow* win) { return !win->Sheet()->FormatAt(2, 2)->DecimalMode(); }},
      {2631, 0, [](SprdWindow* win) { return win->Sheet()->FormatAt(2, 2)->ExprInput(); }},
      {2616, 2620, [](SprdWindow* win) { return win->Sheet()->FormatAt(2, 2)->Align() == 2; }},
      {2616, 2619, [](SprdWindow* win) { return win->Sheet()->FormatAt(2, 2)->Align() == 3; }},
      {2260, 0, [](SprdWindow* win) { return win->Sheet()->GraphState() && win->Sheet()->GraphState()->graphKind == 5; }},
      {2265, 0, [](SprdWindow* win) { return win->Sheet()->GraphState()->graphKind == 10; }},
      {2633, 10, [](SprdWindow* win) { return win->Sheet()->GraphState()->graphKind == 10; }},
      {2291, 0, [](SprdWindow* win) { return win->Sheet()->GraphOption() == 1; }},
      {2292, 0, [](SprdWindow* win) { return win->Sheet()->GraphOption() == 0; }},
      {1030, 0, [](SprdWindow* win) { return win->Grid()->Selection().RowCount() == 999; }},
      {2630, 0, [](SprdWindow* win) { return win->Frame()->OtherPane(win) && win->Frame()->OtherPane(win)->type == 229; }},
      {2630, 0, [](SprdWindow* win) { return !win->Frame()->OtherPane(win) || win->Frame()->OtherPane(win)->type != 229; }},
      {1031, 0, [](SprdWindow* win) { return win->Sheet()->CellObjectAt(2, 2) == nullptr; }},
  };
  for (const Case& c : cases) {
    Put(w, 2, 2, "7");
    selectB2(w);
    if (c.command == 1031) SheetBoxes::answers = {1002};
    Send(w, Cmd(c.command), c.data);
    EXPECT_TRUE(c.check(w)) << c.command << " " << c.data;
  }
  // Insert Rows with a selection moves B2 down; Delete Rows takes it back.
  Put(w, 2, 2, "7");
  selectB2(w);
  Send(w, Cmd(2601));
  EXPECT_EQ(Value(w, 3, 2), "7");
  selectB2(w);
  Send(w, Cmd(2603));
  EXPECT_EQ(Value(w, 2, 2), "7");
}

TEST_F(SprdWindowTest, TheWorkingDocumentLeavesTheStoreWhileTheApplicationRuns) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  Put(w, 1, 1, "42");
  Put(w, 2, 1, "=A1+1");
  driver.Frame()->CloseWindow(w);
  Settle();
  EXPECT_TRUE(Exists("system", "SSSave"));
  w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(Exists("system", "SSSave"));
  EXPECT_FALSE(Exists("system", "SSLoad"));
  EXPECT_EQ(Value(w, 1, 1), "42");
  EXPECT_EQ(Value(w, 2, 1), "43");
  driver.Frame()->CloseWindow(w);
  Settle();
  EXPECT_TRUE(Exists("system", "SSSave"));
}

TEST_F(SprdWindowTest, AnUnreadableWorkingDocumentIsKeptAndNotWrittenOver) {
  // A document of a newer sheet version: the header reads, the sheet does not.
  {
    SprdSheet sheet(1, 1);
    sheet.SetCellText(1, 1, "5", 2);
    McsVarWriter out("SSSave", "system", 78);
    for (int pass = 0; pass < 2; ++pass) {
      StreamHeader("Spreadsheet", "Sheet", 1, 0).Save(out);
      out.WriteObject(&sheet);
      if (pass == 0) out.StartWritingPass();
    }
    out.Close();
    ASSERT_FALSE(out.Failed());
  }
  std::vector<uint8_t> bytes = Bytes("system", "SSSave");
  ASSERT_GT(bytes.size(), 36u);
  // The sheet's version follows the object index and the class number.
  ASSERT_EQ(bytes[26 + 8], 0);
  bytes[26 + 9] = 9;
  ASSERT_EQ(McsDeleteVariable("system", "SSSave"), kMcsOk);
  ASSERT_EQ(McsWriteVariable("system", "SSSave", 78, static_cast<uint32_t>(bytes.size()), bytes.data()), kMcsOk);

  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(SheetBoxes::shown.size(), 1u);
  EXPECT_EQ(w->Sheet()->CellObjectAt(1, 1), nullptr);
  EXPECT_EQ(Bytes("system", "SSSave"), bytes);
  EXPECT_FALSE(Exists("system", "SSLoad"));
  driver.Frame()->CloseWindow(w);
  Settle();
  EXPECT_EQ(Bytes("system", "SSSave"), bytes);
  EXPECT_EQ(SheetBoxes::shown.size(), 1u);

  // A change of the user's own is written over it.
  w = Open();
  ASSERT_NE(w, nullptr);
  SprdEntryField* field = w->EditLine()->Field();
  UiSetFocus(field);
  Settle();
  field->SetText("3");
  Send(w, SprdWindow::kMsgCommitAdvance);
  driver.Frame()->CloseWindow(w);
  Settle();
  EXPECT_NE(Bytes("system", "SSSave"), bytes);
}

TEST_F(SprdWindowTest, TheFileDialogSavesOpensAndRefuses) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  UiSetIdlePumpHook(FileSteps::Pump);
  Put(w, 1, 1, "9");
  FileSteps::Set("budget", 1006);
  Send(w, Cmd(1041));
  const std::vector<uint8_t> bytes = Bytes("main", "budget");
  ASSERT_GE(bytes.size(), 26u);
  const uint8_t header[26] = {0x0C, 0x08, 1, 0, 'S', 'p', 'r', 'e', 'a', 'd', 's', 'h', 'e', 'e', 't', 0,
                              'S',  'h',  'e', 'e', 't', 0, 0, 0, 1, 0};
  EXPECT_EQ(std::memcmp(bytes.data(), header, 26), 0);
  EXPECT_EQ(std::string(w->DialogName().Text()), "budget");

  // Open with unsaved content asks Clear All; no leaves the sheet.
  Put(w, 1, 1, "10");
  w->Sheet()->modified = 1;
  SheetBoxes::answers = {1003};
  FileSteps::Set("budget", 1002);
  Send(w, Cmd(1040));
  EXPECT_TRUE(SheetBoxes::Saw("Clear All"));
  EXPECT_EQ(Value(w, 1, 1), "10");
  // Yes reads the saved one.
  SheetBoxes::answers = {1002};
  FileSteps::Set("budget", 1002);
  Send(w, Cmd(1040));
  EXPECT_EQ(Value(w, 1, 1), "9");

  // A variable of another class: error 51, the sheet stays.
  {
    McsVarWriter out("geo", "main", 78);
    for (int pass = 0; pass < 2; ++pass) {
      StreamHeader("Geometry", "Figure", 1, 0).Save(out);
      out.WriteInt32(0);
      if (pass == 0) out.StartWritingPass();
    }
    out.Close();
  }
  SheetBoxes::shown.clear();
  w->Sheet()->modified = 0;
  McsVarReader in("geo", "main", 78);
  w->ReadDocument(in);
  EXPECT_EQ(in.ErrorCode(), 51);
  EXPECT_EQ(SheetBoxes::shown.size(), 1u);
  EXPECT_EQ(Value(w, 1, 1), "9");
}

TEST_F(SprdWindowTest, DialogsCheckTheirFields) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  // Goto Cell: out of the sheet stays open; the last cell is reached.
  DialogInput::Set({{201, "A1000"}});
  Send(w, Cmd(2609));
  EXPECT_FALSE(DialogInput::ok);
  EXPECT_TRUE(SheetBoxes::Saw("Cell out of range"));
  DialogInput::Set({{201, "BL999"}});
  Send(w, Cmd(2609));
  EXPECT_TRUE(DialogInput::ok);
  EXPECT_EQ(w->Grid()->CursorCell().row, 999);
  EXPECT_EQ(w->Grid()->CursorCell().column, 64);

  // Fill Range: 505 cells refused, 500 accepted and filled.
  w->Grid()->SetCursor(SprdCellRef(1, 1), true);
  SheetBoxes::shown.clear();
  DialogInput::Set({{201, "5"}, {202, "A1:E101"}});
  Send(w, Cmd(2607));
  EXPECT_FALSE(DialogInput::ok);
  EXPECT_TRUE(SheetBoxes::Saw("Must contain less than 501 cells"));
  DialogInput::Set({{201, "5"}, {202, "A1:E100"}});
  Send(w, Cmd(2607));
  EXPECT_TRUE(DialogInput::ok);
  EXPECT_EQ(Value(w, 100, 5), "5");

  // Column Width: 10 and 80 are accepted, 9 and 81 not.
  for (const auto& [text, accepted] : std::vector<std::pair<std::string, bool>>{
           {"10", true}, {"80", true}, {"9", false}, {"81", false}}) {
    DialogInput::Set({{201, text}, {202, "A1"}});
    Send(w, Cmd(2624));
    EXPECT_EQ(DialogInput::ok, accepted) << text;
    if (accepted) {
      EXPECT_EQ(w->Sheet()->columnFormats.SizeAt(1), std::stoi(text));
    }
  }

  // Options switch both settings at once, and "SSOpts" holds them after the document is written.
  DialogInput::Set({}, {{201, 1}, {202, 2}});
  Send(w, Cmd(2627));
  EXPECT_FALSE(w->Grid()->ScrollBarsShown());
  EXPECT_EQ(w->Grid()->CursorMovement(), 2);
  w->SaveDocument();
  SpreadsheetOptions options;
  options.Load();
  EXPECT_EQ(options.scrollBars, 0);
  EXPECT_EQ(options.cursorMovement, 2);
}

TEST_F(SprdWindowTest, SearchCoversTheUsedSheetAndContinues) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  Put(w, 3, 2, "\"apple\"");
  Put(w, 7, 4, "\"apple\"");
  w->Grid()->SetCursor(SprdCellRef(1, 1), true);
  DialogInput::Set({{201, "apple"}});
  Send(w, Cmd(2621));
  ASSERT_TRUE(DialogInput::ok);
  const SprdCellRef first = w->Grid()->CursorCell();
  EXPECT_EQ(first.row, 3);
  EXPECT_EQ(first.column, 2);
  Send(w, Cmd(2622));
  EXPECT_EQ(w->Grid()->CursorCell().row, 7);
  EXPECT_EQ(w->Grid()->CursorCell().column, 4);
  SheetBoxes::shown.clear();
  DialogInput::Set({{201, "pear"}});
  Send(w, Cmd(2621));
  EXPECT_TRUE(SheetBoxes::Saw("Search String not found in range."));
}

TEST_F(SprdWindowTest, ImportAndExportCheckNamesAndResults) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  for (int r = 1; r <= 5; ++r) Put(w, r, 1, std::to_string(r * 10).c_str());
  SprdCellRange a1a5;
  a1a5.Set(1, 1, 5, 1);
  w->Grid()->SelectRange(a1a5);
  // list3 as LIST: the question, then the reserved list.
  SheetBoxes::answers = {1002};
  DialogInput::Set({{201, "list3"}, {203, "A1:A5"}}, {{202, 0}});
  Send(w, Cmd(2638));
  EXPECT_TRUE(DialogInput::ok);
  EXPECT_TRUE(SheetBoxes::Saw("Overwrite"));
  // as MATRIX: refused.
  SheetBoxes::shown.clear();
  DialogInput::Set({{201, "list3"}, {203, "A1:A5"}}, {{202, 1}});
  Send(w, Cmd(2638));
  EXPECT_FALSE(DialogInput::ok);
  EXPECT_TRUE(SheetBoxes::Saw("Reserved System Name: Cannot export as this type."));
  // A new variable asks nothing, an existing one asks.
  SheetBoxes::shown.clear();
  DialogInput::Set({{201, "main\\new1"}, {203, "A1:A5"}}, {{202, 0}});
  Send(w, Cmd(2638));
  EXPECT_TRUE(DialogInput::ok);
  EXPECT_FALSE(SheetBoxes::Saw("Overwrite"));
  EXPECT_EQ(ListTexts("main", "new1"), (std::vector<std::string>{"10", "20", "30", "40", "50"}));
  SheetBoxes::answers = {1003};
  DialogInput::Set({{201, "main\\new1"}, {203, "A1:A5"}}, {{202, 0}});
  Send(w, Cmd(2638));
  EXPECT_FALSE(DialogInput::ok);
  EXPECT_TRUE(SheetBoxes::Saw("Overwrite"));
  // An empty range stores nothing.
  DialogInput::Set({{201, "main\\empty"}, {203, "H1:H5"}}, {{202, 0}});
  Send(w, Cmd(2638));
  EXPECT_FALSE(Exists("main", "empty"));

  // Import: the name checks.
  SheetBoxes::shown.clear();
  const std::vector<std::pair<std::string, std::string>> refused = {
      {"main\\abc", "MCS Variable not found."}, {"nofold\\abc", "MCS Folder not found."}};
  for (const auto& [name, message] : refused) {
    DialogInput::Set({{201, name}, {202, "C1"}});
    Send(w, Cmd(2636));
    EXPECT_FALSE(DialogInput::ok) << name;
    EXPECT_TRUE(SheetBoxes::Saw(message)) << name;
  }
  const uint8_t picture[8] = {};
  ASSERT_EQ(McsWriteVariable("main", "pic", 16, sizeof picture, picture), kMcsOk);
  DialogInput::Set({{201, "main\\pic"}, {202, "C1"}});
  Send(w, Cmd(2636));
  EXPECT_FALSE(DialogInput::ok);
  EXPECT_TRUE(SheetBoxes::Saw("Cannot import variable of this type."));
  // An imported list selects what it filled.
  DialogInput::Set({{201, "main\\new1"}, {202, "C2"}});
  Send(w, Cmd(2636));
  EXPECT_TRUE(DialogInput::ok);
  EXPECT_EQ(Value(w, 6, 3), "50");
  EXPECT_EQ(w->Grid()->Selection().ToText().Text(), std::string("C2:C6"));
}

TEST_F(SprdWindowTest, StatisticsOfARangeUseTemporaryListsAndTidyThem) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  for (int r = 1; r <= 4; ++r) Put(w, r, 1, std::to_string(2 * r).c_str());
  SprdCellRange range;
  range.Set(1, 1, 4, 1);
  // The same statistics on x = 1..4, y = 2, 4, 6, 8 computed apart, from lists of their own.
  McsCreateList("main", "xs", 12, 4, 1);
  McsCreateList("main", "ys", 12, 4, 1);
  for (uint32_t i = 0; i < 4; ++i) {
    const DecimalNumber x(static_cast<int32_t>(i + 1)), y(static_cast<int32_t>(2 * (i + 1)));
    McsSetListElement("main", "xs", 12, i, 1, &x);
    McsSetListElement("main", "ys", 12, i, 1, &y);
  }
  StatCalc apart;
  apart.SetXList("main", "xs", false);
  apart.SetYList("main", "ys", false);
  apart.SetFreq(nullptr, nullptr, true, false);
  apart.SetKind(2, false);
  ASSERT_EQ(apart.Run(true), 0);
  ASSERT_EQ(apart.StoreResults(), 0);
  apart.DeleteWorkLists();
  StatCalcParams expected;
  ASSERT_EQ(expected.Load(), 0);
  EXPECT_EQ(w->RunStatistics(range, 2), 0);
  StatCalcParams got;
  ASSERT_EQ(got.Load(), 0);
  EXPECT_EQ(got.kind, 2);
  for (int k = 0; k < 12; ++k) {
    const DecimalNumber a = expected.Value(k), b = got.Value(k);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << k;
  }
  for (const char* name : {"SprdXLST", "SprdYLST", "SprdFREQ"}) EXPECT_FALSE(Exists("system", name)) << name;

  // Four columns for a regression: Invalid Dimension, nothing left behind.
  range.Set(1, 1, 5, 4);
  EXPECT_EQ(w->RunStatistics(range, 3), 9);
  for (const char* name : {"SprdXLST", "SprdYLST", "SprdFREQ"}) EXPECT_FALSE(Exists("system", name)) << name;
  // A break while reading.
  range.Set(1, 1, 4, 1);
  SysSetInterruptSource([]() -> uint16_t { return 1; });
  EXPECT_EQ(w->RunStatistics(range, 1), 1);
  SysSetInterruptSource(nullptr);
  for (const char* name : {"SprdXLST", "SprdYLST", "SprdFREQ"}) EXPECT_FALSE(Exists("system", name)) << name;
}

TEST_F(SprdWindowTest, TheStatisticsApplicationReadsTheSheet) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  StatSheetHost* host = StatSheetHostOf(w);
  ASSERT_EQ(host, w);
  Put(w, 1, 1, "1");
  Put(w, 1, 2, "2");
  Put(w, 2, 1, "3");
  Put(w, 2, 2, "4");
  EXPECT_EQ(host->RangeToMatrixText("A1:B2"), "[[1,2],[3,4]]");
  EXPECT_EQ(host->RangeToMatrixText("hello"), "");
  Put(w, 1, 4, "5");
  Put(w, 3, 4, "6");
  EXPECT_EQ(host->CopyColumnToList("D1:D3", 1, "main"), -1);
  EXPECT_EQ(host->CopyColumnToList("A1:B2", 1, "main"), 0);
  Put(w, 2, 4, "7");
  EXPECT_EQ(host->CopyColumnToList("D1:D3", 3, "main"), 3);
  EXPECT_EQ(ListTexts("main", "cells03"), (std::vector<std::string>{"5", "7", "6"}));
  // Empty cells before the first number and after the last one are no gap.
  EXPECT_EQ(host->CopyColumnToList("D1:D20", 4, "main"), 3);
  Put(w, 1, 5, "8");
  EXPECT_EQ(host->CopyColumnToList("$E$1:E9", 5, "main"), 1);
  EXPECT_EQ(ListTexts("main", "cells05"), (std::vector<std::string>{"8"}));
  EXPECT_EQ(host->LinkFlag(), 1);
  w->Grid()->SetCursor(SprdCellRef(1, 6), true);
  EXPECT_TRUE(host->PasteText("{1,2,3}"));
  EXPECT_EQ(Value(w, 1, 6), "1");
  EXPECT_EQ(Value(w, 3, 6), "3");
}

}  // namespace
}  // namespace TLX_UNITY_ID

namespace { inline namespace TLX_UNITY_ID {

// Each cell of A1:E8 as its edit text and format bits.
std::vector<std::string> Snapshot(SprdWindow* w) {
  std::vector<std::string> out;
  for (int r = 1; r <= 8; ++r)
    for (int c = 1; c <= 5; ++c) {
      const SprdCell* cell = w->Sheet()->CellObjectAt(r, c);
      MbString text;
      if (cell) cell->EditText(&text);
      out.push_back(std::string(text.Text()) + "/" + std::to_string(cell ? cell->FormatBits() : 0));
    }
  return out;
}

TEST_F(SprdWindowTest, UndoRestoresTheCellsBeforeEachChange) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(McsCreateList("main", "four", 12, 4, 1), kMcsOk);
  for (uint32_t i = 0; i < 4; ++i) {
    const DecimalNumber x(static_cast<int32_t>(i + 7));
    McsSetListElement("main", "four", 12, i, 1, &x);
  }
  const auto select = [w](int r1, int c1, int r2, int c2) {
    SprdCellRange r;
    r.Set(r1, c1, r2, c2);
    w->Grid()->SelectRange(r);
    w->Grid()->SetCursor(SprdCellRef(r1, c1), false);
  };
  struct Step {
    const char* name;
    std::function<void()> change;
  };
  const std::vector<Step> steps = {
      {"paste",
       [&] {
         select(1, 1, 2, 1);
         Send(w, Cmd(1027));
         select(1, 3, 1, 3);
         Send(w, Cmd(1028));
       }},
      {"import",
       [&] {
         select(2, 4, 2, 4);
         DialogInput::Set({{201, "main\\four"}, {202, "D2"}});
         Send(w, Cmd(2636));
       }},
      {"sort", [&] { select(1, 1, 4, 1); Send(w, Cmd(2629)); }},
      {"fill",
       [&] {
         select(1, 2, 1, 2);
         DialogInput::Set({{201, "=A1*3"}, {202, "B1:B4"}});
         Send(w, Cmd(2607));
       }},
      {"format", [&] { select(1, 1, 3, 2); Send(w, Cmd(1036)); }},
  };
  for (const Step& step : steps) {
    Put(w, 1, 1, "4");
    Put(w, 2, 1, "1");
    Put(w, 3, 1, "3");
    Put(w, 4, 1, "2");
    const std::vector<std::string> before = Snapshot(w);
    step.change();
    const std::vector<std::string> after = Snapshot(w);
    EXPECT_NE(after, before) << step.name;
    Send(w, Cmd(3846));
    EXPECT_EQ(Snapshot(w), before) << step.name;
    // A second Undo redoes.
    Send(w, Cmd(3846));
    EXPECT_EQ(Snapshot(w), after) << step.name;
  }
}

TEST_F(SprdWindowTest, TheToolLineSendsItsCommandsAndGivesWayToTheKeypad) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  SprdToolLine* line = w->ToolLine();
  ASSERT_NE(line, nullptr);
  Put(w, 2, 2, "5");
  SprdCellRange b2;
  b2.Set(2, 2, 2, 2);
  w->Grid()->SelectRange(b2);
  w->Grid()->SetCursor(SprdCellRef(2, 2), false);
  w->ShowStatus(true);
  const auto press = [&](uint16_t id) {
    UiMessage m;
    m.type = static_cast<uint16_t>(kUiMsgSignalBase + id * 16 + 8);
    m.target = line;
    line->Message(m);
    Settle();
  };
  press(1035);
  EXPECT_TRUE(w->Sheet()->FormatAt(2, 2)->Bold());
  // The decimal button switches the mode the cell has.
  const bool decimal = w->Sheet()->FormatAt(2, 2)->DecimalMode();
  press(2614);
  EXPECT_NE(w->Sheet()->FormatAt(2, 2)->DecimalMode(), decimal);
  press(2614);
  EXPECT_EQ(w->Sheet()->FormatAt(2, 2)->DecimalMode(), decimal);
  // While a reference is typed the keypad stands in the line and the listed buttons are off.
  UiSetFocus(w->EditLine()->Field());
  Settle();
  EXPECT_TRUE(line->KeypadShown());
  {
    // The keys shown fit between the page buttons; stepping on reaches every character once.
    SprdRefKeypad* keypad = line->Keypad();
    const UiObject* prev = keypad->Find(SprdRefKeypad::kPrevId, false);
    const UiObject* next = keypad->Find(SprdRefKeypad::kNextId, false);
    for (int i = 0; i < keypad->KeysShown(); ++i) {
      EXPECT_GT(keypad->KeyAt(i)->realRect.left, prev->realRect.right) << i;
      EXPECT_LT(keypad->KeyAt(i)->realRect.right, next->realRect.left) << i;
    }
    std::string reached;
    for (int step = 0; step < 40 && (step == 0 || keypad->Page() != 0 || keypad->KeyText(0) != std::string(":")); ++step) {
      for (int i = 0; i < keypad->KeysShown(); ++i) reached += keypad->KeyText(i);
      UiMessage press;
      press.type = static_cast<uint16_t>(kUiMsgSignalBase + SprdRefKeypad::kNextId * 16 + 8);
      keypad->Message(press);
    }
    EXPECT_EQ(reached, ":$\"ABCDEFGHIJKLMNOPQRSTUVWXYZ= ");
  }
  EXPECT_FALSE(dynamic_cast<UiControl*>(line->Button(2601))->IsEnabled());
  EXPECT_TRUE(dynamic_cast<UiControl*>(line->Button(1035))->IsEnabled());
  UiSetFocus(w->Grid());
  Settle();
  w->Commit(true, false);
  EXPECT_FALSE(line->KeypadShown());
  EXPECT_TRUE(dynamic_cast<UiControl*>(line->Button(2601))->IsEnabled());
}

}  // namespace
}  // namespace TLX_UNITY_ID

namespace { inline namespace TLX_UNITY_ID {

// The page of the tool line that holds the control shown.
void ShowControl(SprdToolLine* line, uint16_t id) {
  for (int page = 0; page < line->PageCount() && !line->Button(id)->parent; ++page) line->ShowPage(page);
  AppDriver::DrainQueue();
}

TEST_F(SprdWindowTest, TheToolLinesDropDownsChooseTheirEntriesAndFollowTheCell) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  SprdToolLine* line = w->ToolLine();
  ASSERT_NE(line, nullptr);
  IconDropButton* align = line->Choice(2616);
  IconDropButton* graph = line->Choice(2633);
  IconDropButton* search = line->Choice(2621);
  IconDropButton* sort = line->Choice(2628);
  ASSERT_TRUE(align && graph && search && sort);
  EXPECT_EQ(line->Choice(2630), nullptr);
  for (uint16_t id : SprdToolLine::kButtonIds) EXPECT_EQ(line->Button(id)->realRect.Height(), 12) << id;
  const auto ids = [](const IconDropButton* choice) {
    std::vector<int> out;
    for (int i = 0; i <= choice->LastIndex(); ++i) out.push_back(choice->Choices()[i].id);
    return out;
  };
  EXPECT_EQ(ids(align), (std::vector<int>{2617, 2618, 2619, 2620}));
  EXPECT_EQ(ids(graph), (std::vector<int>{1, 2, 3, 5, 7, 8, 6, 9, 10, 11, 4, 14, 13}));
  EXPECT_EQ(ids(search), (std::vector<int>{2621, 2622}));
  EXPECT_EQ(ids(sort), (std::vector<int>{2628, 2629}));
  EXPECT_EQ(graph->Selected(), 3);
  // Opened with the pen on its arrow, an entry tapped in its palette.
  const auto choose = [&](IconDropButton* choice, int index) {
    ShowControl(line, choice->id);
    Tap(choice->Arrow()->realRect);
    ASSERT_NE(choice->Palette(), nullptr) << choice->id;
    // A list of up to four entries opens as one row of just its entries, no empty cell after.
    if (choice->LastIndex() < 4) {
      UiRect last;
      ASSERT_TRUE(choice->Palette()->CellRect(choice->LastIndex(), &last));
      EXPECT_EQ(choice->Palette()->realRect.right, last.right + 1) << choice->id;
    }
    UiRect cell;
    ASSERT_TRUE(choice->Palette()->CellRect(index, &cell));
    Tap(cell);
    EXPECT_EQ(choice->Palette(), nullptr);
    EXPECT_EQ(choice->Selected(), index);
  };
  const auto select = [w](int r1, int c1, int r2, int c2) {
    SprdCellRange r;
    r.Set(r1, c1, r2, c2);
    w->Grid()->SelectRange(r);
    w->Grid()->SetCursor(SprdCellRef(r1, c1), false);
    w->ShowStatus(true);
  };
  for (int r = 1; r <= 4; ++r) {
    Put(w, r, 1, std::to_string(r * 3 % 5).c_str());
    Put(w, r, 2, std::to_string(r).c_str());
  }
  // Alignment: the entry chosen is set on the selection; the face then shows the cell's.
  select(2, 2, 2, 2);
  struct AlignCase {
    int index;
    int align;
  };
  for (const AlignCase c : {AlignCase{3, 2}, {2, 3}, {1, 1}, {0, 0}}) {
    choose(align, c.index);
    EXPECT_EQ(w->Sheet()->FormatAt(2, 2)->Align(), c.align) << c.index;
  }
  choose(align, 2);
  // Typing goes on in the grid.
  EXPECT_EQ(UiGetObjectManager()->GetInputTarget(), w->Grid());
  select(3, 2, 3, 2);
  EXPECT_EQ(align->SelectedId(), 2617);
  select(2, 2, 2, 2);
  EXPECT_EQ(align->SelectedId(), 2619);
  // The face draws the chosen entry's picture inside its frame.
  choose(align, 3);
  Settle();
  {
    const UiRect f = align->Face()->realRect;
    const UiBitmap* picture = UiSheetToolIcon(2620);
    ASSERT_NE(picture, nullptr);
    std::string rows;
    for (int y = 1; y <= 10; ++y) {
      if (y > 1) rows += "/";
      for (int x = 1; x <= 10; ++x)
        rows += (picture->data[y * picture->RowBytes() + x / 8] & (0x80 >> (x % 8))) ? 'X' : '.';
    }
    Script("pixels\t" + std::to_string(f.left + 1) + "," + std::to_string(f.top + 1) + "," + std::to_string(f.left + 10) +
           "," + std::to_string(f.top + 10) + "\t" + rows + "\n");
  }
  // Sort: descending by the selection's first column, then ascending.
  select(1, 1, 4, 2);
  choose(sort, 1);
  EXPECT_EQ(Value(w, 1, 1), "4");
  EXPECT_EQ(Value(w, 4, 1), "1");
  choose(sort, 0);
  EXPECT_EQ(Value(w, 1, 1), "1");
  EXPECT_EQ(Value(w, 4, 1), "4");
  // Search: the face runs the shown command; Search Again chosen continues and stays shown.
  Put(w, 3, 3, "\"apple\"");
  Put(w, 7, 4, "\"apple\"");
  select(1, 1, 1, 1);
  ShowControl(line, 2621);
  DialogInput::Set({{201, "apple"}});
  Tap(search->Face()->realRect);
  ASSERT_TRUE(DialogInput::ok);
  EXPECT_EQ(w->Grid()->CursorCell().row, 3);
  choose(search, 1);
  EXPECT_EQ(w->Grid()->CursorCell().row, 7);
  EXPECT_EQ(search->SelectedId(), 2622);
  // While a reference is typed, the graph and sort drop-downs are off and the search is not.
  UiSetFocus(w->EditLine()->Field());
  Settle();
  EXPECT_FALSE(graph->IsEnabled());
  EXPECT_FALSE(sort->IsEnabled());
  EXPECT_TRUE(search->IsEnabled());
  UiSetFocus(w->Grid());
  Settle();
  w->Commit(true, false);
  EXPECT_TRUE(graph->IsEnabled());
  // Graph type: the ninth icon makes a 100% stacked bar graph of the selection; back in the
  // sheet, the drop-down shows the kind of the sheet's graph.
  select(1, 1, 4, 2);
  choose(graph, 8);
  ASSERT_NE(w->Sheet()->GraphState(), nullptr);
  EXPECT_EQ(w->Sheet()->GraphState()->graphKind, 10);
  EXPECT_EQ(w->StatRange().LastRow(), 4);
  Send(w, Cmd(2255));
  EXPECT_EQ(w->Sheet()->GraphState()->graphKind, 4);
  driver.Frame()->SetActiveWindow(w);
  Settle();
  w->ShowStatus(true);
  ASSERT_NE(w->ToolLine(), nullptr);
  EXPECT_EQ(w->ToolLine()->Choice(2633)->SelectedId(), 4);
}

}  // namespace
}  // namespace TLX_UNITY_ID

namespace { inline namespace TLX_UNITY_ID {

TEST_F(SprdWindowTest, FillSequenceStopsAtTheLastRowAndChecksItsFields) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  DialogInput::Set({{201, "x^2"}, {202, "x"}, {203, "1"}, {204, "2000"}, {205, "1"}, {206, "A995"}});
  Send(w, Cmd(2606));
  ASSERT_TRUE(DialogInput::ok);
  const std::vector<std::string> expected = {"1", "4", "9", "16", "25"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Value(w, 995 + i, 1), expected[static_cast<size_t>(i)]) << i;
  EXPECT_EQ(w->Grid()->CursorCell().row, 995);
  SheetBoxes::shown.clear();
  DialogInput::Set({{201, "x^2"}, {202, "x"}, {203, "1"}, {204, "5"}, {205, "0"}, {206, "C1"}});
  Send(w, Cmd(2606));
  EXPECT_FALSE(DialogInput::ok);
  EXPECT_TRUE(SheetBoxes::Saw("Domain"));
  SheetBoxes::shown.clear();
  DialogInput::Set({{201, "x^2"}, {202, "B2"}, {203, "1"}, {204, "5"}, {205, "1"}, {206, "C1"}});
  Send(w, Cmd(2606));
  EXPECT_FALSE(DialogInput::ok);
  EXPECT_TRUE(SheetBoxes::Saw("Wrong Argument Type"));
  EXPECT_EQ(w->Sheet()->CellObjectAt(1, 3), nullptr);
}

}  // namespace
}  // namespace TLX_UNITY_ID

namespace { inline namespace TLX_UNITY_ID {

int LeaveWithoutChoice() { return 1000; }
int ChooseNew1() {
  UiDeliverBufferStore("main\\new1");
  return 1022;
}

// The Import dialog's browse button: the runner presses it before OK.
int BrowseThenOk(FieldDialog* dialog) {
  auto* d = dynamic_cast<SprdDialog*>(dialog);
  if (!d) return 1003;
  if (auto* field = dynamic_cast<UiStringField*>(d->Field(201))) field->SetText("main\\old");
  UiMessage m;
  m.type = kUiMsgSignalBase + 2637 * 16 + 8;
  m.target = d;
  d->Message(m);
  DialogInput::texts = {{201, dynamic_cast<UiStringField*>(d->Field(201))->TextString()}};
  DialogInput::ok = d->Ok();
  return DialogInput::ok ? 1002 : 1003;
}

TEST_F(SprdWindowTest, TheImportBrowserFillsTheNameOrLeavesIt) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(McsCreateList("main", "new1", 12, 2, 1), kMcsOk);
  SprdSetDialogRunner(BrowseThenOk);
  SprdSetChooser(LeaveWithoutChoice);
  Send(w, Cmd(2636));
  EXPECT_EQ(DialogInput::texts.front().second, "main\\old");
  SprdSetChooser(ChooseNew1);
  Send(w, Cmd(2636));
  EXPECT_EQ(DialogInput::texts.front().second, "main\\new1");
  EXPECT_TRUE(DialogInput::ok);
  SprdSetChooser(nullptr);
}

}  // namespace
}  // namespace TLX_UNITY_ID

namespace { inline namespace TLX_UNITY_ID {

TEST_F(SprdWindowTest, StatisticsRepeatAfterAChangeUntilAnErrorStopsThem) {
  // The statistics application's result window stands in for itself.
  const AppWindowMaker previous = AppRegisterWindowClass(SprdWindow::kResultWindow, StandInMaker<241>);
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  for (int r = 1; r <= 4; ++r) Put(w, r, 1, std::to_string(r).c_str());
  SprdCellRange range;
  range.Set(1, 1, 4, 1);
  w->Grid()->SelectRange(range);
  Send(w, Cmd(1313));
  AppWindow* other = driver.Frame()->OtherPane(w);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(other->type, SprdWindow::kResultWindow);
  StatCalcParams first;
  ASSERT_EQ(first.Load(), 0);
  // A committed cell of the range runs the statistics again.
  w->Grid()->SetCursor(SprdCellRef(4, 1), true);
  SprdEntryField* field = w->EditLine()->Field();
  UiSetFocus(field);
  Settle();
  field->SetText("40");
  Send(w, SprdWindow::kMsgCommitAdvance);
  StatCalcParams second;
  ASSERT_EQ(second.Load(), 0);
  const DecimalNumber a = first.Value(1), b = second.Value(1);
  EXPECT_NE(std::memcmp(&a, &b, sizeof a), 0);
  // Text in the range: the error box, and no repetition until the next command.
  w->Grid()->SetCursor(SprdCellRef(3, 1), true);
  UiSetFocus(field);
  Settle();
  field->SetText("\"word\"");
  SheetBoxes::shown.clear();
  Send(w, SprdWindow::kMsgCommitAdvance);
  EXPECT_TRUE(SheetBoxes::Saw("Incorrect Argument"));
  EXPECT_EQ(w->StatRepeat(), 0);
  SheetBoxes::shown.clear();
  w->Grid()->SetCursor(SprdCellRef(2, 1), true);
  UiSetFocus(field);
  Settle();
  field->SetText("7");
  Send(w, SprdWindow::kMsgCommitAdvance);
  EXPECT_TRUE(SheetBoxes::shown.empty());
  AppRegisterWindowClass(SprdWindow::kResultWindow, previous);
}

}  // namespace
}  // namespace TLX_UNITY_ID

namespace { inline namespace TLX_UNITY_ID {

int NumberFormatChoice(FieldDialog* dialog) {
  auto* d = dynamic_cast<SprdDialog*>(dialog);
  auto* list = d ? dynamic_cast<UiDropDownList*>(d->Field(201)) : nullptr;
  if (!list) return 1003;
  DialogInput::runs = list->ItemCount();
  // Message 3844 moves the dialog to the point it carries.
  UiMessage move;
  move.type = 3844;
  move.SetPoint(UiPoint{10, 50});
  d->Message(move);
  if (d->realRect.left != 10 || d->realRect.top != 50) return 1003;
  list->SelectIndex(DialogInput::choices.front().second);
  return 1002;
}

TEST_F(SprdWindowTest, NumberFormatItemsMapToModesAndDigits) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  SprdSetDialogRunner(NumberFormatChoice);
  struct Case {
    int item, mode, digits;
  };
  for (const Case& c : std::vector<Case>{{2, 0, 2}, {22, 2, 9}, {3, 1, 0}, {0, 3, 1}}) {
    DialogInput::choices = {{201, c.item}};
    int mode = 0, digits = 0;
    ASSERT_TRUE(SprdNumberFormatDialog(&mode, &digits, false)) << c.item;
    EXPECT_EQ(DialogInput::runs, 23);
    EXPECT_EQ(mode, c.mode) << c.item;
    EXPECT_EQ(digits, c.digits) << c.item;
  }
  // From the Edit menu the selection takes the format.
  Put(w, 1, 1, "1.25");
  w->Grid()->SetCursor(SprdCellRef(1, 1), true);
  DialogInput::choices = {{201, 5}};
  Send(w, Cmd(2623));
  EXPECT_EQ(w->Sheet()->FormatAt(1, 1)->NumFormat(), 1);
  EXPECT_EQ(w->Sheet()->FormatAt(1, 1)->Digits(), 2);
}

TEST_F(SprdWindowTest, OpenOfAMissingVariableSaysNotFound) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  UiSetIdlePumpHook(FileSteps::Pump);
  Put(w, 1, 1, "3");
  FileSteps::Set("nosuch", 1002);
  Send(w, Cmd(1040));
  EXPECT_TRUE(SheetBoxes::Saw("Not Found"));
  EXPECT_EQ(Value(w, 1, 1), "3");
  EXPECT_EQ(std::string(w->DialogName().Text()), "");
}

TEST_F(SprdWindowTest, AnEmptyExportTellsTheStatusLine) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  DialogInput::Set({{201, "main\\none"}, {203, "H1:H5"}}, {{202, 0}});
  Send(w, Cmd(2638));
  EXPECT_TRUE(DialogInput::ok);
  EXPECT_FALSE(Exists("main", "none"));
  Script("status\t1\tNo data to export\n");
}

}  // namespace
}  // namespace TLX_UNITY_ID

namespace { inline namespace TLX_UNITY_ID {

// Random texts in every text field of a dialog, then OK.
struct RandomInput {
  static inline uint32_t seed = 1;
  static inline bool ok = false;
  static inline int fields = 0;
  static uint32_t Next() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xFFFFFF;
  }
  static std::string Text() {
    static const char* const kPieces[] = {"A", "B", "Z", "BL", "BM", "$", ":", "1", "9", "99", "999", "1000", "0",
                                          "-", "x", "=", "+", "^", "\\", "main", "list3", "{", "}", "(", ")", " ",
                                          "\"", "1.5", "E", "sum", ","};
    std::string t;
    const int n = static_cast<int>(Next() % 6);
    for (int i = 0; i < n; ++i) t += kPieces[Next() % (sizeof kPieces / sizeof kPieces[0])];
    return t;
  }
  static int Run(FieldDialog* dialog) {
    auto* d = dynamic_cast<SprdDialog*>(dialog);
    if (!d) return 1003;
    fields = 0;
    for (uint16_t id = 201; id <= 206; ++id) {
      if (auto* field = dynamic_cast<UiStringField*>(d->Field(id))) {
        field->SetText(Text().c_str());
        ++fields;
      } else if (auto* list = dynamic_cast<UiDropDownList*>(d->Field(id))) {
        if (list->ItemCount() > 0) list->SelectIndex(static_cast<int>(Next() % static_cast<uint32_t>(list->ItemCount())));
      }
    }
    ok = d->Ok();
    return ok ? 1002 : 1003;
  }
};

TEST_F(SprdWindowTest, RandomTextsInEveryDialogCloseWithinTheSheetOrExplainThemselves) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  Put(w, 1, 1, "1");
  Put(w, 2, 1, "2");
  SprdSetDialogRunner(RandomInput::Run);
  SheetBoxes::answers.assign(2000, 1003);
  const uint16_t commands[] = {2609, 2608, 2624, 2607, 2606, 2635, 2621, 2636, 2638};
  for (int round = 0; round < 120; ++round) {
    for (uint16_t command : commands) {
      SheetBoxes::shown.clear();
      Send(w, Cmd(command));
      const std::string where = std::to_string(round) + "/" + std::to_string(command);
      // A refusal explains itself: through the system's box, or (the width's limits are the
      // toolkit number field's own) in the toolkit's box on the screen.
      if (!RandomInput::ok && SheetBoxes::shown.empty()) {
        std::string failure;
        EXPECT_TRUE(command == 2624 && driver.Run("box", "screen\t0,0,159,239\tERROR\n", &failure)) << where;
      }
      const SprdCellRef at = w->Grid()->CursorCell();
      EXPECT_TRUE(at.row >= 1 && at.row <= 999 && at.column >= 1 && at.column <= 64) << where;
      const SprdCellRange s = w->Grid()->SelectionRange();
      EXPECT_TRUE(s.FirstRow() >= 1 && s.LastRow() <= 999 && s.FirstColumn() >= 1 && s.LastColumn() <= 64) << where;
      for (int c = 1; c <= 64; ++c) EXPECT_LE(w->Sheet()->columnFormats.SizeAt(c), 80) << where;
      ASSERT_EQ(McsCheckMemory(), kMcsOk) << where;
    }
  }
}

}  // namespace
}  // namespace TLX_UNITY_ID

namespace { inline namespace TLX_UNITY_ID {

TEST_F(SprdWindowTest, TheSymbolicBlockGivesTheSecondCalcMenu) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  static const int restriction = 1;
  CasSetSymbolicBlock(&restriction);
  const std::vector<std::string> calc = MenuTexts(Submenu(w->MenuItems(), "Calc"));
  EXPECT_EQ(std::find(calc.begin(), calc.end(), ">Regressions"), calc.end());
  EXPECT_EQ(std::string(w->CalcItemText(Cmd(368))), "dim");
  EXPECT_EQ(w->CalcItemText(Cmd(352)), nullptr);  // no "sequence"
  CasSetSymbolicBlock(nullptr);
  EXPECT_EQ(w->CalcItemText(Cmd(368)), nullptr);
}

TEST_F(SprdWindowTest, TheOldFolderIsTidiedAndASavedDocumentWritesOnce) {
  // An old working document in "SheetSys" moves into "system" when "system" has none.
  {
    SprdSheet sheet(1, 1);
    sheet.SetCellText(1, 1, "8", 2);
    ASSERT_EQ(McsCreateFolder("SheetSys"), kMcsOk);
    McsVarWriter out("SSSave", "SheetSys", 78);
    for (int pass = 0; pass < 2; ++pass) {
      StreamHeader("Spreadsheet", "Sheet", 1, 0).Save(out);
      out.WriteObject(&sheet);
      if (pass == 0) out.StartWritingPass();
    }
    out.Close();
  }
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  EXPECT_NE(McsFindFolder("SheetSys"), kMcsOk);
  EXPECT_EQ(Value(w, 1, 1), "8");
  // The save-state request writes the document once; the window's end writes nothing more.
  Send(w, 44);
  EXPECT_TRUE(Exists("system", "SSSave"));
  const std::vector<uint8_t> saved = Bytes("system", "SSSave");
  w->Sheet()->SetCellText(1, 1, "9", 2);
  driver.Frame()->CloseWindow(w);
  Settle();
  EXPECT_EQ(Bytes("system", "SSSave"), saved);
}

TEST_F(SprdWindowTest, AWindowOverANamedDocumentReadsAndWritesItDirectly) {
  {
    SprdSheet sheet(1, 1);
    sheet.SetCellText(2, 2, "6", 2);
    McsVarWriter out("mysheet", "main", 78);
    for (int pass = 0; pass < 2; ++pass) {
      StreamHeader("Spreadsheet", "Sheet", 1, 0).Save(out);
      out.WriteObject(&sheet);
      if (pass == 0) out.StartWritingPass();
    }
    out.Close();
  }
  auto* w = new SprdWindow(AppUpperPaneRect(), driver.Frame(), "main", "mysheet");
  EXPECT_EQ(Value(w, 2, 2), "6");
  EXPECT_TRUE(Exists("main", "mysheet"));
  EXPECT_FALSE(Exists("system", "SSLoad"));
  StatSheetHost* host = w;
  EXPECT_EQ(host->SheetFolder(), "main");
  EXPECT_EQ(host->SheetName(), "mysheet");
  SprdRange range;
  ASSERT_TRUE(host->ParseRange("b2:$C$4", &range));
  EXPECT_EQ(host->RangeText(range), "B2:C4");
  ASSERT_TRUE(host->NarrowToData(&range));
  EXPECT_EQ(host->RangeText(range), "B2");
  EXPECT_FALSE(host->ParseRange("B2:", &range));
  EXPECT_EQ(host->CellText(999, 64), "BL999");
  w->Sheet()->SetCellText(2, 2, "12", 2);
  delete w;
  auto* again = new SprdWindow(AppUpperPaneRect(), driver.Frame(), "main", "mysheet");
  EXPECT_EQ(Value(again, 2, 2), "12");
  delete again;
}

}  // namespace
}  // namespace TLX_UNITY_ID

namespace { inline namespace TLX_UNITY_ID {

TEST_F(SprdWindowTest, TheCellViewerClosesWithTheSpreadsheet) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  Send(w, Cmd(2630));
  AppWindow* viewer = driver.Frame()->OtherPane(w);
  ASSERT_NE(viewer, nullptr);
  ASSERT_EQ(viewer->type, SprdWindow::kCellViewer);
  driver.Frame()->CloseWindow(w);
  Settle();
  EXPECT_EQ(driver.Frame()->FindWindowByNumber(SprdWindow::kCellViewer), nullptr);
}

}  // namespace
}  // namespace TLX_UNITY_ID

namespace { inline namespace TLX_UNITY_ID {

int CancelEveryDialog(FieldDialog*) {
  ++DialogInput::runs;
  return 1003;
}

TEST_F(SprdWindowTest, EveryCommandOfTheTableReachesItsAction) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  SprdSetDialogRunner(CancelEveryDialog);
  const auto reset = [w] {
    w->Sheet()->Reset();
    w->Sheet()->EnsureOneCell();
    for (int r = 1; r <= 4; ++r) {
      w->Sheet()->SetCellText(r, 1, std::to_string(5 - r).c_str(), 2);
      w->Sheet()->SetCellText(r, 2, std::to_string(r * r).c_str(), 2);
    }
    w->Sheet()->SetCellText(1, 3, "=A1+1", 2);
    w->Grid()->Recalculate();
    SprdCellRange r;
    r.Set(1, 1, 4, 2);
    w->Grid()->SelectRange(r);
    w->Grid()->SetCursor(SprdCellRef(1, 1), false);
  };
  using Check = std::function<bool()>;
  const auto dialog = [] {
    const int before = DialogInput::runs;
    return [before] { return DialogInput::runs == before + 1; };
  };
  struct Case {
    uint16_t command;
    uint16_t data;
    std::function<Check()> arm;  // called before the command; its check after
  };
  std::vector<Case> cases = {
      {1027, 0, [&] { return Check([] { return true; }); }},
      {1026, 0, [&] { return Check([w] { return w->Sheet()->CellObjectAt(1, 1) == nullptr; }); }},
      {1028, 0, [&] {
         Send(w, Cmd(1027));
         SprdCellRange d1;
         d1.Set(1, 4, 1, 4);
         w->Grid()->SelectRange(d1);
         w->Grid()->SetCursor(SprdCellRef(1, 4), false);
         return Check([w] { return Value(w, 1, 4) == "4" && Value(w, 4, 5) == "16"; });
       }},
      {1029, 0, [&] {
         return Check([w] {
           const SprdCell* cell = w->Sheet()->CellObjectAt(2, 2);
           return !cell || cell->Kind() == kSprdCellEmpty;
         });
       }},
      {2601, 0, [&] { return Check([w] { return w->Sheet()->CellObjectAt(1, 1) == nullptr && Value(w, 5, 1) == "4"; }); }},
      {2602, 0, [&] { return Check([w] { return w->Sheet()->CellObjectAt(1, 1) == nullptr && Value(w, 1, 3) == "4"; }); }},
      {2603, 0, [&] { return Check([w] { return w->Sheet()->CellObjectAt(1, 1) == nullptr && w->Sheet()->CellObjectAt(1, 3) == nullptr; }); }},
      {2604, 0, [&] { return Check([w] { return w->Sheet()->CellObjectAt(1, 2) == nullptr && w->Sheet()->CellObjectAt(1, 1) != nullptr; }); }},
      {2625, 0, [&] { return Check([w] { return w->Sheet()->columnFormats.SizeAt(1) != 40 || w->Sheet()->columnFormats.SizeAt(2) != 40; }); }},
      {2628, 0, [&] { return Check([w] { return Value(w, 1, 1) == "1" && Value(w, 4, 1) == "4"; }); }},
      {2629, 0, [&] { return Check([w] { return Value(w, 1, 1) == "4" && Value(w, 4, 1) == "1"; }); }},
      {2632, 0, [&] {
         Send(w, Cmd(2631));
         return Check([w] { return !w->Sheet()->FormatAt(1, 1)->ExprInput(); });
       }},
      {2639, 0, [&] {
         w->Sheet()->SetCellText(1, 1, "7", 2);
         return Check([w] { return Value(w, 1, 3) == "8"; });
       }},
      {1039, 0, [&] {
         SheetBoxes::answers = {1002};
         return Check([w] { return w->Sheet()->CellObjectAt(1, 1) == nullptr; });
       }},
      {1913, 0, [&] { return Check([w] { return !w->ReferenceMode() && !w->PickMode(); }); }},
      {1312, 0, [&] { return Check([w] { return w->StatKind() == 2; }); }},
      {1324, 0, [&] { return Check([w] { return w->StatKind() == 13; }); }},
      {2255, 0, [&] { return Check([w] { return w->Sheet()->GraphState() && w->Sheet()->GraphState()->graphKind == 4; }); }},
      {2267, 0, [&] { return Check([w] { return w->Sheet()->GraphState()->graphKind == 14; }); }},
  };
  for (uint16_t c : {2606, 2607, 2608, 2609, 2623, 2624, 2627, 2635, 2621, 2636, 2638})
    cases.push_back({c, 0, [&] { return dialog(); }});
  for (const Case& c : cases) {
    reset();
    const Check check = c.arm();
    Send(w, Cmd(c.command), c.data);
    EXPECT_TRUE(check()) << c.command;
  }
}

}  // namespace
}  // namespace TLX_UNITY_ID

namespace { inline namespace TLX_UNITY_ID {

TEST_F(SprdWindowTest, NewAndClearAllAskBeforeDroppingUnsavedCells) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  Put(w, 1, 1, "5");
  w->Sheet()->modified = 1;
  for (uint16_t command : {1039, 1031}) {
    SheetBoxes::shown.clear();
    SheetBoxes::answers = {1003};
    Send(w, Cmd(command));
    EXPECT_TRUE(SheetBoxes::Saw("Clear All")) << command;
    EXPECT_EQ(Value(w, 1, 1), "5") << command;
  }
  SheetBoxes::answers = {1002};
  Send(w, Cmd(1031));
  EXPECT_EQ(w->Sheet()->CellObjectAt(1, 1), nullptr);
  EXPECT_EQ(w->Grid()->CursorCell().row, 1);
}

}  // namespace
}  // namespace TLX_UNITY_ID

namespace { inline namespace TLX_UNITY_ID {

constexpr uint16_t Signal8(uint16_t id) { return static_cast<uint16_t>(kUiMsgSignalBase + id * 16 + 8); }

// The first text field among an object's descendants.
UiStringField* FirstField(UiObject* object) {
  for (UiObject* c = object ? object->firstChild : nullptr; c; c = c->next) {
    if (auto* field = dynamic_cast<UiStringField*>(c)) return field;
    if (UiStringField* inner = FirstField(c)) return inner;
  }
  return nullptr;
}

TEST_F(SprdWindowTest, TheWizardBesideTheSheetTypesReferencesOnItsKeypad) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  Put(w, 1, 1, "4");
  Send(w, Cmd(3200));
  auto* wizard = dynamic_cast<StatWizardWindow*>(driver.Frame()->FindWindowByNumber(StatWizardWindow::kNumber));
  ASSERT_NE(wizard, nullptr);
  ASSERT_EQ(driver.Frame()->Active(), wizard);
  ASSERT_TRUE(wizard->SheetMode());
  EXPECT_EQ(SprdBarKeypad(wizard->GetToolBar()), nullptr);
  // The input page: the keypad over the bar's buttons, its keys typed into the page's field.
  Send(wizard, Signal8(StatWizardWindow::kNextId));
  ASSERT_EQ(wizard->State(), 2);
  ToolBar* bar = wizard->GetToolBar();
  SprdRefKeypad* keypad = SprdBarKeypad(bar);
  ASSERT_NE(keypad, nullptr);
  EXPECT_TRUE(keypad->realRect.Equal(bar->clientRect));
  UiStringField* field = FirstField(wizard->CurrentPage());
  ASSERT_NE(field, nullptr);
  UiSetFocus(field);
  Settle();
  ASSERT_EQ(UiGetObjectManager()->GetInputTarget(), field);
  field->SetText("");
  // On the screen the keys stand over the bar's buttons: each key's left border is drawn
  // between the free corners that neighbouring keys leave.
  Settle();
  for (int key = 0; key < keypad->KeysShown(); ++key) {
    const UiRect r = keypad->KeyAt(key)->realRect;
    EXPECT_EQ(UiGetScreen()->GetPixel(r.left, r.top), 0) << key;
    EXPECT_EQ(UiGetScreen()->GetPixel(r.left, r.bottom), 0) << key;
    for (int y = r.top + 1; y < r.bottom; ++y) EXPECT_EQ(UiGetScreen()->GetPixel(r.left, y), 1) << key << " " << y;
  }
  // Tapped with the pen: the keys type into the field, which keeps the focus; the page buttons
  // turn the pages.
  const UiRect next = keypad->Find(SprdRefKeypad::kNextId, false)->realRect;
  const UiRect previous = keypad->Find(SprdRefKeypad::kPrevId, false)->realRect;
  Tap(keypad->KeyAt(3)->realRect);
  Tap(keypad->KeyAt(0)->realRect);
  for (int step = 0; step < 10 && keypad->KeyText(0) != std::string("J"); ++step) Tap(next);
  Tap(keypad->KeyAt(0)->realRect);
  for (int step = 0; step < 10 && keypad->KeyText(1) != std::string("$"); ++step) Tap(previous);
  Tap(keypad->KeyAt(1)->realRect);
  EXPECT_EQ(field->TextString(), "A:J$");
  EXPECT_EQ(UiGetObjectManager()->GetInputTarget(), field);
  EXPECT_EQ(wizard->State(), 2);
  // Back on the type page the bar has its buttons again; the layout comes back with the input
  // page, and goes when the wizard is left for the sheet.
  Send(wizard, Signal8(StatWizardWindow::kBackId));
  EXPECT_EQ(SprdBarKeypad(wizard->GetToolBar()), nullptr);
  Send(wizard, Signal8(StatWizardWindow::kNextId));
  EXPECT_NE(SprdBarKeypad(wizard->GetToolBar()), nullptr);
  StatSheetHost* host = w;
  host->SetCellEntryLayout(false);
  EXPECT_EQ(SprdBarKeypad(wizard->GetToolBar()), nullptr);
  {
    // The bar's buttons are on the screen again as a redraw of the whole screen shows them.
    Settle();
    const UiRect r = wizard->GetToolBar()->realRect;
    const auto pixels = [&r] {
      std::string out;
      for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.left; x <= r.right; ++x) out += UiGetScreen()->GetPixel(x, y) ? 'X' : '.';
      return out;
    };
    const std::string shown = pixels();
    UiGetScreen()->RebuildViewports(UiGetObjectManager());
    UiPostRedraw(UiGetObjectManager());
    Settle();
    EXPECT_EQ(shown, pixels());
  }
  // Asked while the sheet itself is active, the layout leaves the sheet's own line alone.
  driver.Frame()->SetActiveWindow(w);
  UiSetFocus(w->Grid());
  Settle();
  host->SetCellEntryLayout(true);
  ASSERT_NE(w->ToolLine(), nullptr);
  EXPECT_FALSE(w->ToolLine()->KeypadShown());
  // Back in the wizard the input page asks for it again; the sheet closing takes it away.
  driver.Frame()->SetActiveWindow(wizard);
  UiSetFocus(wizard);
  Settle();
  EXPECT_NE(SprdBarKeypad(wizard->GetToolBar()), nullptr);
  driver.Frame()->CloseWindow(w);
  Settle();
  EXPECT_EQ(SprdBarKeypad(wizard->GetToolBar()), nullptr);
}

TEST_F(SprdWindowTest, TheSheetsOwnLineTurnsItsPagesAndItsKeypadTypesWhereTapped) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  SprdToolLine* line = w->ToolLine();
  ASSERT_NE(line, nullptr);
  // The bar's page switch, where every bar has it, turns the line's pages round: onwards
  // while a page follows, back from the last. The line draws no switch of its own beside it:
  // each page holds the line's buttons and nothing else.
  ToolBar* bar = w->GetToolBar();
  ASSERT_NE(bar, nullptr);
  UiIcon* pageSwitch = bar->Switch();
  ASSERT_NE(pageSwitch, nullptr);
  ASSERT_GT(line->PageCount(), 1);
  for (int page = 1; page <= line->PageCount(); ++page) {
    const int shown = line->Page();
    EXPECT_TRUE(pageSwitch->IsEnabled()) << "page " << shown;
    bar->Draw();
    EXPECT_TRUE(DrawsExactly(ToolBarSwitchImage(shown + 1 < line->PageCount() ? 0 : 1), pageSwitch->realRect))
        << "page " << shown;
    int controls = 0;
    for (const UiObject* group = line->firstChild; group; group = group->next)
      for (const UiObject* c = group->firstChild; c; c = c->next) {
        ++controls;
        EXPECT_EQ(line->Button(c->id), c) << "page " << shown << ": id " << c->id << " is no button of the line";
      }
    EXPECT_GT(controls, 0) << "page " << shown;
    Tap(pageSwitch->realRect);
    EXPECT_EQ(line->Page(), page % line->PageCount());
    // Past the last button of the page now shown the line is paper: nothing of the page before
    // stays drawn.
    int end = line->realRect.left;
    for (uint16_t id : SprdToolLine::kButtonIds)
      if (const UiObject* b = line->Button(id); b && b->parent) end = std::max<int>(end, b->realRect.right);
    int marks = 0;
    for (int y = line->realRect.top + 1; y < line->realRect.top + 10; ++y)
      for (int x = end + 2; x < line->realRect.right; ++x) marks += UiGetScreen()->GetPixel(x, y) != 0;
    EXPECT_EQ(marks, 0) << "page " << line->Page() << ": marks right of x " << end;
  }
  SprdEntryField* field = w->EditLine()->Field();
  Tap(field->realRect);
  ASSERT_EQ(UiGetObjectManager()->GetInputTarget(), field);
  ASSERT_TRUE(line->KeypadShown());
  // Over the keypad the switch has no pages to turn.
  EXPECT_FALSE(pageSwitch->IsEnabled());
  Tap(pageSwitch->realRect);
  EXPECT_TRUE(line->KeypadShown());
  SprdRefKeypad* keypad = line->Keypad();
  const UiRect next = keypad->Find(SprdRefKeypad::kNextId, false)->realRect;
  const UiRect previous = keypad->Find(SprdRefKeypad::kPrevId, false)->realRect;
  // Every character is reached with the page buttons and typed by its key.
  std::string typed;
  for (int step = 0; step < 40 && (step == 0 || keypad->Page() != 0 || keypad->KeyText(0) != std::string(":")); ++step) {
    for (int i = 0; i < keypad->KeysShown(); ++i) {
      const std::string key = keypad->KeyText(i);
      if (key.empty()) continue;
      Tap(keypad->KeyAt(i)->realRect);
      typed += key;
    }
    Tap(next);
  }
  EXPECT_EQ(field->TextString(), typed);
  EXPECT_EQ(typed, ":$\"ABCDEFGHIJKLMNOPQRSTUVWXYZ= ");
  // Backwards from the first page to the last.
  Tap(previous);
  EXPECT_EQ(keypad->Page(), 2);
  EXPECT_EQ(UiGetObjectManager()->GetInputTarget(), field);
  EXPECT_TRUE(line->KeypadShown());
  // A whole selected text is replaced by the key's character.
  field->SelectAll();
  keypad->SetPage(0);
  Tap(keypad->KeyAt(3)->realRect);
  EXPECT_EQ(field->TextString(), "A");
}

// Steps run one at a time while a modal dialog waits for input; once they have run out, the
// dialog is asked to end.
struct ModalSteps {
  static inline std::vector<std::function<void()>> steps;
  static inline size_t next = 0;
  static inline int idle = 0;
  static void Pump() {
    if (next < steps.size()) {
      steps[next++]();
    } else if (++idle > 100) {
      UiSystemRequestQuit();
    }
  }
  static void Set(std::vector<std::function<void()>> s) {
    steps = std::move(s);
    next = 0;
    idle = 0;
  }
  static void Post(uint16_t type, UiPoint at = {}, uint16_t command = 0) {
    UiMessage m;
    m.type = type;
    if (type == kUiMsgCommand) {
      m.SetCommand(command);
    } else {
      m.SetPoint(at);
    }
    UiGetMessageQueue()->Push(m);
  }
};

TEST_F(SprdWindowTest, TheKeypadTypesIntoAnOpenDialogsField) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  SprdRefKeypad* keypad = w->ToolLine()->Keypad();
  ASSERT_GT(keypad->KeysShown(), 4);
  ASSERT_EQ(keypad->KeyText(4), std::string("B"));
  const UiPoint b = UiPoint::FromPacked(keypad->KeyAt(4)->realRect.Center());
  SprdSetDialogRunner(nullptr);
  UiSetIdlePumpHook(ModalSteps::Pump);
  UiStringField* field = nullptr;
  std::string typed;
  UiObject* focus = nullptr;
  // Goto Cell: the field emptied, "B" tapped on the keypad, "3" typed on the keys, then OK.
  ModalSteps::Set({[&] {
                     field = FirstField(UiGetObjectManager()->firstChild);
                     if (field) field->SetText("");
                     ModalSteps::Post(kUiMsgPenDown, b);
                     ModalSteps::Post(kUiMsgPenUp, b);
                   },
                   [&] {
                     typed = field ? field->TextString() : "<no field>";
                     focus = UiGetObjectManager()->GetInputTarget();
                     ModalSteps::Post(kUiMsgCommand, {}, '3');
                   },
                   [] {
                     UiObject* ok = UiGetObjectManager()->firstChild->Find(1002, true);
                     if (!ok) return;
                     const UiPoint at = UiPoint::FromPacked(ok->realRect.Center());
                     ModalSteps::Post(kUiMsgPenDown, at);
                     ModalSteps::Post(kUiMsgPenUp, at);
                   }});
  Send(w, Cmd(2609));
  UiSetIdlePumpHook(nullptr);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(typed, "B");
  EXPECT_EQ(focus, field);
  EXPECT_EQ(w->Grid()->CursorCell().row, 3);
  EXPECT_EQ(w->Grid()->CursorCell().column, 2);
  EXPECT_FALSE(w->ToolLine()->KeypadShown());
}

// The frame's close queued behind a command that opens a dialog (a random user's taps left
// both waiting) reaches the frame through the dialog's loop: the sheet stays until its dialog
// ends (it was closed under the dialog, which then wrote to its freed tool line), and the
// next close closes it.
TEST_F(SprdWindowTest, AFrameCloseReachingAnOpenDialogWaitsForIt) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  SprdSetDialogRunner(nullptr);
  UiSetIdlePumpHook(ModalSteps::Pump);
  bool stayed = false;
  ModalSteps::Set({[&] {
    stayed = Window() == w;
    UiObject* cancel = UiGetObjectManager()->firstChild->Find(1003, true);
    if (!cancel) return;
    const UiPoint at = UiPoint::FromPacked(cancel->realRect.Center());
    ModalSteps::Post(kUiMsgPenDown, at);
    ModalSteps::Post(kUiMsgPenUp, at);
  }});
  auto post = [](UiObject* target, uint16_t type) {
    UiMessage m;
    m.type = type;
    m.target = target;
    UiGetMessageQueue()->Push(m);
  };
  constexpr uint16_t kFrameClose = 3845;
  post(w, Cmd(2621));  // Search
  post(driver.Frame(), kFrameClose);
  Settle();
  UiSetIdlePumpHook(nullptr);
  EXPECT_TRUE(stayed);
  ASSERT_EQ(Window(), w);
  post(driver.Frame(), kFrameClose);
  Settle();
  EXPECT_EQ(Window(), nullptr);
}

TEST_F(SprdWindowTest, TheCalculationViewSetsTheLinkAndAsksForTheScatterControl) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  StatSheetHost* host = w;
  for (int r = 1; r <= 4; ++r) Put(w, r, 1, std::to_string(2 * r).c_str());
  SprdCellRange a;
  a.Set(1, 1, 4, 1);
  w->Grid()->SelectRange(a);
  Send(w, Cmd(1313));
  ASSERT_EQ(w->StatKind(), 1);
  host->SetLinkFlag(0);
  EXPECT_EQ(host->LinkFlag(), 0);
  EXPECT_EQ(StatSprdGetLink(), 0);
  host->SetLinkFlag(1);
  EXPECT_EQ(StatSprdGetLink(), 1);
  // The control 2640's signal: a scatter graph of the selection beside the sheet, then the
  // statistics window for the loaded calculation beside the graph (in the sheet's pane; the
  // sheet is written to its document as it goes).
  driver.Frame()->SetActiveWindow(w);
  Settle();
  SheetBoxes::shown.clear();
  host->PostToolSignal();
  Settle();
  EXPECT_TRUE(SheetBoxes::shown.empty()) << SheetBoxes::shown.front();
  AppWindow* graph = driver.Frame()->FindWindowByNumber(SprdWindow::kGraphWindow);
  ASSERT_NE(graph, nullptr);
  AppWindow* results = driver.Frame()->FindWindowByNumber(SprdWindow::kResultWindow);
  ASSERT_NE(results, nullptr);
  EXPECT_EQ(driver.Frame()->OtherPane(graph), results);
  EXPECT_EQ(Window(), nullptr);
  SprdWindow* again = Open();
  ASSERT_NE(again, nullptr);
  ASSERT_NE(again->Sheet()->GraphState(), nullptr);
  EXPECT_EQ(again->Sheet()->GraphState()->graphKind, 4);
}

TEST_F(SprdWindowTest, TheWizardsSheetIconOpensTheSheetAgainThroughTheHook) {
  ASSERT_NE(StatSheetOpener(), nullptr);
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  Put(w, 2, 2, "7");
  w->Sheet()->changedSinceShow = 1;
  Send(w, Cmd(3200));
  auto* wizard = dynamic_cast<StatWizardWindow*>(driver.Frame()->FindWindowByNumber(StatWizardWindow::kNumber));
  ASSERT_NE(wizard, nullptr);
  Send(wizard, Signal8(StatWizardWindow::kNextId));
  ASSERT_TRUE(wizard->HasToolIcon(StatWizardWindow::kSheetIconId));
  // The sheet closed meanwhile: the icon opens the working document beside the wizard again.
  driver.Frame()->CloseWindow(w);
  Settle();
  ASSERT_EQ(driver.Frame()->FindWindowByNumber(SprdWindow::kNumber), nullptr);
  EXPECT_TRUE(Exists("system", "SSSave"));
  Send(wizard, Signal8(StatWizardWindow::kSheetIconId));
  SprdWindow* again = Window();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(driver.Frame()->OtherPane(wizard), again);
  EXPECT_EQ(Value(again, 2, 2), "7");
  EXPECT_EQ(again->DocumentName().Text(), std::string("SSSave"));
  // As the application's own window it holds the working document until it is left.
  EXPECT_FALSE(Exists("system", "SSSave"));
}

TEST_F(SprdWindowTest, TheSheetOpenerOpensAWindowOverANamedDocument) {
  {
    SprdSheet sheet(1, 1);
    sheet.SetCellText(3, 1, "9", 2);
    McsVarWriter out("tab", "main", SprdWindow::kDocumentType);
    for (int pass = 0; pass < 2; ++pass) {
      StreamHeader("Spreadsheet", "Sheet", 1, 0).Save(out);
      out.WriteObject(&sheet);
      if (pass == 0) out.StartWritingPass();
    }
    out.Close();
  }
  AppWindow* opened = StatSheetOpener()("main", "tab", AppUpperPaneRect());
  auto* w = dynamic_cast<SprdWindow*>(opened);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Value(w, 3, 1), "9");
  EXPECT_EQ(std::string(w->DocumentFolder().Text()) + "\\" + w->DocumentName().Text(), "main\\tab");
  EXPECT_TRUE(Exists("main", "tab"));
  EXPECT_EQ(StatSheetHostOf(w), w);
  delete w;
}

}  // namespace
}  // namespace TLX_UNITY_ID

namespace { inline namespace TLX_UNITY_ID {

// Each dialog of the sheet is laid out with no label over a control and nothing past its edge,
// and, cancelled or accepted with the pen, leaves the screen as a whole redraw of the frame
// draws it (the driver's screen rules after every step): nothing of the dialog, nor of the
// reference keypad it showed in the tool line, stays in the edit line or the tool line.
TEST_F(SprdWindowTest, EveryDialogIsLaidOutAndLeavesTheScreenAsAWholeRedrawDrawsIt) {
  SprdWindow* w = Open();
  ASSERT_NE(w, nullptr);
  SprdSetDialogRunner(nullptr);
  ASSERT_TRUE(Script("type\t3\nkey\tEXE\ntype\t1\nkey\tEXE\nkey\tUP\nkey\tUP\n"));
  struct Case {
    const char* name;
    int command;
    int button;
  };
  const Case cases[] = {{"Search", 2621, 1003},       {"Sort", 2635, 1003},        {"Sort", 2635, 1002},
                        {"Fill Range", 2607, 1003},   {"Fill Range", 2607, 1002},  {"Goto Cell", 2609, 1003},
                        {"Goto Cell", 2609, 1002},    {"Column Width", 2624, 1003}, {"Column Width", 2624, 1002},
                        {"Select Range", 2608, 1003}, {"Select Range", 2608, 1002}, {"Fill Sequence", 2606, 1003},
                        {"Options", 2627, 1003},      {"Number Format", 2623, 1003}, {"Import", 2636, 1003},
                        {"Export", 2638, 1003}};
  for (const Case& c : cases)
    EXPECT_TRUE(Script("menu\t" + std::to_string(c.command) + "\nlayout\ntap\t0\t" + std::to_string(c.button) + "\n"))
        << c.name << " closed by " << c.button;
}

}}  // namespace
