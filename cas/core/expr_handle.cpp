// The expression handle over heap trees and the guarded heap services.
#include "cas/core/expr_handle.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "cas/applayer/eval_at_decimal.h"
#include "cas/applayer/heap_services.h"
#include "cas/applayer/heap_text.h"
#include "cas/applayer/num_eval.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_ops.h"
#include "cas/core/app_entry.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/engine_services.h"
#include "cas/core/expr_node.h"
#include "cas/core/math_result_control.h"
#include "cas/core/number_leaves.h"
#include "cas/core/result_finish.h"
#include "cas/core/stored_expr.h"
#include "cas/core/variables.h"
#include "numtext/catalog.h"
#include "numtext/decimal_arith.h"
#include "numtext/decimal_round.h"
#include "numtext/decimal_value.h"
#include "storage/mcs_image.h"
#include "storage/setup_flags.h"
#include "storage/sys_init.h"
#include "storage/sys_services.h"
#include "ui/app_view.h"
#include "ui/data_stream.h"
#include "cas/algebra/solve_state.h"
#include "cas/applayer/text_math.h"
#include "math2d/edit/math_engine_services.h"
#include "ui/field_services.h"

namespace {

constexpr int kOpDegreeMark = 184;
constexpr int kOpRadianMark = 185;
// The two ends of the range test in ExprPair::GetTree: an op from 21 to 26, both included, counts
// as depending on the angle unit.
constexpr int kOpSin = 21;
constexpr int kOpAtan = 26;

CasStringLeafHook g_stringLeaf = nullptr;

DecimalNumber Undefined() {
  DecimalNumber d{};
  BcdSetUndefined(&d);
  return d;
}

// Saves the break-request flag and puts it back, on every way out.
class BreakRequestKeep {
 public:
  BreakRequestKeep() : saved_(SysExchangeBreakRequest(1)) {}
  ~BreakRequestKeep() { SysSetBreakRequest(saved_); }
  BreakRequestKeep(const BreakRequestKeep&) = delete;
  BreakRequestKeep& operator=(const BreakRequestKeep&) = delete;

 private:
  uint8_t saved_;
};

// The byte-order flags of the stored form held for one read or write.
class HandheldOrder {
 public:
  // Each setter returns the previous flag, which the members keep for the destructor. Byte order
  // is big-endian in both directions; only the second flag differs between SaveStored (false) and
  // LoadStored (true).
  explicit HandheldOrder(bool fromHandheld)
      : bigEndian_(CasSetBigEndian(true)), fromHandheld_(CasSetFromHandheld(fromHandheld)) {}
  ~HandheldOrder() {
    CasSetBigEndian(bigEndian_);
    CasSetFromHandheld(fromHandheld_);
  }
  HandheldOrder(const HandheldOrder&) = delete;
  HandheldOrder& operator=(const HandheldOrder&) = delete;

 private:
  bool bigEndian_;
  bool fromHandheld_;
};

// A heap copy of a raw tree evaluated, for the tests and comparisons that
// need an engine result; the caller frees it.
CasHeapTree* Evaluated(const CasHeapTree* tree, bool appEval) {
  CasSetAppCall(1);
  if (appEval) CasBeginAppEval();
  CasHeapTree* t = CasEvaluateHeapTree(tree, CasHeapAllocate);
  if (appEval) CasEndAppEval();
  CasSetAppCall(0);
  return t;
}

// Owns a heap tree for one scope, so early returns free it. It must not be copied, since both
// copies would free the same tree.
struct HeapHolder {
  CasHeapTree* tree = nullptr;
  ~HeapHolder() { CasFreeTreeWith(tree, CasHeapRelease); }
};

// The bytes belong to the tree and stay valid only while it lives. A root that is not a name gives
// null, which NumberAt takes as no variable to fill in.
const uint8_t* NameBytes(const CasHeapTree* tree) {
  const ExprNode* root = CasHeapRoot(tree);
  return root && root->op == kOpName ? root->payload : nullptr;
}

}  // namespace

// --- Bodies, copying and release ---

ExprBody* ExprBody::Clone() const {
  // The copy starts with no owner: whoever calls Clone sets refs to 1 for the handle that receives
  // it. The evaluation state and the ready flag go along, because they describe the tree, which is
  // the same.
  auto* body = new ExprBody;
  body->tree = CasCloneHeapTree(tree, CasHeapAllocate);
  body->state = state;
  body->ready = ready;
  body->refs = 0;
  return body;
}

ExprHandle::ExprHandle(const ExprHandle& other) { Share(other); }

ExprHandle& ExprHandle::operator=(const ExprHandle& other) {
  // Covers self-assignment and two handles that already share a body; releasing first could free
  // the very body about to be shared.
  if (body_ == other.body_) return *this;
  ReleaseBody();
  Share(other);
  return *this;
}

ExprHandle::~ExprHandle() { ReleaseBody(); }

void ExprHandle::Share(const ExprHandle& other) {
  body_ = other.body_;
  if (body_) ++body_->refs;
}

void ExprHandle::ReleaseBody() {
  if (!body_) return;
  if (body_->refs < 2) {
    CasFreeTreeWith(body_->tree, CasHeapRelease);
    delete body_;
  } else {
    --body_->refs;
  }
  body_ = nullptr;
}

void ExprHandle::NewBody() {
  ReleaseBody();
  body_ = new ExprBody;
  body_->refs = 1;
}

// The copy-on-write step, needed before a tree is changed in place. With three handles on one body
// the old count drops to 2 and this handle gets a copy counted 1; a sole owner keeps its body.
void ExprHandle::Detach() {
  if (!body_ || body_->refs < 2) return;
  --body_->refs;
  body_ = body_->Clone();
  body_->refs = 1;
}

ExprHandle* ExprHandle::CloneHandle() const {
  auto* handle = new ExprHandle;
  if (body_) {
    handle->body_ = body_->Clone();
    handle->body_->refs = 1;
  }
  return handle;
}

// Takes ownership of the tree. The old body is released first, so the tree passed in must not be
// the one this handle holds; null leaves the handle empty.
void ExprHandle::SetOwnTree(CasHeapTree* tree, uint8_t ready) {
  ReleaseBody();
  if (!tree) return;
  body_ = new ExprBody;
  body_->tree = tree;
  body_->ready = ready;
  body_->refs = 1;
}

void ExprHandle::SetTree(CasHeapTree* tree) { SetOwnTree(tree, 1); }

const CasHeapTree* ExprHandle::GetTree() const { return body_ ? body_->tree : nullptr; }

CasHeapTree* ExprHandle::TakeTree() {
  if (!body_) return nullptr;
  // After Detach this handle is the sole owner, so deleting the body takes nothing from other
  // handles, and the caller gets a tree that it alone must free.
  Detach();
  CasHeapTree* tree = body_->tree;
  body_->tree = nullptr;
  delete body_;
  body_ = nullptr;
  return tree;
}

bool ExprHandle::IsValid() const { return !IsEmpty() && CasHeapRootOp(body_->tree) != kOpError; }

int ExprHandle::RootOp() const { return IsEmpty() ? 0 : CasHeapRootOp(body_->tree); }

ExprHandle ExprHandle::Pi() {
  ExprHandle h;
  h.SetTree(CasHeapPi());
  return h;
}

// --- Constructors and assignments ---

ExprHandle::ExprHandle(const DecimalNumber& d) { AssignDecimal(d); }
ExprHandle::ExprHandle(DecimalNumber d, Leaf) { AssignDecimalLeaf(d); }

ExprHandle::ExprHandle(int value) {
  DecimalNumber d{};
  BcdFromInt(value, &d);
  SetOwnTree(CasHeapDecimal(d), 1);
}

// Clones, unlike SetTree, so the caller keeps its own tree.
ExprHandle::ExprHandle(const CasHeapTree* tree) { SetOwnTree(CasCloneHeapTree(tree, CasHeapAllocate), 1); }

ExprHandle::ExprHandle(const char* text, int evaluate) {
  int scratch = 0;
  AssignText(text, evaluate, &scratch, 1);
}

ExprHandle::ExprHandle(const MbString& text, int evaluate) : ExprHandle(text.Text(), evaluate) {}

ExprHandle::ExprHandle(const MbString& text, int* code, int evaluate, int p3, int p4) {
  const int c = AssignText(text.Text(), evaluate, &p3, p4);
  if (code) *code = c;
}

void ExprHandle::AssignDecimal(const DecimalNumber& d) {
  // Infinities and undefined values become the engine's own leaves, so only finite numbers end up
  // as decimal leaves. AssignDecimalLeaf skips this sorting and stores the number as it comes.
  switch (BcdClassify(&d)) {
    case kDecimalPlusInfinity: return SetTree(CasHeapPlusInfinity());
    case kDecimalMinusInfinity: return SetTree(CasHeapMinusInfinity());
    case kDecimalFinite: return SetTree(CasHeapDecimal(d));
    default: return SetTree(CasHeapUndefined());
  }
}

void ExprHandle::AssignDecimalLeaf(const DecimalNumber& d) { SetTree(CasHeapDecimal(d)); }

void ExprHandle::AssignStored(const uint8_t* image, size_t capacity) {
  SetTree(CasHeapFromStoredFinished(image, capacity));
}

void ExprHandle::AssignName(const MbString* text) { SetTree(CasHeapName(text ? text->Text() : "")); }

void ExprHandle::AssignString(const MbString* text) {
  const char* s = text ? text->Text() : "";
  SetTree(g_stringLeaf ? g_stringLeaf(s) : CasHeapString(s));
}

int ExprHandle::AssignText(const char* text, int evaluate, int* p3, int p4) {
  ReleaseBody();
  // The engine writes into the text it reads (a failure empties it).
  std::vector<char> copy(text ? text : "", (text ? text : "") + std::strlen(text ? text : "") + 1);
  CasHeapTree* tree = nullptr;
  int code = 0;
  {
    BreakRequestKeep keep;
    code = CasEvaluateText(copy.data(), &tree, CasHeapAllocate, evaluate ? 1 : 0, p3, p4);
  }
  if (code) tree = CasMakeErrorTree(code);
  SetTree(tree);
  // SetTree marks the body as ready, so a text that was only parsed has to be reset here. Compare,
  // EqualsInt and FormatText depend on the flag: the first two evaluate a tree that is not ready
  // before reading it.
  if (body_) body_->ready = evaluate ? 1 : 0;
  return code;
}

void ExprHandle::Evaluate() {
  if (IsEmpty()) return;
  // The argument is computed in full before SetTree releases the old body, so the old tree is
  // still there to read.
  SetTree(CasEvaluateHeapTree(body_->tree, CasHeapAllocate));
}

void ExprHandle::Substitute(const ExprHandle& variable, const ExprHandle& value) {
  CasHeapTree* t = nullptr;
  // An empty operand or a failed replacement turns the handle into undefined, not into empty. As
  // with Evaluate, the new tree is built before the old one goes, so the operands may share this
  // handle's body.
  if (!IsEmpty() && !variable.IsEmpty() && !value.IsEmpty())
    t = CasReplaceInHeapTree(body_->tree, variable.body_->tree, value.body_->tree);
  SetTree(t ? t : CasHeapUndefined());
}

void ExprHandle::RoundDecimals(int digits) {
  if (IsEmpty()) return;
  // Rounding works in place, and without Detach the other handles on this body would be rounded
  // too.
  Detach();
  CasRoundTreeDecimals(body_->tree, digits);
}

// --- Reading values ---

DecimalNumber ExprHandle::GetNumber() const {
  if (IsEmpty()) return Undefined();
  const ExprNode* root = CasHeapRoot(body_->tree);
  DecimalNumber d{};
  if (root->op == kOpDecimal) {
    std::memcpy(&d, root->payload, 12);
    return d;
  }
  HeapHolder approx{CasApproxHeapTree(body_->tree)};
  const ExprNode* r = CasHeapRoot(approx.tree);
  if (!r) return Undefined();
  if (r->op == kOpDecimal) {
    std::memcpy(&d, r->payload, 12);
    return d;
  }
  if (r->op == kOpInteger) {
    // Terms that cancel exactly leave the integer 0 rather than a decimal.
    const uint8_t* big = CasHeapBigInt(approx.tree, r);
    if (big && big[1] == 1 && big[2] == 0) return BcdFromInt(0, &d), d;
  }
  const ExprNode* inner = CasHeapFirst(approx.tree, r);
  // A negative result may come as a negation over a positive decimal: for negate(2.5) the leaf's
  // 2.5 is copied and its sign turned, giving -2.5.
  if (r->op == kOpNegate && inner && inner->op == kOpDecimal) {
    std::memcpy(&d, inner->payload, 12);
    BcdNegate(&d);
    return d;
  }
  if (r->op == kOpInfinity || (r->op == kOpNegate && inner && inner->op == kOpInfinity)) {
    // The infinity leaves carry their sign as the engine builds them.
    int sign = 0;
    CasGuarded([&] {
      ExprNode* t = CasTreeFromHeap(approx.tree);
      sign = CasIsPlusInfinity(t) ? 1 : CasIsMinusInfinity(t) ? -1 : 0;
    });
    // Engine memory is reset only at depth 0; inside an outer guarded call its working trees are
    // still in use.
    if (CasTryDepth() == 0) CasMemoryReset();
    if (sign > 0) return BcdSetPlusInfinity(&d), d;
    if (sign < 0) return BcdSetMinusInfinity(&d), d;
  }
  return Undefined();
}

bool ExprHandle::EqualsInt(int k) const {
  if (IsEmpty()) return false;
  HeapHolder evaluated;
  const CasHeapTree* tree = body_->tree;
  if (!body_->ready) tree = evaluated.tree = Evaluated(tree, false);
  const ExprNode* root = CasHeapRoot(tree);
  if (!root) return false;
  // Only the low byte of k is compared, read as signed, so callers have to stay within -128 to
  // 127.
  const auto byte = static_cast<int8_t>(static_cast<uint8_t>(k));
  if (root->op == kOpInteger) {
    const uint8_t* big = CasHeapBigInt(tree, root);
    if (!big) return false;
    // A one-byte magnitude against the signed byte's magnitude.
    const bool negative = (big[0] & 1) != 0;
    if (byte == 0) return big[1] == 1 && big[2] == 0;
    // For k = -5 the number needs its sign bit set, a length of 1 and a magnitude byte of 5. For
    // -128 the negated value is 128, which still fits the unsigned byte.
    return big[1] == 1 && negative == (byte < 0) && big[2] == static_cast<uint8_t>(byte < 0 ? -byte : byte);
  }
  if (root->op == kOpDecimal) {
    DecimalNumber d;
    std::memcpy(&d, root->payload, 12);
    DecimalNumber want{};
    BcdFromInt(byte, &want);
    return BcdEqual(&d, &want) == 1;
  }
  return false;
}

int ExprHandle::FormatText(MbString* out) const {
  *out = "";
  if (IsEmpty()) return 0;
  // An error tree prints as its error text with its code, as the statement
  // entry shows it: an empty text with 0 would pass a failure off as an
  // empty result.
  int code = 0;
  // The third argument tells the formatter that the tree was only parsed. The text comes from the
  // allocator passed in, so it must go back through CasHeapRelease.
  char* text = CasTreeToTextAlloc(body_->tree, CasHeapAllocate, body_->ready == 0, &code);
  if (text) {
    *out = text;
    CasHeapRelease(text);
  }
  return code;
}

int ExprHandle::FormatTextOrString(MbString* out) const {
  if (CasHeapRootOp(GetTree()) == kOpString && body_) {
    const char* s = CasHeapText(body_->tree, CasHeapRoot(body_->tree));
    *out = s ? s : "";
    return 0;
  }
  return FormatText(out);
}

namespace {

// The display settings of FormatTextDisplay: flags 0 and 1 poked into the
// array alone (main memory keeps its own), the display switch on; all of it
// put back on every way out.
class DisplaySettings {
 public:
  DisplaySettings() : flags_(const_cast<uint8_t*>(StupGetFlagArray())), display_(CasGetDisplaySwitch()) {
    // The whole array is saved, not just the two flags, so anything else changed in it while
    // formatting is undone as well.
    std::memcpy(saved_, flags_, kStupFlagCount);
    flags_[0] = 0;
    flags_[1] = 1;
    CasSetDisplaySwitch(1);
  }
  ~DisplaySettings() {
    CasSetDisplaySwitch(display_);
    std::memcpy(flags_, saved_, kStupFlagCount);
  }
  DisplaySettings(const DisplaySettings&) = delete;
  DisplaySettings& operator=(const DisplaySettings&) = delete;

 private:
  uint8_t* flags_;
  uint8_t saved_[kStupFlagCount];
  int display_;
};

}  // namespace

int ExprHandle::FormatTextDisplay(MbString* out) const {
  DisplaySettings scope;
  return FormatText(out);
}

MbString ExprHandle::ToText(int* code) const {
  MbString text;
  const int c = FormatTextDisplay(&text);
  if (code) *code = c;
  return text;
}

MbString ExprHandle::RoundedText(int digits) const {
  ExprHandle copy(GetTree());
  // The constructor from a tree marks its copy as ready; the real flag is carried over so that
  // FormatText treats the copy as it would the original.
  if (body_ && copy.body_) copy.body_->ready = body_->ready;
  copy.RoundDecimals(digits);
  return copy.ToText();
}

// --- Comparison ---

int ExprHandle::Compare(const ExprHandle& other) const {
  // Answers 0 for equal, 1 for greater, 2 for less and 3 for undecidable, as Relate reads them. A
  // tree that is not ready is evaluated into a temporary, so neither operand is changed.
  if (IsEmpty() || other.IsEmpty()) return 3;
  HeapHolder a, b;
  const CasHeapTree* ta = body_->tree;
  const CasHeapTree* tb = other.body_->tree;
  if (!body_->ready) ta = a.tree = Evaluated(ta, true);
  if (!other.body_->ready) tb = b.tree = Evaluated(tb, true);
  if (!ta || !tb || CasHeapRootOp(ta) == kOpError || CasHeapRootOp(tb) == kOpError) return 3;
  return CasCompareHeapTrees(ta, tb);
}

int ExprHandle::Relate(ExprRelation relation, const ExprHandle& other, int* out) const {
  const int c = Compare(other);
  // 2 stands for undecidable, so the result must not be used as a plain truth value. For 3 against
  // 5 Compare gives 2: less, less-or-equal and not-equal then answer 1, the other three 0.
  int r = 2;
  if (c != 3) {
    switch (relation) {
      case kExprNe: r = c != 0; break;
      case kExprEq: r = c == 0; break;
      case kExprGe: r = c != 2; break;
      case kExprGt: r = c == 1; break;
      case kExprLe: r = c != 1; break;
      case kExprLt: r = c == 2; break;
    }
  }
  if (out) *out = r;
  return r;
}

int ExprHandle::Relate(ExprRelation relation, int other, int* out) const {
  return Relate(relation, ExprHandle(other), out);
}

int ExprHandle::Relate(ExprRelation relation, const DecimalNumber& other, int* out) const {
  return Relate(relation, ExprHandle(other, Leaf{}), out);
}

// --- Engine operations ---

namespace {

ExprHandle Result(CasHeapTree* tree) {
  ExprHandle h;
  h.SetTree(tree);
  return h;
}

}  // namespace

ExprHandle ExprHandle::Apply1(int op) const { return Result(CasApplyOp1(op, GetTree())); }
ExprHandle ExprHandle::Apply2(int op, const ExprHandle& b) const {
  return Result(CasApplyOp2(op, GetTree(), b.GetTree()));
}
ExprHandle ExprHandle::Sum(const ExprHandle& other) const {
  // A failure comes back as an empty handle, so callers do not see the error tree, which Apply2
  // itself does pass on. The first validity test looks at the built node, the second at its
  // evaluated value.
  if (IsEmpty() || other.IsEmpty()) return ExprHandle();
  ExprHandle out = Apply2(kOpSum, other);
  if (!out.IsValid()) return ExprHandle();
  out.Evaluate();
  return out.IsValid() ? out : ExprHandle();
}

ExprHandle ExprHandle::Difference(const ExprHandle& other) const {
  if (IsEmpty() || other.IsEmpty()) return ExprHandle();
  ExprHandle out = Apply2(kOpSubtract, other);
  if (!out.IsValid()) return ExprHandle();
  out.Evaluate();
  return out.IsValid() ? out : ExprHandle();
}

ExprHandle ExprHandle::Apply3(int op, const ExprHandle& b, const ExprHandle& c) const {
  return Result(CasApplyOp3(op, GetTree(), b.GetTree(), c.GetTree()));
}
ExprHandle ExprHandle::Apply4(int op, const ExprHandle& b, const ExprHandle& c, const ExprHandle& d) const {
  if (d.IsEmpty()) return ExprHandle();
  return Result(CasApplyOp4(op, GetTree(), b.GetTree(), c.GetTree(), d.GetTree()));
}

ExprHandle ExprHandle::ApplyWithName(int op, const ExprHandle& name) const {
  if (IsEmpty() || name.IsEmpty()) return ExprHandle();
  // A wrong kind of operand is reported as an error tree, while a missing one gives an empty
  // handle: with 3 in place of a name the caller gets kCasWrongType.
  if (name.RootOp() != kOpName) return Result(CasMakeErrorTree(kCasWrongType));
  return Apply2(op, name);
}

ExprHandle ExprHandle::ApplyWithX(int op) const {
  ExprHandle x;
  x.SetTree(CasHeapName("x"));
  return Apply2(op, x);
}

// --- Numeric evaluation at values ---

DecimalNumber CasEvalAtValueCore(const CasHeapTree* tree, const CasHeapTree* variable, const DecimalNumber& value) {
  if (!tree || !variable) {
    DecimalNumber d{};
    BcdSetError(kCasMemory, &d);
    return d;
  }
  CasSwitchScope<CasGetPointEval, CasSetPointEval> point(1);
  return CasEvalAtDecimal(tree, variable, value, nullptr);
}

DecimalNumber CasEvalAtValueQuiet(const CasHeapTree* tree, const CasHeapTree* variable, const DecimalNumber& value,
                                  bool forceReal) {
  CasAtValueSettings settings(forceReal);
  return CasEvalAtValueCore(tree, variable, value);
}

DecimalNumber ExprHandle::NumberAt(const ExprHandle* variable1, const DecimalNumber* value1,
                                   const ExprHandle& variable, const DecimalNumber& value, bool forceReal,
                                   int* status, bool quiet) const {
  if (status) *status = 0;
  const CasHeapTree* tree = GetTree();
  ExprBody* body = body_;
  // The full evaluation, called either at once or after the direct walk has failed. The quiet form
  // does not write st, so for it only the error inside the number tells of a failure.
  auto engine = [&](int* st) {
    // Two variables: the first one's value goes in by substitution.
    HeapHolder substituted;
    const CasHeapTree* t = tree;
    if (variable1 && !variable1->IsEmpty() && t) {
      HeapHolder v{CasHeapDecimal(*value1)};
      t = substituted.tree = CasReplaceInHeapTree(t, variable1->GetTree(), v.tree);
    }
    if (quiet) return CasEvalAtValueQuiet(t, variable.GetTree(), value, forceReal);
    return CasEvalAtDecimalGuarded(t, variable.GetTree(), value, forceReal, st);
  };
  // state steers the later calls: 0 tries the direct walk, 1 means that the walk and then the
  // engine failed, 2 that the engine succeeded where the walk had not. In state 1 one engine
  // success goes back to 0; state 2 stays. It lies in the shared body, so every handle on that
  // body follows the same choice.
  if (!body || body->state != 0) {
    int st = 0;
    const DecimalNumber r = engine(&st);
    if (status) *status = st;
    if (body && body->state != 2 && BcdGetError(&r) == 0 && st == 0) body->state = 0;
    return r;
  }
  // The direct road: names into the slots, a walk over the heap image.
  const uint8_t* name = NameBytes(variable.GetTree());
  const uint8_t* name1 = variable1 ? NameBytes(variable1->GetTree()) : nullptr;
  // Cleared first, so names from an earlier call cannot take part in this one.
  CasNumVarsClear();
  if (name1) {
    CasNumVarSetName(0, name1, *value1);
    if (name) CasNumVarSetName(1, name, value);
  } else if (name) {
    CasNumVarSetName(0, name, value);
  }
  const DecimalNumber direct = CasNumEvaluate(tree);
  const uint16_t error = BcdGetError(&direct);
  // A break is final: going on to the engine would start again the work that was just stopped.
  // state stays 0, because the break says nothing about whether the walk can handle this tree.
  if (error == 0 || error == kCasBreak) return direct;
  // Set before the engine runs, so that a failure there leaves 1; only success raises it to 2.
  body->state = 1;
  int st = 0;
  const DecimalNumber r = engine(&st);
  if (status) *status = st;
  if (BcdGetError(&r) == 0 && st == 0) body->state = 2;
  return r;
}

DecimalNumber ExprHandle::EvalNumberAt(const ExprHandle& variable1, const DecimalNumber& value1,
                                       const ExprHandle& variable2, const DecimalNumber& value2, bool forceReal,
                                       int* status) const {
  if (variable2.IsEmpty()) return NumberAt(nullptr, nullptr, variable1, value1, forceReal, status, false);
  return NumberAt(&variable1, &value1, variable2, value2, forceReal, status, false);
}

DecimalNumber ExprHandle::EvalNumberAt1(const ExprHandle& variable, const DecimalNumber& value, bool forceReal,
                                        int* status) const {
  return NumberAt(nullptr, nullptr, variable, value, forceReal, status, false);
}

DecimalNumber ExprHandle::EvalNumberAt1(const ExprHandle& variable, const DecimalNumber& value, bool forceReal) const {
  return NumberAt(nullptr, nullptr, variable, value, forceReal, nullptr, false);
}

DecimalNumber ExprHandle::EvalNumberAt1(const ExprHandle& variable, const DecimalNumber& value) const {
  return NumberAt(nullptr, nullptr, variable, value, false, nullptr, false);
}

DecimalNumber ExprHandle::EvalNumberAtQuiet(const ExprHandle& variable, const DecimalNumber& value,
                                            bool forceReal) const {
  return NumberAt(nullptr, nullptr, variable, value, forceReal, nullptr, true);
}

// --- Stored form ---

void ExprHandle::SaveStored(DataStream& stream) const {
  BreakRequestKeep keep;
  if (IsEmpty()) {
    stream.WriteInt16(0);
    return;
  }
  std::vector<uint8_t> image;
  const int code = CasGuarded([&] {
    HandheldOrder order(false);
    ExprNode* t = CasTreeFromHeap(body_->tree);
    const int size = CasStoredExprSize(t);
    if (size <= 0) CasThrow(kCasMemory);
    image.assign(static_cast<size_t>(size), 0);
    CasStoreExpr(&t, image.data(), size);
  });
  if (CasTryDepth() == 0) CasMemoryReset();
  if (code) {
    // A tree the stored form cannot hold is saved as none, and the stream
    // says the save is incomplete.
    stream.WriteInt16(0);
    stream.SetErrorGeneral();
    return;
  }
  // The length is written in 16 bits and read back as unsigned: 40000 goes out as -25536 and
  // returns as 40000.
  stream.WriteInt16(static_cast<int16_t>(image.size()));
  stream.WriteBytes(image.data(), static_cast<int32_t>(image.size()));
}

void ExprHandle::LoadStored(DataStream& stream) {
  BreakRequestKeep keep;
  // Released before reading, so each early return below leaves the handle empty.
  ReleaseBody();
  const auto length = static_cast<uint16_t>(stream.ReadInt16());
  if (length == 0 || stream.Failed()) return;
  // Checked before the buffer is allocated, so a damaged length cannot ask for more than the
  // stream can give.
  if (length > stream.MaxReadable()) {
    stream.SetError(kStreamErrBadLength);
    return;
  }
  std::vector<uint8_t> image(length);
  if (stream.ReadBytes(image.data(), length) != length || stream.Failed()) return;
  if (length < 2) return;
  CasHeapTree* tree = nullptr;
  int code = 0;
  {
    HandheldOrder order(true);
    code = CasGuarded([&] {
      ExprNode* t = CasApiLoad(image.data(), image.size());
      // The loaded tree lives in engine memory and must be copied to the heap inside the guard,
      // before the reset below drops it.
      tree = CasCopyTreeWith(t, CasHeapAllocate);
    });
  }
  if (CasTryDepth() == 0) CasMemoryReset();
  if (code) {
    CasFreeTreeWith(tree, CasHeapRelease);
    return;
  }
  SetTree(tree);
}

// --- Pairs ---

ExprPair::ExprPair(const ExprHandle& handle) : ExprHandle(handle) { Refresh(); }

ExprPair::ExprPair(const CasHeapTree* tree) : ExprHandle(tree) { Refresh(); }

ExprPair::ExprPair(const ExprPair& other) : ExprHandle(other), numeric_(other.numeric_) {}

ExprPair& ExprPair::operator=(const ExprPair& other) {
  ExprHandle::operator=(other);
  numeric_ = other.numeric_;
  return *this;
}

ExprPair::~ExprPair() = default;

void ExprPair::SetTree(CasHeapTree* tree) {
  // The main tree has to be in place first, because Refresh derives the numeric form from it.
  ExprHandle::SetTree(tree);
  Refresh();
}

void ExprPair::AssignHandle(const ExprHandle& handle) {
  ExprHandle::operator=(handle);
  Refresh();
}

void ExprPair::Refresh() {
  // Shares the body, then detaches, so CasApproxFractionsHeap works on a private copy and the
  // exact tree stays as it is. An empty main tree gives an empty numeric form.
  numeric_ = static_cast<const ExprHandle&>(*this);
  numeric_.Detach();
  CasHeapTree* tree = numeric_.TakeTree();
  numeric_.SetTree(tree ? CasApproxFractionsHeap(tree) : nullptr);
}

const CasHeapTree* ExprPair::GetTree() const {
  const CasHeapTree* main = ExprHandle::GetTree();
  // Angles follow the angle unit, which the numeric form cannot know of.
  if (CasHeapContainsMatch(main, [](int op) {
        return (op >= kOpSin && op <= kOpAtan) || op == kOpDegreeMark || op == kOpRadianMark;
      }))
    return main;
  // A nonzero state means that NumberAt's direct walk has failed on this body, so the exact tree
  // is used for as long as the state lasts.
  if (body_ && body_->state != 0) return main;
  return numeric_.ExprHandle::GetTree();
}

// --- Services of the handle layer ---

int CasShowErrorMessage(int code) {
  // Codes below 150 go to the system's own message. For the others the text after the first colon
  // is shown, less one space: a text "A: b" appears as "b", and one without a colon appears whole.
  if (code < 150) return SysShowError(code, 0);
  char buffer[52];
  CasErrorText(buffer, sizeof buffer, code);
  const char* text = buffer;
  if (const char* colon = std::strchr(buffer, ':')) {
    text = colon + 1;
    if (*text == ' ') ++text;
  }
  SysMessageBox box;
  box.title = CasMessageText(340);
  box.text = text;
  box.style = kSysBoxStyleError;
  return SysShowMessageBox(box);
}

int CasConfirmClearAll() {
  SysMessageBox box;
  box.title = CasMessageText(160);
  box.text = CasMessageText(161);
  box.style = kSysBoxStyleConfirm;
  return SysShowMessageBox(box);
}

namespace {

ExprNode* ReplaceAnsIn(ExprNode* t) {
  if (!t) return t;
  // Tested before the leaf shortcut, so that a kOpAns node is replaced wherever its op number
  // lies.
  if (t->op == kOpAns) return CasEvalAns(t);
  if (t->op <= kOpString) return t;
  CasDepthGuard guard;
  CasMapArgs(&t, ReplaceAnsIn);
  return t;
}

ExprNode* ReplaceAnsAndFinish(ExprNode* t) {
  int16_t code = 0;
  return CasFinishResult(ReplaceAnsIn(t), &code);
}

}  // namespace

CasHeapTree* CasReplaceAns(const CasHeapTree* tree) {
  // Works on a clone, as the guarded call uses up the tree it is given and this one is const.
  return CasGuardedHeapCall(CasCloneHeapTree(tree, CasHeapAllocate), ReplaceAnsIn);
}

CasHeapTree* CasReplaceAnsAndFinish(const CasHeapTree* tree) {
  return CasGuardedHeapCall(CasCloneHeapTree(tree, CasHeapAllocate), ReplaceAnsAndFinish);
}

CasHeapTree* CasGuardedHeapCall(CasHeapTree* tree, ExprNode* (*function)(ExprNode*)) {
  if (!tree) return nullptr;
  BreakRequestKeep keep;
  // CasApplyGuarded passes a single untyped argument along, so the function pointer travels as
  // that argument and the small lambda casts it back before the call.
  return CasApplyGuarded(tree, reinterpret_cast<void*>(function),
                         [](ExprNode* t, void* fn) { return reinterpret_cast<ExprNode* (*)(ExprNode*)>(fn)(t); });
}

CasHeapTree* CasGuardedHeapCall2(CasHeapTree* tree, void* argument, ExprNode* (*function)(ExprNode*, void*)) {
  if (!tree) return nullptr;
  BreakRequestKeep keep;
  return CasApplyGuarded(tree, argument, function);
}

CasHeapTree* CasEvalTextToHeapTree(const char* text, int* code, int flag) {
  int scratch = 0;
  if (!code) code = &scratch;
  std::vector<char> copy(text ? text : "", (text ? text : "") + std::strlen(text ? text : "") + 1);
  CasHeapTree* tree = nullptr;
  {
    BreakRequestKeep keep;
    *code = CasEvaluateText(copy.data(), &tree, CasHeapAllocate, 1, nullptr, flag);
  }
  if (*code) return CasMakeErrorTree(*code);
  // Byte 5 in strings is turned into a double quote before Ans is replaced, so text that comes in
  // with Ans is not touched by this step.
  CasHeapTree* quoted = CasApplyGuarded(tree, nullptr, [](ExprNode* t, void*) {
    CasReplaceInStrings(&t, "\x05", "\"");
    return t;
  });
  CasHeapTree* result = CasGuardedHeapCall(quoted, ReplaceAnsAndFinish);
  // The later steps can fail without setting a code, so it is read from the error node's first
  // argument. One byte is taken as it is; from two on, the low byte comes first: 44 and 1 give 44
  // + 256 = 300.
  if (CasHeapRootOp(result) == kOpError) {
    const ExprNode* first = CasHeapFirst(result, CasHeapRoot(result));
    const uint8_t* big = first ? CasHeapBigInt(result, first) : nullptr;
    if (big && big[1] >= 1) *code = big[1] >= 2 ? big[2] | (big[3] << 8) : big[2];
  }
  return result;
}

void CasHeapTreeRelease(CasHeapTree** holder) {
  if (!holder) return;
  CasFreeTreeWith(*holder, CasHeapRelease);
  *holder = nullptr;
}

CasStringLeafHook CasSetStringLeafHook(CasStringLeafHook hook) {
  const CasStringLeafHook old = g_stringLeaf;
  g_stringLeaf = hook;
  return old;
}

namespace {

// DecimalNumber::AssignFromText: the text's value when it evaluates to a
// number, an infinity included.
bool NumberOfText(const char* text, DecimalNumber* out) {
  const ExprHandle h(text, 1);
  if (!h.IsValid()) return false;
  const DecimalNumber d = h.GetNumber();
  const DecimalKind kind = BcdClassify(&d);
  if (kind != kDecimalFinite && kind != kDecimalPlusInfinity && kind != kDecimalMinusInfinity) return false;
  *out = d;
  return true;
}

// The toolkit's value fields hold their expressions as opaque trees; here
// they are heap trees, so they live as long as the field that owns them.
int FieldNumberOfText(const char* text, DecimalNumber* out, int) {
  ExprHandle h;
  int scratch = 0;
  if (const int code = h.AssignText(text, 1, &scratch, 1)) return code;
  const DecimalNumber d = h.GetNumber();
  // Stricter than NumberOfText: an infinity is refused here with 32.
  if (BcdClassify(&d) != kDecimalFinite) return 32;
  *out = d;
  return 0;
}

ExprTree* FieldParseText(const char* text, int* code) {
  ExprHandle h;
  int scratch = 0;
  const int c = h.AssignText(text, 0, &scratch, 1);
  if (code) *code = c;
  // Ownership moves to the field, which has to give the tree back through FieldReleaseTree. After
  // a failed parse this is the error tree, not null.
  return reinterpret_cast<ExprTree*>(h.TakeTree());
}

void FieldReleaseTree(ExprTree* tree) { CasFreeTreeWith(reinterpret_cast<CasHeapTree*>(tree), CasHeapRelease); }

int FieldTreeToText(const ExprTree* tree, MbString* out) {
  // The handle clones the field's tree and frees only its clone. It also counts as ready, so the
  // text is formatted as that of an evaluated result.
  const ExprHandle h(reinterpret_cast<const CasHeapTree*>(tree));
  return h.FormatText(out);
}

int FieldEvalEntry(const char* text, int* errorPosition, MbString* displayText) {
  ExprHandle h;
  int position = 0;
  const int code = h.AssignText(text, 1, &position, 1);
  // A position is reported only with an error; after success it is 0 whatever the engine wrote.
  if (errorPosition) *errorPosition = code ? position : 0;
  if (code) return code;
  return h.FormatTextDisplay(displayText);
}

MathEngineServices MathServices() {
  MathEngineServices s;
  s.CasEvaluateToMathNode = CasEvaluateToMathNode;
  s.CasReformatStringInPlace = CasReformatStringInPlace;
  s.CasGetDecimalMode = CasGetDecimalMode;
  s.CasSetDecimalMode = CasSetDecimalMode;
  s.CasAssistSwitchOn = CasAssistSwitchOn;
  s.CasAssistSwitchOff = CasAssistSwitchOff;
  s.CasGetMainEntryFlag = CasGetMainEntryFlag;
  s.CasSetMainEntryFlag = CasSetMainEntryFlag;
  s.CasSetWorkVar = CasSetWorkVar;
  s.CasTakeWorkText = CasTakeWorkText;
  s.CasErrorText = [](char* buffer, int capacity, int code) {
    if (buffer && capacity > 0) CasErrorText(buffer, static_cast<size_t>(capacity), code);
  };
  s.CasStoreAnswerText = CasStoreAnswerText;
  s.CasMoreSolutionsFlag = CasNumericNotice;
  s.CasSetMoreSolutionsFlag = CasSetNumericNotice;
  s.MakeMathResultControl = MakeMathResultControl;
  return s;
}

}  // namespace

void CasInstallHandleServices() {
  DecSetTextEvaluator(NumberOfText);
  AppSetCasMemoryResetHook(CasMemoryReset);
  FieldEngineServices fields;
  fields.evalTextToNumber = FieldNumberOfText;
  fields.parseTextToExpr = FieldParseText;
  fields.showErrorMessage = [](int code) { CasShowErrorMessage(code); };
  fields.releaseTree = FieldReleaseTree;
  fields.treeToText = FieldTreeToText;
  fields.evalEntryText = FieldEvalEntry;
  FieldSetEngineServices(fields);
  MathSetEngineServices(MathServices());
  SysSetAnswerStoreHook(CasStoreAnswerText);
  // The catalogue shows the shorter lists while the symbolic functions are blocked.
  CatalogHooks catalog = CatalogGetHooks();
  // The current hooks were fetched first, so the other catalogue hooks survive when the table is
  // set again.
  catalog.symbolicBlocked = [] { return CasGetSymbolicBlock() != nullptr; };
  CatalogSetHooks(&catalog);
}
