// Fixture of the polynomial tests: command text parsed or evaluated into
// trees, and trees shown as the printed result.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cas/core/cas_error.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/parse_text.h"
#include "cas/core/printer.h"
#include "cas/core/result_finish.h"
#include "cas/core/text_out.h"
#include "cas/core/tree_search.h"
#include "numtext/number_text.h"
#include "command_text_util.h"
#include "engine_fixture.h"
#include "example_runner.h"

class PolyTest : public StoreEngineTest {
 public:
  // A copy of t (borrowed) with the decimal value v put for the name x,
  // written with the given format before it is read as a handheld decimal.
  static ExprNode* CopyWithValue(const ExprNode* t, const ExprNode* x, double v, const char* format = "%.17g") {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    DecimalNumber d;
    BcdFromText(command_text::Hh(text).c_str(), &d);
    ExprNode* value = CasDecimalLeaf(d);
    ExprNode* s = CasCopyTree(t);
    CasSubstitute(&s, x, value, true);
    CasFreeTree(value);
    return s;
  }

  // The tree of a UTF-8 command text, parsed but not evaluated.
  ExprNode* Parse(const std::string& utf8) {
    std::string text = examples::Unescape(utf8);
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    int32_t pos = 0;
    int16_t code = 0;
    ExprNode* t = CasParseText(buffer.data(), &pos, &code);
    EXPECT_NE(t, nullptr) << utf8;
    return t;
  }
  ExprNode* Eval(const std::string& utf8) { return CasEval(Parse(utf8)); }
  // The printed form of the evaluated command text.
  std::string EvalShow(const std::string& utf8) {
    ExprNode* t = Eval(utf8);
    std::string s = Show(t);
    CasFreeTree(t);
    return s;
  }
  // The printed form of t (borrowed), in UTF-8.
  std::string Show(const ExprNode* t) {
    static char buffer[kCasTextBufferSize];
    if (!t) return "null";
    CasPrintTreeFresh(CasPrepareOutput(CasCopyTree(t), true), buffer);
    return examples::ToUtf8(buffer);
  }
};
