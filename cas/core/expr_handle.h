// The expression handle: an expression tree kept on the C heap, outside the
// engine's memory, so that it survives every engine memory reset. Handles are
// values: copies share one counted body and a change first gives the handle
// a private copy. Every operation that needs the engine goes through the
// guarded heap services, so an engine failure never unwinds into the caller:
// it comes back as an error tree, the undefined value or a code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cas/applayer/heap_tree.h"
#include "numtext/decimal.h"
#include "ui/mb_string.h"

class DataStream;
struct ExprNode;

// The shared record of handles copied from one another.
struct ExprBody {
  CasHeapTree* tree = nullptr;
  // The numeric path of EvalNumberAt: 0 the direct evaluation may be tried,
  // 1 it failed on the last call, 2 it is off for this tree.
  uint8_t state = 0;
  uint8_t ready = 0;  // 1: an engine result; 0: raw input, evaluated (on a copy) before use
  uint32_t refs = 0;  // kept wide: a byte would wrap at the 256th copy

  // A body with a deep copy of the tree, state and ready copied, refs 0.
  ExprBody* Clone() const;
};

// Comparison answers: 0 false, 1 true, 2 undecidable.
enum ExprRelation { kExprNe, kExprEq, kExprGe, kExprGt, kExprLe, kExprLt };

class ExprHandle {
 public:
  ExprHandle() = default;
  ExprHandle(const ExprHandle& other);
  ExprHandle& operator=(const ExprHandle& other);
  virtual ~ExprHandle();

  // An infinity by its sign; TRUE, FALSE, undefined and errors the error tree 201; else a decimal leaf.
  explicit ExprHandle(const DecimalNumber& d);
  // Always a decimal leaf holding the twelve bytes as they are.
  struct Leaf {};
  ExprHandle(DecimalNumber d, Leaf);
  explicit ExprHandle(int value);
  // A heap copy of the tree (null gives an empty handle).
  explicit ExprHandle(const CasHeapTree* tree);
  ExprHandle(const char* text, int evaluate);
  ExprHandle(const MbString& text, int evaluate);
  ExprHandle(const MbString& text, int* code, int evaluate, int p3, int p4);

  // Takes ownership of tree; null leaves the handle empty.
  virtual void SetTree(CasHeapTree* tree);
  // The tree to evaluate: the body's tree, null for an empty handle.
  virtual const CasHeapTree* GetTree() const;

  void ReleaseBody();
  void NewBody();
  void Detach();
  ExprHandle* CloneHandle() const;
  // The caller owns the tree (release with CasFreeTreeWith); the handle becomes empty.
  CasHeapTree* TakeTree();
  bool IsEmpty() const { return !body_ || !body_->tree; }
  bool IsValid() const;
  int RootOp() const;
  const ExprBody* Body() const { return body_; }
  static ExprHandle Pi();

  void AssignDecimal(const DecimalNumber& d);
  void AssignDecimalLeaf(const DecimalNumber& d);
  // A stored expression image (capacity bytes, 0 when unknown), finished.
  void AssignStored(const uint8_t* image, size_t capacity);
  void AssignName(const MbString* text);
  void AssignString(const MbString* text);
  // Evaluates (evaluate 1) or parses the text; ready = evaluate. Returns the
  // engine's code; a failure leaves the error tree of that code.
  int AssignText(const char* text, int evaluate, int* p3, int p4);
  void Evaluate();
  void Substitute(const ExprHandle& variable, const ExprHandle& value);
  void RoundDecimals(int digits);

  DecimalNumber GetNumber() const;
  bool EqualsInt(int k) const;
  int FormatText(MbString* out) const;
  int FormatTextOrString(MbString* out) const;
  int FormatTextDisplay(MbString* out) const;
  MbString ToText(int* code = nullptr) const;
  MbString RoundedText(int digits) const;

  // 0 equal, 1 this greater, 2 this smaller, 3 not comparable.
  int Compare(const ExprHandle& other) const;
  int Relate(ExprRelation relation, const ExprHandle& other, int* out = nullptr) const;
  int Relate(ExprRelation relation, int other, int* out = nullptr) const;
  int Relate(ExprRelation relation, const DecimalNumber& other, int* out = nullptr) const;
  int operator!=(const ExprHandle& b) const { return Relate(kExprNe, b); }
  int operator==(const ExprHandle& b) const { return Relate(kExprEq, b); }
  int operator>=(const ExprHandle& b) const { return Relate(kExprGe, b); }
  int operator>(const ExprHandle& b) const { return Relate(kExprGt, b); }
  int operator<=(const ExprHandle& b) const { return Relate(kExprLe, b); }
  int operator<(const ExprHandle& b) const { return Relate(kExprLt, b); }
  int operator!=(int b) const { return Relate(kExprNe, b); }
  int operator==(int b) const { return Relate(kExprEq, b); }
  int operator>=(int b) const { return Relate(kExprGe, b); }
  int operator>(int b) const { return Relate(kExprGt, b); }
  int operator<=(int b) const { return Relate(kExprLe, b); }
  int operator<(int b) const { return Relate(kExprLt, b); }
  int operator!=(const DecimalNumber& b) const { return Relate(kExprNe, b); }
  int operator==(const DecimalNumber& b) const { return Relate(kExprEq, b); }
  int operator>=(const DecimalNumber& b) const { return Relate(kExprGe, b); }
  int operator>(const DecimalNumber& b) const { return Relate(kExprGt, b); }
  int operator<=(const DecimalNumber& b) const { return Relate(kExprLe, b); }
  int operator<(const DecimalNumber& b) const { return Relate(kExprLt, b); }

  ExprHandle Apply1(int op) const;
  ExprHandle Apply2(int op, const ExprHandle& b) const;
  ExprHandle Apply3(int op, const ExprHandle& b, const ExprHandle& c) const;
  ExprHandle Apply4(int op, const ExprHandle& b, const ExprHandle& c, const ExprHandle& d) const;
  // Apply2 when name holds a variable name, else the error tree 43.
  ExprHandle ApplyWithName(int op, const ExprHandle& name) const;
  ExprHandle ApplyWithX(int op) const;

  // The value at variable1 = value1 and variable2 = value2 (empty: one variable).
  DecimalNumber EvalNumberAt(const ExprHandle& variable1, const DecimalNumber& value1, const ExprHandle& variable2,
                             const DecimalNumber& value2, bool forceReal, int* status) const;
  DecimalNumber EvalNumberAt1(const ExprHandle& variable, const DecimalNumber& value, bool forceReal,
                              int* status) const;
  DecimalNumber EvalNumberAt1(const ExprHandle& variable, const DecimalNumber& value, bool forceReal) const;
  DecimalNumber EvalNumberAt1(const ExprHandle& variable, const DecimalNumber& value) const;
  DecimalNumber EvalNumberAtQuiet(const ExprHandle& variable, const DecimalNumber& value, bool forceReal) const;

  // A 16-bit length and the stored image in the handheld's byte order (0 alone when empty).
  void SaveStored(DataStream& stream) const;
  // The converse; a bad length, damaged image or stream error leaves the handle empty.
  void LoadStored(DataStream& stream);

 protected:
  ExprBody* body_ = nullptr;

 private:
  void Share(const ExprHandle& other);
  void SetOwnTree(CasHeapTree* tree, uint8_t ready);
  DecimalNumber NumberAt(const ExprHandle* variable1, const DecimalNumber* value1, const ExprHandle& variable,
                         const DecimalNumber& value, bool forceReal, int* status, bool quiet) const;
};

// A main tree and its pre-approximated numeric form, for the graph engines.
class ExprPair : public ExprHandle {
 public:
  explicit ExprPair(const ExprHandle& handle);
  explicit ExprPair(const CasHeapTree* tree);
  ExprPair(const ExprPair& other);
  ExprPair& operator=(const ExprPair& other);
  ~ExprPair() override;

  void SetTree(CasHeapTree* tree) override;
  // Main's tree when it holds sin, cos, tan, their inverses or a degree or
  // radian mark, or when main's state is not 0; else the numeric form.
  const CasHeapTree* GetTree() const override;
  void AssignHandle(const ExprHandle& handle);
  void Refresh();
  const ExprHandle& Numeric() const { return numeric_; }

 private:
  ExprHandle numeric_;
};

// Installs the engine's side of the hooks the layers below own toward it.
void CasInstallHandleServices();

// The message box of an engine result code: below 150 the system's error box;
// else the code's text after its "ERROR:" prefix under the title "ERROR!".
// Answers the button that closed the box (kSysBoxClosed when none was shown).
int CasShowErrorMessage(int code);
// "Are you sure?" under "Clear All"; the box's answer.
int CasConfirmClearAll();
// Every ans node of the heap tree replaced by its value; the AndFinish form
// also finishes the result. New trees; the input is not changed.
CasHeapTree* CasReplaceAns(const CasHeapTree* tree);
CasHeapTree* CasReplaceAnsAndFinish(const CasHeapTree* tree);
// The guarded applications of an engine function with the break-request flag
// kept; the tree is consumed as CasApplyGuarded consumes it.
CasHeapTree* CasGuardedHeapCall(CasHeapTree* tree, ExprNode* (*function)(ExprNode*));
CasHeapTree* CasGuardedHeapCall2(CasHeapTree* tree, void* argument, ExprNode* (*function)(ExprNode*, void*));
// Evaluates command text into a heap tree: a failure gives the error tree of
// its code; quote placeholders in strings become quotes; ans replaced.
CasHeapTree* CasEvalTextToHeapTree(const char* text, int* code, int flag);
void CasHeapTreeRelease(CasHeapTree** holder);
// The engine path of the quiet evaluation at a value.
DecimalNumber CasEvalAtValueQuiet(const CasHeapTree* tree, const CasHeapTree* variable, const DecimalNumber& value,
                                  bool forceReal);
DecimalNumber CasEvalAtValueCore(const CasHeapTree* tree, const CasHeapTree* variable, const DecimalNumber& value);

// The spreadsheet's string-leaf maker, installed from above; without one the
// handle makes the leaf itself.
using CasStringLeafHook = CasHeapTree* (*)(const char* text);
CasStringLeafHook CasSetStringLeafHook(CasStringLeafHook hook);
