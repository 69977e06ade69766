// The expression text model, the commit command that changes it only when
// the edit differs, and the entry field's tap against stand-in input owners.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cas/core/expr_entry.h"
#include "cas/core/expr_handle.h"
#include "engine_fixture.h"
#include "math2d/edit/math_engine_services.h"
#include "storage/stream_file.h"
#include "ui/object_manager.h"
#include "ui/screen_test_util.h"
#include "ui/ui_screen.h"
#include "ui/var_stream.h"

namespace {
inline namespace TLX_UNITY_ID {

class TargetOwner : public PortOwner {
 public:
  uint32_t TypeCode() const override { return 700; }
};

// A command of another kind that the input owner holds.
class OtherCommand : public Port {
 public:
  OtherCommand(PortOwner* owner, DepNode* node, uint32_t code) : Port(owner, node), code_(code) {}
  uint32_t TypeCode() const override { return code_; }
  int TryAccept() override { return kAccepted; }
  std::unique_ptr<PortValue> ComputeValue() override { return nullptr; }

 private:
  uint32_t code_;
};

// A test sets accepts and command to pick the branch the field takes. Accepts is true for the one
// query stored in accepts, so storing another value also withdraws the old one.
class FakeAnswer : public ExprInputAnswer {
 public:
  uint32_t TypeCode() const override { return 701; }
  bool Accepts(int query) const override { return query == accepts; }
  DepNode* CurrentCommand() override { return command; }
  int accepts = kTakesCommands;
  DepNode* command = nullptr;
};

// The input owner: answers message 3854 with its answer object.
class FakeInputOwner : public UiObject {
 public:
  FakeInputOwner() : UiObject(UiRect::Of(0, 100, 20, 119), 77, 0) {}
  int16_t Message(UiMessage& m) override {
    if (m.type == ExprEntryField::kMsgQueryCommand) {
      ++asked;
      if (auto* reply = static_cast<ExprReplyHolder*>(m.Pointer())) reply->object = answer;
      return 0;
    }
    return UiObject::Message(m);
  }
  // A plain pointer, so the test must hold its own reference to the answer for as long as a tap
  // can reach this object.
  DepNode* answer = nullptr;
  int asked = 0;
};

// The window that holds the field: names the edited object on 3861.
class FieldHost : public UiObject {
 public:
  FieldHost() : UiObject(UiRect::Of(0, 0, 159, 99), 0, 0) {}
  int16_t Message(UiMessage& m) override {
    if (m.type == ExprEntryField::kMsgQueryTarget) {
      if (auto* reply = static_cast<ExprReplyHolder*>(m.Pointer())) reply->object = target;
      return 0;
    }
    return UiObject::Message(m);
  }
  DepNode* target = nullptr;
};

// Builds a host window with one entry field on a freshly reset engine, store and state. The host
// goes to the object manager and the field to the host, and TearDown deletes neither. The target
// is held by reference because the host keeps a plain pointer to it.
class ExprEntryTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    CasResetEngineForTest();
    BcdResetBackend();
    McsResetStore();
    ASSERT_EQ(McsFormat(), kMcsOk);
    StupResetState();
    // The former services are kept before CasInstallHandleServices puts in its own, so TearDown
    // can swap them back.
    saved = MathSetEngineServices(MathEngineServices());
    CasInstallHandleServices();
    host = new FieldHost();
    host->type = 150;
    host->status |= kUiTopLevel;
    UiGetObjectManager()->Add(host, true);
    target = ShortRef(new TargetOwner());
    host->target = target.Get();
    field = new ExprEntryField(UiRect::Of(4, 10, 150, 40), 5);
    host->Add(field, true);
  }
  void TearDown() override {
    MathSetEngineServices(saved);
    StupResetState();
    McsResetStore();
    CasResetEngineForTest();
    BcdResetBackend();
    WindowSystemFixture::TearDown();
  }

  MathEngineServices saved;
  FieldHost* host = nullptr;
  ExprEntryField* field = nullptr;
  ShortRef target;
};

}  // namespace TLX_UNITY_ID
}  // namespace

// Save runs twice, first to measure and then, after StartWritingPass, to write. The type number
// 506 comes first and is read by the caller, so Load starts at the text.
TEST_F(ExprEntryTest, ASavedTextModelHoldsItsNumberBeforeItsTextAndLoadsBack) {
  ShortRef model(new ExprTextModel());
  auto* m = static_cast<ExprTextModel*>(model.Get());
  m->SetText(MbString("x^2+1"));
  McsVarWriter writer(std::make_unique<MemoryStreamFile>());
  m->Save(writer);
  writer.StartWritingPass();
  m->Save(writer);
  const std::vector<uint8_t> bytes = static_cast<MemoryStreamFile*>(writer.File())->Content();
  McsVarReader reader(std::make_unique<MemoryStreamFile>(bytes));
  EXPECT_EQ(reader.ReadInt32(), 506);
  ShortRef loaded(new ExprTextModel());
  loaded->Load(reader);
  EXPECT_EQ(std::string(static_cast<ExprTextModel*>(loaded.Get())->GetText().Text()), "x^2+1");
}

TEST_F(ExprEntryTest, CommitTakesOnlyADifferentExpression) {
  ExprTextModel* model = field->Model();
  model->SetText(MbString("x+1"));
  // Declared before the commands, so this reference is still held when they are destroyed.
  ShortRef keep(model);

  ExprCommitCommand noSource(static_cast<TargetOwner*>(target.Get()), model, nullptr);
  EXPECT_EQ(noSource.Commit(), ExprCommitCommand::kNothing);

  // The edit 1+x counts as equal to the stored x+1, so the comparison is not by characters, and
  // the model keeps its old spelling.
  ASSERT_TRUE(field->SetExpressionFromText("1+x", false, 0));
  ExprCommitCommand command(static_cast<TargetOwner*>(target.Get()), model, field);
  EXPECT_EQ(command.Commit(), ExprCommitCommand::kUnchanged);
  EXPECT_EQ(std::string(model->GetText().Text()), "x+1");

  ASSERT_TRUE(field->SetExpressionFromText("x+2", false, 0));
  // The command compares afresh at each call: x+2 differs from x+1 until Commit has put it into
  // the model, after which nothing is left to commit.
  EXPECT_FALSE(command.IsUnchanged());
  EXPECT_EQ(command.Commit(), ExprCommitCommand::kCommitted);
  EXPECT_TRUE(command.IsUnchanged());
  EXPECT_EQ(command.TypeCode(), 504u);
  std::unique_ptr<MathEditControl> editor(command.MakeEditor());
  MbString editorText;
  editor->GetText(&editorText, false);
  EXPECT_EQ(std::string(editorText.Text()), std::string(model->GetText().Text()));
}

TEST_F(ExprEntryTest, ATapAgainstACommitCommandRunsTheControlsOwnTapAndAnotherCommandIsJoined) {
  auto* owner = new FakeInputOwner();
  // The owner must be able to take the focus, because a tap on the field asks the focused object
  // for its command.
  owner->status |= kUiCanFocus;
  host->Add(owner, true);
  ShortRef answerRef(new FakeAnswer());
  auto* answer = static_cast<FakeAnswer*>(answerRef.Get());
  owner->answer = answer;
  ShortRef otherOwner(new TargetOwner());
  ShortRef otherValue(new ExprTextModel());

  // A commit command already: nothing joined, the field's own tap runs.
  auto* commit = new ExprCommitCommand(static_cast<TargetOwner*>(target.Get()), field->Model(), field);
  ShortRef commitRef(commit);
  answer->command = commit;
  UiSetFocus(owner);
  InputRecord tap;
  tap.point = UiPoint{10, 20};
  field->OnInputPenDown(tap);
  EXPECT_EQ(owner->asked, 1);
  EXPECT_EQ(commit->GetConnection(), nullptr);
  EXPECT_EQ(UiGetObjectManager()->CurrentInputTarget(), field);

  // Another command: joined to a new commit command of the field.
  auto* other = new OtherCommand(static_cast<TargetOwner*>(otherOwner.Get()), otherValue.Get(), 600);
  ShortRef otherRef(other);
  answer->command = other;
  // The first tap moved the input target to the field, so the owner needs the focus again before
  // the next one.
  UiSetFocus(owner);
  field->OnInputPenDown(tap);
  ASSERT_NE(other->GetConnection(), nullptr);
  Port* joined = other->GetConnection()->OtherPort(other);
  ASSERT_NE(joined, nullptr);
  EXPECT_EQ(joined->TypeCode(), ExprCommitCommand::kTypeCode);
  EXPECT_EQ(joined->Owner(), target.Get());
  // The owners' lists do not own: the stand-in owners leave it to the test.
  Connection* link = other->GetConnection();
  // link was read while both ports still stood; the port goes first, then the connection.
  delete joined;
  delete link;

  // An answer that keeps the tap: nothing at all.
  answer->accepts = FakeAnswer::kKeepsTap;
  // Accepts is now false for kTakesCommands, and the tap must leave the input target where it was
  // although it lies inside the field.
  UiSetFocus(owner);
  field->OnInputPenDown(tap);
  EXPECT_EQ(UiGetObjectManager()->CurrentInputTarget(), owner);
  // otherRef is destroyed before answerRef, so the plain pointer is cleared while the command
  // still exists.
  answer->command = nullptr;
}

TEST_F(ExprEntryTest, APlainPanelIsDrawnAsItsFilledFrame) {
  auto* panel = new UiObject(UiRect::Of(20, 60, 40, 70), 0, 0);
  host->Add(panel, true);
  UiScreen* s = UiGetScreen();
  // This sample from inside the frame is also what the corner (20,60) is compared with; (45,65)
  // lies to the right of the frame's edge at 40.
  const int before = s->GetPixel(30, 65);
  CasPanelDraw(panel);
  EXPECT_NE(s->GetPixel(30, 65), before);
  EXPECT_NE(s->GetPixel(20, 60), before);
  EXPECT_EQ(s->GetPixel(45, 65), 0) << "nothing outside the frame";
  CasPanelDraw(nullptr);
}
