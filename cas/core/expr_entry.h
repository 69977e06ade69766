// An expression kept as text between edits: ExprTextModel (506) holds the
// text and converts it to and from expression handles; ExprCommitCommand
// (504) is the port through which an edited expression reaches the model
// only when it changed; ExprEntryField is the math edit control that owns a
// model and hands out those commands when tapped.
#pragma once

#include <cstdint>
#include <memory>

#include "cas/core/expr_handle.h"
#include "math2d/edit/math_edit_control.h"
#include "ui/dep_node.h"
#include "ui/mb_string.h"
#include "ui/ports.h"

class ExprTextModel : public DepNode {
 public:
  static constexpr uint32_t kTypeCode = 506;

  // The type number, then the text.
  void Save(DataStream& stream) override;
  // The text (the reader has taken the type number).
  void Load(DataStream& stream) override;
  uint32_t TypeCode() const override { return kTypeCode; }

  void SetExpression(ExprHandle handle);
  // Parsed from the text, not evaluated.
  ExprHandle GetExpression() const;
  MbString GetText() const { return text_; }
  void SetText(const MbString& text) { text_ = text; }

 private:
  MbString text_;
};

// The object that answers a tapped field's message 3854: queried with 2 (it
// takes commands) or 4 (it keeps the tap to itself), and giving its current
// command.
class ExprInputAnswer : public DepNode {
 public:
  static constexpr int kTakesCommands = 2;
  static constexpr int kKeepsTap = 4;
  virtual bool Accepts(int query) const = 0;
  virtual DepNode* CurrentCommand() = 0;
};

// Where message 3854 and 3861 put their answer: a pointer to it travels in
// the message.
struct ExprReplyHolder {
  ShortRef object;
};

// The text a commit command publishes through its connection.
class ExprTextValue : public PortValue {
 public:
  explicit ExprTextValue(const MbString& t) : text(t) {}
  MbString text;
};

class ExprCommitCommand : public Port {
 public:
  static constexpr uint32_t kTypeCode = 504;
  static constexpr int kCommitted = 0;
  static constexpr int kNothing = 1;
  static constexpr int kUnchanged = 2;

  // A command of target (its owner) for model; source is the control whose
  // content is committed (may be null).
  ExprCommitCommand(PortOwner* target, ExprTextModel* model, MathEditControl* source);

  uint32_t TypeCode() const override { return kTypeCode; }
  int TryAccept() override;
  std::unique_ptr<PortValue> ComputeValue() override;

  int Commit();
  bool IsUnchanged();
  // A control reading the model's text (the caller owns it).
  MathEditControl* MakeEditor() const;
  ExprCommitCommand* Clone() const;
  ExprTextModel* Model() const { return static_cast<ExprTextModel*>(ValueNode()); }
  MathEditControl* editSource = nullptr;

 private:
  // false without a source or with nothing in it.
  bool SourceText(MbString* out) const;
};

class ExprEntryField : public MathEditControl {
 public:
  static constexpr uint16_t kMsgQueryCommand = 3854;
  static constexpr uint16_t kMsgQueryTarget = 3861;
  static constexpr int16_t kLimit = 15360;

  ExprEntryField(const UiRect& bounds, int16_t id);
  ~ExprEntryField() override;

  int16_t Message(UiMessage& message) override;
  void OnInputPenDown(const InputRecord& input) override;

  void StoreText();
  void EvaluateAndShow();
  void ResetModel();
  PortOwner* QueryTarget();
  // Null when the parent names no target.
  ExprCommitCommand* MakeCommand(bool resetModel);
  ExprTextModel* Model() const { return static_cast<ExprTextModel*>(model_.Get()); }

 private:
  ShortRef model_;
};

// The drawing of a plain panel: its frame filled.
void CasPanelDraw(UiObject* panel);
