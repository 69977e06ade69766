// Command text to math trees through the parse path.
#include "cas/applayer/text_math.h"

#include <cstring>
#include <vector>

#include "cas/applayer/heap_text.h"
#include "cas/applayer/result_math.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_handle.h"
#include "math2d/nodes/text_node.h"
#include "storage/mcs_image.h"
#include "storage/messages.h"
#include "storage/sys_services.h"

namespace {

// The message whose first five characters mark a line as an error text.
constexpr int kErrorPrefixMessage = 341;
// A code for which no error box is shown.
constexpr int kCodeWithoutBox = 134;

CasTextEvaluator g_evaluator = CasEvaluateText;

NodeRef TextOf(const MbString& text) { return NodeRef(new TextNode(text)); }

// The engine's answer, released on every way out.
struct HeapResult {
  CasHeapTree* tree = nullptr;
  HeapResult() = default;
  HeapResult(const HeapResult&) = delete;
  HeapResult& operator=(const HeapResult&) = delete;
  ~HeapResult() { Free(); }
  void Free() {
    if (tree) CasFreeTreeWith(tree, CasHeapRelease);
    tree = nullptr;
  }
};

bool BeginsWithErrorPrefix(const MbString& text) {
  if (text.CharCount() < 5) return false;
  const MbString prefix(MsgGetText(kErrorPrefixMessage));
  if (prefix.CharCount() < 5) return false;
  return text.LeftChars(5) == prefix.LeftChars(5);
}

// "define " in any mix of capitals and small letters (two-byte characters
// never match).
bool BeginsWithDefine(const MbString& text) {
  static const char kDefine[] = "define ";
  const char* p = text.Text();
  for (int i = 0; i < 7; ++i) {
    auto c = static_cast<uint8_t>(p[i]);
    if (c == 0 || c >= 0xEC) return false;
    if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
    if (c != static_cast<uint8_t>(kDefine[i])) return false;
  }
  return true;
}

}  // namespace

CasTextEvaluator CasSetMathTextEvaluator(CasTextEvaluator evaluator) {
  const CasTextEvaluator previous = g_evaluator;
  g_evaluator = evaluator ? evaluator : CasEvaluateText;
  return previous;
}

NodeRef CasEvaluateToMathNode(const MbString& text, bool standardNumbers, bool showErrors, bool restart,
                              int32_t* errorInfoOut, int32_t* codeOut) {
  // Cleared on every way out, also when a raise of a caller's calculation
  // passes through.
  struct StandardNumbers {
    bool on;
    explicit StandardNumbers(bool set) : on(set) {
      if (on) CasSetDisplaySwitch(1);
    }
    ~StandardNumbers() {
      if (on) CasSetDisplaySwitch(0);
    }
  } standard(standardNumbers);
  int code = 1;
  int errorInfo = 0;
  NodeRef result;
  if (text.CharCount() == 0) {
    result = TextOf(MbString());
  } else if (BeginsWithErrorPrefix(text)) {
    // An error text shown earlier is not handed to the engine.
    result = TextOf(text);
  } else {
    const bool define = BeginsWithDefine(text);
    const char* handed = text.Text() + (define ? 7 : 0);
    std::vector<char> line(handed, handed + std::strlen(handed) + 1);
    HeapResult tree;
    int v = g_evaluator(line.data(), &tree.tree, CasHeapAllocate, 2, &errorInfo, restart ? 1 : 0);
    if (v == 0 && tree.tree) {
      if (CasHeapRootOp(tree.tree) == kOpError) {
        result = TextOf(text);
      } else {
        // A result that cannot be shown fails as a line that cannot be
        // read: the same box, texts and codes.
        result = CasResultToMathNode(tree.tree, &v);
        if (v == 0 && define) {
          NodePosition cursor;
          result = result->InsertTextAt("Define ", 0, &cursor);
        }
      }
    }
    tree.Free();
    code = v;
    if (v != 0) {
      result = NodeRef();
      if (!showErrors) {
        result = TextOf(text);
      } else {
        // Only a box that was seen and confirmed settles the failure.
        if (v == kCodeWithoutBox || CasShowErrorMessage(v) == kSysBoxOk) code = 0;
        if (code == kCasMemory || code == kCasOverflow || code == kCasNonReal) {
          char message[kCasErrorTextSize];
          result = TextOf(MbString(CasErrorText(message, sizeof message, code)));
        }
      }
    }
  }
  if (errorInfoOut) *errorInfoOut = errorInfo;
  if (codeOut) *codeOut = code;
  return result;
}

NodeRef CasEvaluateToMathNodeNoCodes(const MbString& text, bool standardNumbers, bool showErrors, bool restart) {
  return CasEvaluateToMathNode(text, standardNumbers, showErrors, restart, nullptr, nullptr);
}

NodeRef CasEvaluateToMathNodeStandard(const MbString& text, bool standardNumbers, bool showErrors, bool restart,
                                      int32_t* errorInfo, int32_t* code) {
  const McsChangeBitsGuard bits;
  // The user's Decimal setting comes back on every way out.
  struct ExactForm {
    bool decimal = CasGetDecimalMode() == 1;
    ExactForm() {
      if (decimal) CasSetDecimalMode(0);
    }
    ~ExactForm() {
      if (decimal) CasSetDecimalMode(1);
    }
  } exact;
  return CasEvaluateToMathNode(text, standardNumbers, showErrors, restart, errorInfo, code);
}

NodeRef CasEvaluateToMathNodeStandardNoCodes(const MbString& text, bool standardNumbers, bool showErrors,
                                             bool restart) {
  return CasEvaluateToMathNodeStandard(text, standardNumbers, showErrors, restart, nullptr, nullptr);
}
