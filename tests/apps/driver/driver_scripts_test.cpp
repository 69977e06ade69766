// Runs every script of tests/apps/scripts through the applications' test driver, on
// stand-in windows for Main and for the numbers whose classes have not landed, and checks
// the driver's own reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "apps/driver/app_driver.h"
#include "apps/driver/driver_test.h"
#include "apps/graph/app_status_bar.h"
#include "apps/graph/graph_globals.h"
#include "apps/graph/graph_window.h"
#include "apps/graph/stat_graph_plot.h"
#include "apps/main/status_panel.h"
#include "apps/main/window_classes.h"
#include "apps/stand_in_windows.h"
#include "storage/mcs_folder.h"
#include "ui/field_panel.h"
#include "ui/object_manager.h"
#include "ui/value_fields.h"

namespace { inline namespace TLX_UNITY_ID {

constexpr int kNumberDialogCommand = 60;

// A number dialog the stand-ins open on command 60: one number field ("N", id 1); OK
// stores its value as "n" in "main", Cancel or ESC closes it.
class NumberDialog : public FieldDialog {
 public:
  NumberDialog() : FieldDialog(UiRect::Of(10, 60, 149, 150), "Number", 0) {
    field_ = new NumberField(60, "", 0);
    Panel()->AddRow("N", field_, 0);
    Panel()->LayoutWithButtons();
  }
  NumberField* Field() const { return field_; }
  int16_t Message(UiMessage& m) override {
    const bool ok = m.type == 128 + 1002 * 16 + 8;
    const bool cancel = m.type == 128 + 1003 * 16 + 8 || (m.type == kUiMsgCommand && m.data == 27);
    if (ok) {
      char folder[9] = "main", name[9] = "n";
      McsStoreNumber(folder, name, &field_->Value());
    }
    if (ok || cancel) {
      Destroy(this);
      return 0;
    }
    return FieldDialog::Message(m);
  }

 private:
  NumberField* field_;
};

bool OpenNumberDialog(StandInWindow*, UiMessage& m) {
  if (m.type != kNumberDialogCommand * 16 + 136) return false;
  auto* dialog = new NumberDialog;
  UiGetObjectManager()->AddTopLevel(dialog, true);
  UiSetFocus(dialog->Field());
  return true;
}

// The statistics calculation of kind K (1 to 14) as the graph window's statistics mode opens
// it: command 70 + K to a stand-in runs the Set Calculation dialog modally.
constexpr int kStatCalcCommand = 70;

bool OpenStandInDialogs(StandInWindow* w, UiMessage& m) {
  if (OpenNumberDialog(w, m)) return true;
  for (int kind = 1; kind <= 14; ++kind) {
    if (m.type != (kStatCalcCommand + kind) * 16 + 136) continue;
    StatCalcDialog(kind);
    return true;
  }
  return false;
}

UiObject* Bars(int number) {
  switch (number) {
    case 203: return new MainStatusBar;
    case 216: return new SeqStatusBar;
    case 204: case 205: case 207: case 208: case 209: case 210: case 211: case 218: case 239:
      return new AppStatusBar(0);
    default: return nullptr;
  }
}

// Stand-ins for every number the opening routines build whose class nobody registered.
void RegisterMissingStandIns() {
  AppWindowMaker kept[256] = {};
  for (int n = 201; n <= 242; ++n) kept[n] = AppWindowClassMaker(n);
  RegisterStandIns();
  for (int n = 201; n <= 242; ++n)
    if (kept[n]) AppRegisterWindowClass(n, kept[n]);
  // These scripts watch the opening routines through the stand-ins' labels and handlers,
  // Main's among them; the real history window has tests of its own.
  AppRegisterWindowClass(203, StandInMaker<203>);
  // The graph window's modes whose classes have not landed.
  for (int32_t mode = 3000; mode <= 3002; ++mode)
    if (!GraphAppState().modeMakers[mode - 3000]) GraphSetModeWindowMaker(mode, StandInMaker<204>);
  StandInLog::Clear();
  StandInLog::statusLine = Bars;
  StandInLog::handler = OpenStandInDialogs;
  StandInLog::drawLabels = true;
  StandInLog::refreshOtherBar = [](UiObject* line) {
    if (auto* bar = dynamic_cast<AppStatusBar*>(line)) bar->Refresh();
  };
}

// The scripts of the folder "user" run on the real windows only, as a user meets them; the
// others on the stand-ins where a class is missing.
constexpr const char* kUserFolder = "user";

std::vector<std::string> Scripts(bool user) {
  std::vector<std::string> out;
  // Each application keeps its scripts in a folder of its own.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(TLX_APP_SCRIPTS)) {
    if (entry.path().extension() != ".tsv") continue;
    const std::string name = std::filesystem::relative(entry.path(), TLX_APP_SCRIPTS).string();
    if ((name.rfind(std::string(kUserFolder) + "/", 0) == 0) == user) out.push_back(name);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string ScriptTestName(const ::testing::TestParamInfo<std::string>& info) {
  std::string name = info.param.substr(0, info.param.find('.'));
  std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
  return name;
}

class DriverScriptTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    std::string failure;
    ASSERT_TRUE(driver.Start(&failure)) << failure;
    RegisterMissingStandIns();
  }
  void TearDown() override {
    driver.Stop();
    GraphAppResetState();
    StandInLog::Clear();
    StandInLog::statusLine = nullptr;
  }
  AppDriver driver;
};

TEST_P(DriverScriptTest, Runs) {
  std::string failure;
  EXPECT_TRUE(driver.RunFile(std::string(TLX_APP_SCRIPTS) + "/" + GetParam(), &failure)) << failure;
}

INSTANTIATE_TEST_SUITE_P(Scripts, DriverScriptTest, ::testing::ValuesIn(Scripts(false)), ScriptTestName);

// A user's tasks: every window the one the handheld software builds, every choice made with
// the pen on what is drawn and with keys.
// The pictures stay in the build folder the tests run in, for a person to look at.
class UserScriptTest : public AppDriverTestOn<::testing::TestWithParam<std::string>> {
 protected:
  void TearDown() override {
    AppDriverTestOn::TearDown();
    GraphAppResetState();
  }
};

TEST_P(UserScriptTest, Runs) {
  std::string failure;
  EXPECT_TRUE(driver.RunFile(std::string(TLX_APP_SCRIPTS) + "/" + GetParam(), &failure)) << failure;
}

INSTANTIATE_TEST_SUITE_P(Scripts, UserScriptTest, ::testing::ValuesIn(Scripts(true)), ScriptTestName);

class DriverTest : public DriverScriptTest {};

TEST_F(DriverTest, AFailingRowReportsItsStepWhatWasExpectedAndFoundAndWritesThePicture) {
  const std::string folder = ::testing::TempDir();
  driver.SetPictureFolder(folder);
  std::string failure;
  EXPECT_FALSE(driver.Run("sample.tsv", "# two steps\nopen\t203\n\nstatus\t5\tGra\nopen\t204\n", &failure));
  EXPECT_NE(failure.find("sample.tsv:4"), std::string::npos) << failure;
  EXPECT_NE(failure.find("status\t5\tGra"), std::string::npos) << failure;
  EXPECT_NE(failure.find("expected \"Gra\""), std::string::npos) << failure;
  EXPECT_NE(failure.find("found \"Rad\""), std::string::npos) << failure;
  ASSERT_EQ(driver.Pictures().size(), 1u);
  EXPECT_EQ(driver.Pictures()[0], folder + "/sample.line4.png");
  std::ifstream png(driver.Pictures()[0], std::ios::binary);
  char magic[4] = {};
  png.read(magic, 4);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
  EXPECT_EQ(StandInLog::made.size(), 1u) << "nothing ran after the failing row";
}

TEST_F(DriverTest, UnknownStepsAndBadArgumentsFail) {
  std::string failure;
  EXPECT_FALSE(driver.Run("x", "jump\t3\n", &failure));
  EXPECT_NE(failure.find("expected a step"), std::string::npos) << failure;
  EXPECT_FALSE(driver.Run("x", "open\tgraph\n", &failure));
  EXPECT_FALSE(driver.Run("x", "pen\t1\n", &failure));
  EXPECT_FALSE(driver.Run("x", "cmd\t60\n", &failure)) << "no window is active";
  EXPECT_FALSE(driver.Run("x", "var\tnoslash\tabsent\n", &failure));
  EXPECT_TRUE(driver.Run("x", "var\tmain\\nothing\tabsent\n", &failure)) << failure;
}

TEST_F(DriverTest, PicturesAreWrittenOnRequestAndTotalsTakeNumbersOnly) {
  const std::string folder = ::testing::TempDir();
  driver.SetPictureFolder(folder);
  std::string failure;
  EXPECT_TRUE(driver.Run("x", "open\t203\npicture\tlast\n", &failure)) << failure;
  ASSERT_FALSE(driver.Pictures().empty());
  EXPECT_EQ(driver.Pictures().back(), folder + "/last.png");
  std::ifstream png(driver.Pictures().back(), std::ios::binary);
  char magic[4] = {};
  png.read(magic, 4);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
  // A picture's name stays in the pictures' folder.
  EXPECT_FALSE(driver.Run("x", "picture\t../up\n", &failure));
  // The stand-in's label is a word, not a number; after a step that draws nothing there is
  // nothing to add up.
  EXPECT_FALSE(driver.Run("x", "open\t204\nopen\t203\ntotal\t0,0,159,239\t0\n", &failure));
  EXPECT_NE(failure.find("numbers only"), std::string::npos) << failure;
  EXPECT_FALSE(driver.Run("x", "setup\t51\t0\ntotal\t0,0,159,239\t0\n", &failure));
  EXPECT_NE(failure.find("no text"), std::string::npos) << failure;
  EXPECT_FALSE(driver.Run("x", "total\t0,0,159\t0\n", &failure));
}

// A row failing inside a modal dialog: the failure's picture is the screen as the user saw it
// then, the dialog on it, not the screen after the failure has ended the dialog's run.
TEST_F(DriverTest, AFailureInsideAModalDialogIsPicturedWithTheDialog) {
  const std::string folder = ::testing::TempDir();
  driver.SetPictureFolder(folder);
  std::string failure;
  EXPECT_FALSE(driver.Run("modal.tsv", "open\t206\nmenu\tDraw>Function>f(x)\npicture\tmodal_seen\nscreen\t0,0,20,8\tnone\n",
                          &failure));
  ASSERT_EQ(driver.Pictures().size(), 2u) << failure;
  EXPECT_EQ(driver.Pictures()[1], folder + "/modal.line4.png");
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_TRUE(bytes(driver.Pictures()[1]) == bytes(driver.Pictures()[0]))
      << "the failure's picture is not the screen the user saw with the dialog open";
}

// The steps that choose as a user does report what they looked for and what is drawn instead.
TEST(AppDriverUserSteps, ReportWhatIsDrawnWhenTheChoiceIsNotThere) {
  AppDriver driver;
  std::string failure;
  ASSERT_TRUE(driver.Start(&failure)) << failure;
  struct Case {
    const char* script;
    const char* report;
  };
  const Case cases[] = {
      {"open\t203\nmenu\tNoSuch>Entry\n", "expected \"NoSuch\" in the menu bar, found \"x\", \"Edit\""},
      {"open\t203\nmenu\tInteractive>NoSuch\n", "in the menu \"Interactive\""},
      {"open\t203\nmenu\tInteractive>Define>More\n", "opening a menu"},
      {"open\t203\ntool\t99\n", "expected tool button 99"},
      {"open\t203\ntool\tone\n", "expected N or N>M"},
      {"open\t203\nwinbutton\tNo Such Window\n", "expected a window number or name"},
      {"open\t203\nwinbutton\t203\n", "in the window button's palette"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(driver.Run("x", c.script, &failure)) << c.script;
    EXPECT_NE(failure.find(c.report), std::string::npos) << c.script << failure;
  }
  driver.Stop();
}

TEST(AppDriverText, EscapesAndHandheldCodes) {
  EXPECT_EQ(AppDriverUnescape("a\\x41\\tb\\x4"), "aA\tb\\x4");
  EXPECT_EQ(AppDriverHandheldCodes("1/4"), (std::vector<uint16_t>{'1', '/', '4'}));
  EXPECT_EQ(AppDriverHandheldCodes("\\xEE\\x50(2)"), (std::vector<uint16_t>{0xEE50, '(', '2', ')'}));
  EXPECT_EQ(AppDriverHandheldCodes("π"), std::vector<uint16_t>{0xEE04});
  EXPECT_EQ(AppDriverHandheldCodes("é"), std::vector<uint16_t>{0xE9});
}

}}  // namespace
