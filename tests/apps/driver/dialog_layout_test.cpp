// The dialogs as their user opens them: no label meets a field or another label, no label's
// text runs past it, no control past its dialog (the driver's "layout" check), for the
// dialogs of the applications' menus and for every argument dialog of Main's Interactive menu.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "apps/driver/driver_test.h"
#include "apps/main/command_dialog.h"
#include "apps/main/interactive_menu.h"
#include "apps/main/status_panel.h"
#include "ui/app_frame.h"
#include "ui/app_window.h"
#include "ui/ui_screen.h"
#include "ui/ui_status_line.h"

namespace { inline namespace TLX_UNITY_ID {

class DialogLayoutTest : public AppDriverTest {};

struct DialogCase {
  const char* name;
  const char* script;  // opens the dialog, checks "layout", closes it
};

const DialogCase kDialogs[] = {
    {"probability set-up, 1 die", "open\t231\nlayout\npress\t0\t1003\n"},
    {"probability set-up, each mode",
     "open\t231\ntap\t0\t801\nlayout\ntap\t0\t802\nlayout\ntap\t0\t803\nlayout\ntap\t0\t800\nlayout\n"
     "press\t0\t1003\n"},
    {"graph view window", "open\t204\ncmd\t1905\nlayout\ntap\t0\t1003\n"},
    {"table range", "open\t203\nopen\t3005\nlayout\ntap\t0\t1003\n"},
    {"sequence range", "open\t203\nopen\t3006\nlayout\ntap\t0\t1003\n"},
};

TEST_F(DialogLayoutTest, ApplicationDialogsKeepLabelsOffTheirFields) {
  for (const DialogCase& c : kDialogs) {
    SCOPED_TRACE(c.name);
    Script(c.script);
    driver.Stop();
    std::string failure;
    ASSERT_TRUE(driver.Start(&failure)) << failure;
  }
}

struct Command {
  uint16_t number;
  const char* name;
};

void Commands(const InteractiveMenuEntry* e, std::vector<Command>* out, int depth) {
  if (!e || depth > 8) return;
  for (; e->flags || (e->name && *e->name) || e->submenu; ++e) {
    if (e->submenu) Commands(e->submenu, out, depth + 1);
    if ((e->flags & InteractiveMenuEntry::kItem) && e->command) out->push_back({e->command, e->name});
  }
}

// Whether the command asks for its arguments in a dialog.
bool HasDialog(const Command& c) {
  if (InteractiveExpressionLabel(c.number) >= 0) return true;
  std::unique_ptr<CommandDialog> dialog(InteractiveMakeDialog(c.number, c.name, ""));
  return dialog != nullptr;
}

TEST_F(DialogLayoutTest, EveryInteractiveArgumentDialogKeepsLabelsOffItsFields) {
  std::vector<Command> commands;
  Commands(InteractiveMenuFullTree(), &commands, 0);
  int dialogs = 0;
  for (const Command& c : commands) {
    if (!HasDialog(c)) continue;
    ++dialogs;
    SCOPED_TRACE("command " + std::to_string(c.number) + " " + c.name);
    Script("open\t203\ncmd\t" + std::to_string(c.number) + "\nlayout\ntap\t0\t1003\n");
    driver.Stop();
    std::string failure;
    ASSERT_TRUE(driver.Start(&failure)) << failure;
  }
  EXPECT_GT(dialogs, 40);
}

// Main's status bar as its user taps through every mode: each field holds its whole text
// inside the line ("Rad" is not cut to "Rac").
TEST_F(DialogLayoutTest, MainStatusFieldsHoldTheirTextsInEveryMode) {
  Script("open\t203\n");
  AppWindow* main = driver.Frame()->FindWindowByNumber(203);
  ASSERT_NE(main, nullptr);
  auto* line = dynamic_cast<UiStatusLine*>(main->StatusLine());
  ASSERT_NE(line, nullptr);
  UiScreen* s = UiGetScreen();
  auto check = [&](const std::string& when) {
    for (UiObject* c = line->firstChild; c; c = c->next) {
      auto* field = dynamic_cast<StatusField*>(c);
      if (!field || !field->Text() || !*field->Text()) continue;
      const int need = s->TextWidth(field->Text(), field->GetFont(), -1);
      EXPECT_LE(need + 2, field->realRect.Width()) << when << ": field " << field->id << " \"" << field->Text() << "\"";
      EXPECT_LE(field->realRect.right, line->realRect.right) << when << ": field " << field->id;
      EXPECT_TRUE(field->clientRect.ContainsRect(field->TextRect())) << when << ": field " << field->id;
    }
  };
  check("opened");
  // Each field tapped round its values: angle (3), complex results (2), display (2).
  for (uint16_t id : {5, 5, 5, 4, 4, 3, 3}) {
    StatusField* field = static_cast<LabeledFieldPanel*>(line)->Field(id);
    ASSERT_NE(field, nullptr);
    const UiRect r = field->TextRect();
    Script("pen\t" + std::to_string((r.left + r.right) / 2) + "," + std::to_string((r.top + r.bottom) / 2) + "\n");
    check("after a tap on field " + std::to_string(id) + " (now \"" + std::string(field->Text()) + "\")");
  }
}

}}  // namespace
