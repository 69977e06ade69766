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
  if (standardNumbers) CasSetDisplaySwitch(1);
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
    CasHeapTree* tree = nullptr;
    int v = g_evaluator(line.data(), &tree, CasHeapAllocate, 2, &errorInfo, restart ? 1 : 0);
    if (v == 0 && errorInfo != 0 && tree && CasHeapRootOp(tree) == kOpError) {
      // The follow-up of an evaluation failed: its code is the answer.
      CasFreeTreeWith(tree, CasHeapRelease);
      tree = nullptr;
      v = errorInfo;
    }
    code = v;
    if (v != 0) {
      if (tree) CasFreeTreeWith(tree, CasHeapRelease);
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
    } else if (tree) {
      if (CasHeapRootOp(tree) == kOpError) {
        result = TextOf(text);
      } else {
        int failure = 0;
        result = CasResultToMathNode(tree, &failure);
        if (failure) {
          // A result that cannot be shown: the line's own text (or nothing
          // when errors are reported), the reason as the code.
          code = failure;
          if (!showErrors) result = TextOf(text);
        } else if (define) {
          NodePosition cursor;
          result = result->InsertTextAt("Define ", 0, &cursor);
        }
      }
      CasFreeTreeWith(tree, CasHeapRelease);
    }
  }
  if (standardNumbers) CasSetDisplaySwitch(0);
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
  const bool decimal = CasGetDecimalMode() == 1;
  if (decimal) CasSetDecimalMode(0);
  NodeRef result = CasEvaluateToMathNode(text, standardNumbers, showErrors, restart, errorInfo, code);
  if (decimal) CasSetDecimalMode(1);
  return result;
}

NodeRef CasEvaluateToMathNodeStandardNoCodes(const MbString& text, bool standardNumbers, bool showErrors,
                                             bool restart) {
  return CasEvaluateToMathNodeStandard(text, standardNumbers, showErrors, restart, nullptr, nullptr);
}
