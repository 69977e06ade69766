/*
 * Keeps an expression as text and carries edits between a math edit control, a text model and the
 * ports of other objects. A pen tap on the field asks the current input target for its command,
 * and the answer decides between connecting the two ports, plain editing and leaving the tap
 * alone. Going the other way, a query message makes the field store its text and hand out a
 * command that points at the same model. Field and commands share that model, so replacing it cuts
 * the field off from the commands made before.
 */
#include "cas/core/expr_entry.h"

#include "math2d/edit/math_engine_services.h"
#include "ui/app_frame.h"
#include "ui/data_stream.h"
#include "ui/event_pane.h"
#include "ui/object_manager.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"

// --- ExprTextModel --------------------------------------------------------------------------------------

void ExprTextModel::Save(DataStream& stream) {
  stream.WriteInt32(static_cast<int32_t>(kTypeCode));
  text_.Save(stream);
}

void ExprTextModel::Load(DataStream& stream) { text_.Load(stream); }

// The text kept is the handle's display form from ToText, whose error code is dropped here.
void ExprTextModel::SetExpression(ExprHandle handle) { text_ = handle.ToText(); }

ExprHandle ExprTextModel::GetExpression() const { return ExprHandle(text_, 0); }

// --- ExprCommitCommand ----------------------------------------------------------------------------------

ExprCommitCommand::ExprCommitCommand(PortOwner* target, ExprTextModel* model, MathEditControl* source)
    : Port(target, model), editSource(source) {}

bool ExprCommitCommand::SourceText(MbString* out) const {
  if (!editSource) return false;
  const NodeRef content = editSource->GetExpression();
  if (content.Raw()) {
    *out = content->ToLinearText(nullptr);
    return true;
  }
  return false;
}

int ExprCommitCommand::Commit() {
  if (!editSource || !Model()) return kNothing;
  MbString text;
  if (!SourceText(&text)) return kNothing;
  const ExprHandle edited(text, 0);
  // Undecidable counts as different: the edit is kept rather than lost.
  if ((Model()->GetExpression() != edited) == 0) return kUnchanged;
  // The model gets the text rebuilt from the parsed handle, so its wording may differ from what
  // was typed.
  Model()->SetExpression(edited);
  return kCommitted;
}

bool ExprCommitCommand::IsUnchanged() {
  if (!editSource || !Model()) return false;
  MbString text;
  // No content and empty text both count as unchanged, while a missing source or model above gives
  // false.
  if (!SourceText(&text) || text.IsEmpty()) return true;
  return (Model()->GetExpression() != ExprHandle(text, 0)) == 0;
}

MathEditControl* ExprCommitCommand::MakeEditor() const {
  auto* editor =
      new MathEditControl(UiRect::Of(0, 0, 100, 20), true, 0, false, 0, ExprEntryField::kLimit, ExprEntryField::kLimit);
  if (Model()) editor->SetText(Model()->GetText(), false);
  return editor;
}

ExprCommitCommand* ExprCommitCommand::Clone() const { return new ExprCommitCommand(Owner(), Model(), editSource); }

std::unique_ptr<PortValue> ExprCommitCommand::ComputeValue() {
  return std::make_unique<ExprTextValue>(Model() ? Model()->GetText() : MbString());
}

int ExprCommitCommand::TryAccept() {
  Connection* c = GetConnection();
  auto* value = c ? dynamic_cast<ExprTextValue*>(c->CurrentValue()) : nullptr;
  if (!value || !Model()) return kRejected;
  // The incoming text replaces the model's without the comparison that Commit makes.
  Model()->SetText(value->text);
  return kAccepted;
}

// --- ExprEntryField -------------------------------------------------------------------------------------

ExprEntryField::ExprEntryField(const UiRect& bounds, int16_t fieldId)
    : MathEditControl(bounds, true, fieldId, false, 0, kLimit, kLimit), model_(new ExprTextModel()) {}

ExprEntryField::~ExprEntryField() { model_.Release(); }

void ExprEntryField::StoreText() {
  MbString text;
  MathEditControlGetText(this, &text);
  if (Model()) Model()->SetText(text);
}

void ExprEntryField::EvaluateAndShow() {
  if (!Model()) return;
  // The result is only shown: the model keeps the unevaluated text, and an empty node leaves the
  // old display standing.
  const NodeRef node = MathEngine().CasEvaluateToMathNode(Model()->GetText(), false, false, true, nullptr, nullptr);
  if (!node.Raw()) return;
  SetExpression(node, true);
  if (status & kUiVisible) InvalidateScreenRect(realRect);
}

// Commands made earlier still point at the old model, so later edits of the field no longer reach
// them.
void ExprEntryField::ResetModel() { model_ = new ExprTextModel(); }

PortOwner* ExprEntryField::QueryTarget() {
  if (!parent) return nullptr;
  ExprReplyHolder reply;
  UiMessage m;
  m.type = kMsgQueryTarget;
  m.target = parent;
  m.source = this;
  // The holder is on this stack frame, so the parent has to fill it before Message returns.
  m.SetPointer(&reply);
  parent->Message(m);
  PortOwner* target = dynamic_cast<PortOwner*>(reply.object.Get());
  return target;
}

ExprCommitCommand* ExprEntryField::MakeCommand(bool resetModel) {
  PortOwner* target = QueryTarget();
  // Testing the target before the reset means that a failed call leaves the field's model as it
  // was.
  if (!target) return nullptr;
  if (resetModel) ResetModel();
  return new ExprCommitCommand(target, Model(), this);
}

int16_t ExprEntryField::Message(UiMessage& m) {
  if (m.type != kMsgQueryCommand) return MathEditControl::Message(m);
  ObjectManager* manager = UiGetObjectManager();
  if (!manager || manager->PressedObject() != this) return 0;
  // The text must be stored before MakeCommand, because the command shares the model and would
  // otherwise publish the previous text.
  StoreText();
  for (UiObject* o = parent; o; o = o->parent) {
    if (auto* pane = dynamic_cast<ToolPane*>(o)) {
      pane->CommitPendingTool();
      break;
    }
  }
  auto* reply = static_cast<ExprReplyHolder*>(m.Pointer());
  if (!reply) return 0;
  if (ExprCommitCommand* command = MakeCommand(false)) reply->object = command;
  return 0;
}

void ExprEntryField::OnInputPenDown(const InputRecord& input) {
  ObjectManager* manager = UiGetObjectManager();
  UiObject* owner = manager ? manager->CurrentInputTarget() : nullptr;
  ExprReplyHolder reply;
  if (owner && owner != this) {
    UiMessage m;
    m.type = kMsgQueryCommand;
    m.target = owner;
    m.source = this;
    m.SetPointer(&reply);
    owner->Message(m);
  }
  auto* answer = dynamic_cast<ExprInputAnswer*>(reply.object.Get());
  if (answer && answer->Accepts(ExprInputAnswer::kTakesCommands)) {
    if (!manager || manager->CurrentInputTarget() != this) UiSetFocus(this);
    ShortRef fetched(answer->CurrentCommand());
    // A target that itself offers a commit command is not connected to; the tap becomes plain
    // editing.
    if (fetched && fetched->TypeCode() == ExprCommitCommand::kTypeCode) {
      fetched.Release();
      MathEditControl::OnInputPenDown(input);
      return;
    }
    // A fresh model keeps the new connection from changing the one that earlier commands use.
    ExprCommitCommand* made = MakeCommand(true);
    auto* fetchedPort = dynamic_cast<Port*>(fetched.Get());
    if (made && fetchedPort) {
      if (AppFrame* frame = CurrentAppFrame()) frame->SetFocusObject(nullptr);
      ConnectPorts(fetchedPort, made);
      return;
    }
    delete made;
    fetched.Release();
    MathEditControl::OnInputPenDown(input);
    return;
  }
  if (answer && answer->Accepts(ExprInputAnswer::kKeepsTap)) return;
  MathEditControl::OnInputPenDown(input);
}

void CasPanelDraw(UiObject* panel) {
  UiScreen* screen = UiGetScreen();
  if (!screen || !panel) return;
  screen->BeginDraw(panel);
  screen->Invalidate(panel->realRect);
  screen->Rectangle(panel, panel->realRect, Brush{1, 1, Brush::kFill}, 1, 3);
  screen->EndDraw();
}
