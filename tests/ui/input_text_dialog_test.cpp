// The store's text-input box through the toolkit: typed, confirmed with "OK"
// or EXE, refused while empty, cancelled; run by a pump that acts as a person.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>

#include "screen_test_util.h"
#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/sys_input_text_dialog.h"
#include "ui/ui_string_field.h"
#include "ui/ui_system.h"

namespace { inline namespace TLX_UNITY_ID {

struct Step {
  enum Kind { kKey, kTap, kLook } kind;
  uint16_t value = 0;
};
std::deque<Step> g_steps;
int g_idle = 0;
UiRect g_dialog, g_field, g_ok, g_cancel, g_prompt;
std::string g_shown, g_promptMiddle;

SysInputTextDialog* Front() {
  for (UiObject* o = UiGetObjectManager()->firstChild; o; o = o->next)
    if (o->type == 151) return static_cast<SysInputTextDialog*>(o);
  return nullptr;
}

void Pump() {
  SysInputTextDialog* d = Front();
  if (g_steps.empty() || ++g_idle > 100 || !d) {
    UiSystemRequestQuit();
    return;
  }
  const Step step = g_steps.front();
  g_steps.pop_front();
  UiMessage m;
  switch (step.kind) {
    case Step::kKey:
      m.type = kUiMsgCommand;
      m.SetCommand(step.value);
      UiGetMessageQueue()->Push(m);
      return;
    case Step::kTap: {
      UiObject* b = d->Find(step.value, false);
      if (!b) return;
      m.SetPoint(UiPoint::FromPacked(b->realRect.Center()));
      m.type = kUiMsgPenDown;
      UiGetMessageQueue()->Push(m);
      m.type = kUiMsgPenUp;
      UiGetMessageQueue()->Push(m);
      return;
    }
    case Step::kLook:
      g_dialog = d->realRect;
      g_field = d->Field()->realRect;
      g_ok = d->Find(1002, false)->realRect;
      g_cancel = d->Find(1003, false)->realRect;
      for (UiObject* c = d->firstChild; c; c = c->next) {
        if (c->type != 11 || c->id != 0) continue;
        g_prompt = c->realRect;
        const int middle = (c->clientRect.top + c->clientRect.bottom) / 2;
        g_promptMiddle.clear();
        for (int x = c->clientRect.left; x <= c->clientRect.right; ++x)
          g_promptMiddle += UiGetScreen()->GetPixel(x, middle) ? 'X' : '.';
      }
      g_shown = d->Field()->TextString();
      return;
  }
}

void NoPause() {}

class InputTextDialogTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    g_steps.clear();
    g_idle = 0;
    UiSetIdlePumpHook(Pump);
    UiSetPressPauseHook(NoPause);
  }
  void TearDown() override {
    UiSetPressPauseHook(nullptr);
    WindowSystemFixture::TearDown();
  }
};

}}  // namespace

TEST_F(InputTextDialogTest, TypedTextComesBackOnOk) {
  char buffer[16] = "old";
  g_steps = {{Step::kLook}, {Step::kKey, 'a'}, {Step::kKey, 'b'}, {Step::kTap, 1002}};
  EXPECT_EQ(SysInputText("Name:", buffer, 8, 0), kSysBoxOk);
  EXPECT_STREQ(buffer, "ab");
  EXPECT_EQ(g_shown, "old");
  EXPECT_EQ(Front(), nullptr);
  // The layout: prompt, the field beside it, the two buttons at the bottom.
  EXPECT_EQ(g_prompt.left, g_dialog.left + 5);
  // The prompt is plain text, not struck through as a disabled one.
  EXPECT_NE(g_promptMiddle.find('.'), std::string::npos);
  EXPECT_NE(g_promptMiddle.find('X'), std::string::npos);
  EXPECT_EQ(g_promptMiddle.find("XXXXXXXXXXXX"), std::string::npos) << g_promptMiddle;
  EXPECT_EQ(g_prompt.top, g_dialog.top + 14);
  EXPECT_EQ(g_field, UiRect::Of(g_prompt.right + 2, g_dialog.top + 11, g_dialog.right - 5, g_dialog.top + 24));
  EXPECT_EQ(g_ok, UiRect::Of(g_dialog.left + 30, g_dialog.bottom - 15, g_dialog.left + 69, g_dialog.bottom - 3));
  EXPECT_EQ(g_cancel, UiRect::Of(g_dialog.left + 76, g_dialog.bottom - 15, g_dialog.left + 115, g_dialog.bottom - 3));
}

TEST_F(InputTextDialogTest, ExeConfirmsAndTheLimitHolds) {
  char buffer[16] = "";
  g_steps = {{Step::kKey, 'x'}, {Step::kKey, 'y'}, {Step::kKey, 'z'}, {Step::kKey, 13}};
  EXPECT_EQ(SysInputText("Name:", buffer, 2, 0), kSysBoxOk);
  EXPECT_STREQ(buffer, "xy");
}

TEST_F(InputTextDialogTest, AnEmptyFieldNeverConfirms) {
  char buffer[16] = "";
  g_steps = {{Step::kTap, 1002}, {Step::kKey, 13}, {Step::kTap, 1003}};
  EXPECT_EQ(SysInputText("Name:", buffer, 8, 0), kSysBoxCancel);
  EXPECT_STREQ(buffer, "");
  EXPECT_TRUE(g_steps.empty());  // "OK" and EXE left the dialog open
  // A run the system's quitting ends answers "closed".
  std::strcpy(buffer, "keep");
  g_steps.clear();
  EXPECT_EQ(SysInputText("Name:", buffer, 8, 0), kSysBoxClosed);
  EXPECT_STREQ(buffer, "keep");
}

TEST_F(InputTextDialogTest, TheNameEntryShowsItsTitleAndCountsCharacters) {
  char buffer[32] = "";
  // Three two-byte characters in a field of 2 characters: the third is refused.
  g_steps = {{Step::kLook}, {Step::kKey, 0xEC41}, {Step::kKey, 0xEC42}, {Step::kKey, 0xEC43}, {Step::kTap, 1002}};
  EXPECT_EQ(SysNameDialog("Rename", "Name:", buffer, 2, 0, sizeof buffer), kSysBoxOk);
  EXPECT_STREQ(buffer, "\xEC\x41\xEC\x42");
  // The prompt and the field stand below the title bar.
  EXPECT_GT(g_prompt.top, g_dialog.top + 14);
  EXPECT_EQ(g_field.top, g_prompt.top - 3);
}
