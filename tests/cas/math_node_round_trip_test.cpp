// The round trip between the engine's linear text and two-dimensional math:
// for a text t, s1 is the linear text of t's math tree and s2 that of s1's;
// s2 equals s1, and the engine parses s1 as it parses t (or to a tree that
// is the same once both are in display form; rows of the table marked
// "value" to the same values at random points). The texts are the rows of
// mathnode_examples.tsv, the linear texts the template kinds write, lines
// with arguments no template slot holds, and expressions from a generator
// with a fixed seed.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "cas/applayer/heap_services.h"
#include "cas/applayer/heap_text.h"
#include "cas/applayer/heap_tree.h"
#include "cas/applayer/text_math.h"
#include "cas/core/cas_settings.h"
#include "cas/core/printer.h"
#include "engine_fixture.h"
#include "example_runner.h"
#include "storage/setup_flags.h"

namespace { inline namespace TLX_UNITY_ID {

namespace fs = std::filesystem;

// The parse of a text on the parse path: the heap tree, or the code.
struct Parsed {
  CasHeapTree* tree = nullptr;
  int code = 0;
  Parsed() = default;
  Parsed(const Parsed&) = delete;
  Parsed& operator=(const Parsed&) = delete;
  ~Parsed() {
    if (tree) CasFreeTreeWith(tree, CasHeapRelease);
  }
  std::string Printed() const {
    if (!tree) return "code " + std::to_string(code);
    int c = 0;
    char* p = CasTreeToTextAlloc(tree, CasHeapAllocate, true, &c);
    std::string out = p ? p : "";
    CasHeapRelease(p);
    return out;
  }
};

void Parse(const std::string& text, Parsed* out) {
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back(0);
  int info = 0;
  out->code = CasEvaluateText(copy.data(), &out->tree, CasHeapAllocate, 2, &info, 1);
}

// The two parses in the engine's form for two-dimensional output, the form
// the math trees show: equal when the linear text kept the meaning, also
// where the display form differs from the entered one (a power of one half
// shows as a root, a product with a quotient as a fraction).
bool SameShown(const CasHeapTree* a, const CasHeapTree* b) {
  auto prepared = [](const CasHeapTree* t) {
    return CasApplyGuarded(CasCloneHeapTree(t, CasHeapAllocate), nullptr,
                           [](ExprNode* tree, void*) { return CasTwoDimPrepare(tree); });
  };
  CasHeapTree* pa = prepared(a);
  CasHeapTree* pb = prepared(b);
  const bool same = pa && pb && CasCompareHeapTrees(pa, pb) == 0;
  if (pa) CasFreeTreeWith(pa, CasHeapRelease);
  if (pb) CasFreeTreeWith(pb, CasHeapRelease);
  return same;
}

std::string LinearOf(const std::string& text) {
  int32_t code = 0;
  const NodeRef n = CasEvaluateToMathNode(MbString(text.c_str()), false, false, true, nullptr, &code);
  return n->ToLinearText(nullptr).Text();
}

class MathNodeRoundTripTest : public StoreEngineTest {
 protected:
  void SetUp() override {
    StoreEngineTest::SetUp();
    StupResetFlags();
    InstallHandheldSoftware();
  }

  // One text through the round trip; byValue allows parses of another form
  // that agree in value.
  void Check(const std::string& t, bool byValue) {
    const std::string s1 = LinearOf(t);
    const std::string s2 = LinearOf(s1);
    Parsed p0, p1;
    Parse(t, &p0);
    Parse(s1, &p1);
    bool same = p0.tree && p1.tree ? CasCompareHeapTrees(p0.tree, p1.tree) == 0
                                   : !p0.tree && !p1.tree && p0.code == p1.code;
    if (!same && p0.tree && p1.tree) same = SameShown(p0.tree, p1.tree);
    std::string why;
    if (!same && byValue && p0.tree && p1.tree) same = examples::Compare("value", s1, t, t, &why);
    EXPECT_TRUE(s2 == s1 && same) << "t:  " << examples::ToUtf8(t) << "\ns1: " << examples::ToUtf8(s1)
                                  << "\ns2: " << examples::ToUtf8(s2) << "\nparse of t:  "
                                  << examples::ToUtf8(p0.Printed()) << "\nparse of s1: "
                                  << examples::ToUtf8(p1.Printed()) << "\n" << why;
    ++checked;
  }

  int checked = 0;
};

// Expressions of the kinds the templates show, nested at most four deep.
class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  std::string Expression(int depth) {
    if (depth >= 4) return Leaf();
    switch (Random(30)) {
      case 0: case 1: case 2: return Leaf();
      case 3: return Expression(depth + 1) + "+" + Expression(depth + 1);
      case 4: return Expression(depth + 1) + "-" + Expression(depth + 1);
      case 5: return Expression(depth + 1) + "*" + Expression(depth + 1);
      case 6: return Expression(depth + 1) + "/" + Expression(depth + 1);
      case 7: return Expression(depth + 1) + "^" + Leaf();
      case 8: return "-" + Expression(depth + 1);
      case 9: return "(" + Expression(depth + 1) + ")";
      case 10: return "\xEE\x50(" + Expression(depth + 1) + ")";
      case 11: return "abs(" + Expression(depth + 1) + ")";
      case 12: return Pick({"sin(", "ln("}) + Expression(depth + 1) + ")";
      case 13: return Random(2) ? "log(" + Expression(depth + 1) + ")" : "log(" + Leaf() + "," + Expression(depth + 1) + ")";
      case 14: return "(" + Expression(depth + 1) + ")/(" + Expression(depth + 1) + ")";
      case 15: return Pick({"\xEE\x51(", "\xEE\x52("}) + Expression(depth + 1) + ",k,1,n)";
      case 16: return "\xEE\x53(" + Expression(depth + 1) + ",x" + (Random(2) ? "," + Leaf() + "," + Leaf() : "") + ")";
      case 17:
        return "lim(" + Expression(depth + 1) + ",x," + Leaf() + (Random(2) ? Pick({",1)", ",-1)"}) : ")");
      case 18: return "diff(" + Expression(depth + 1) + ",x" + (Random(2) ? "," + Pick({"2", "3"}) : "") + ")";
      case 19: return "{" + Expression(depth + 1) + "," + Expression(depth + 1) + "}";
      case 20:
        return "[[" + Expression(depth + 1) + "," + Leaf() + "],[" + Leaf() + "," + Expression(depth + 1) + "]]";
      case 21: return Expression(depth + 1) + Pick({"=", "<", ">", "\xEE\x12", "\xEE\x13", "\xEE\x11"}) + Expression(depth + 1);
      case 22:
        return "piecewise(" + Name() + Pick({"<", ">"}) + Leaf() + "," + Expression(depth + 1) + "," +
               Expression(depth + 1) + ")";
      case 23:
        return Random(2) ? "solve(" + Name() + "+" + Leaf() + "=" + Leaf() + "," + Name() + ")"
                         : "solve({x+y=" + Leaf() + ",x-y=" + Leaf() + "},{x,y})";
      case 24: return "heaviside(" + Expression(depth + 1) + ")";
      case 25: return "delta(" + Expression(depth + 1) + (Random(2) ? "," + Pick({"1", "2"}) : "") + ")";
      case 26: return "gamma(" + Expression(depth + 1) + ")";
      case 27: return Pick({"laplace(", "invLaplace("}) + Expression(depth + 1) + ",t,s)";
      case 28: return Pick({"fourier(", "invFourier("}) + Expression(depth + 1) + ",x,w)";
      default: return Expression(depth + 1) + "*(" + Expression(depth + 1) + "+" + Leaf() + ")";
    }
  }

 private:
  int Random(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }
  std::string Pick(std::initializer_list<const char*> options) {
    return *(options.begin() + Random(static_cast<int>(options.size())));
  }
  std::string Name() { return Pick({"x", "y", "a", "b"}); }
  std::string Leaf() { return Random(2) ? Name() : std::to_string(Random(12)); }

  std::mt19937 rng_;
};

}  // namespace TLX_UNITY_ID
}  // namespace

TEST_F(MathNodeRoundTripTest, TheTablesTexts) {
  const fs::path table = fs::path(TLX_TEST_DATA).parent_path() / "mathnode_examples.tsv";
  std::string error;
  const std::vector<examples::Row> rows = examples::ReadTable(table.string(), &error);
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_GT(rows.size(), 20u);
  // Rows marked "value" may parse to another form of the same value.
  for (const examples::Row& row : rows)
    Check(examples::EditorText(examples::Unescape(row.input)), row.compare.find("value") != std::string::npos);
}

TEST_F(MathNodeRoundTripTest, TheTemplatesLinearTexts) {
  const char* const texts[] = {
      "((1)/(x))", "((x+1)/(x-1))", "\xEE\x50(x)", "()", " abs(x)", "x^(2)", "((x)^(1/2))", "((x)^(1/(3)))",
      "\xEE\x51(i,i,1,n)", "\xEE\x52(k,k,1,5)", "\xEE\x53(f,x)", "\xEE\x53(x^(2),x,0,1)", " lim(((1)/(x)),x,0)",
      " lim(((1)/(x)),x,0,+1)", " lim(((1)/(x)),x,0,-1)", "[[a,b],[c,d]]", "[[1,2,3]]", "{a,b}",
      "solve({x+y=1,x-y=3},{x,y})", "solve({x^(2)=4},{x})", " diff(x^(2),x)", "diff(x^(3),x,2)", "diff(f,x,1)",
      " log(2,x)", " log(10,100)", " delta(x)", " delta(x,2)", " heaviside(x)", " heaviside(x-1)", " gamma(5)",
      " laplace(t,t,s)", " invlaplace(((1)/(s)),s,t)", " fourier(x,x,w)", " invfourier(w,w,x)",
      "piecewise(x<0,x,-x)", "piecewise(x<0,-1,piecewise(x>0,1,0))", "piecewise(x>0,x,)",
      "piecewise(x>0,x,piecewise(x<-1,-x,1/0))", "0.333333333333333", "2\xEE\x92(x+1)",
  };
  for (const char* t : texts) Check(t, false);
}

TEST_F(MathNodeRoundTripTest, ArgumentsATemplateHasNoSlotForAreKept) {
  // A side of unknown sign, a constant of integration, a step, a fourth
  // transform argument: such lines show as printed, and parse as typed.
  const char* const texts[] = {
      "lim(f,x,0,a)",        "lim(1/x,x,0,0)",      "\xEE\x53(f,x,c)", "\xEE\x51(k,k,1,n,2)", "\xEE\x52(k,k,1,n,2)",
      "invLaplace(F,s,t,1)", "laplace(f,t,s,1)",
  };
  for (const char* t : texts) Check(t, false);
}

TEST_F(MathNodeRoundTripTest, GeneratedExpressions) {
  Generator gen(20240611);
  std::set<std::string> seen;
  for (int i = 0; seen.size() < 2000 && i < 20000; ++i) {
    const std::string t = gen.Expression(0);
    if (!seen.insert(t).second) continue;
    Check(t, false);
  }
  EXPECT_EQ(seen.size(), 2000u);
}
