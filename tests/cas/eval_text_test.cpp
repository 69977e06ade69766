// Command text evaluated as statements or parsed, through CasEvaluateText,
// and the string operations built on it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/startup/startup.h"
#include "cas/applayer/heap_services.h"
#include "cas/applayer/heap_text.h"
#include "cas/applayer/heap_tree.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "engine_fixture.h"
#include "storage/setup_flags.h"

namespace {

class EvalTextTest : public StoreEngineTest {
 protected:
  void SetUp() override {
    StoreEngineTest::SetUp();
    StupResetFlags();
    InstallHandheldSoftware();
  }

  // The code and, on success, the printed result.
  std::pair<int, std::string> Eval(const std::string& text, int mode, int* errorInfo = nullptr) {
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back(0);
    CasHeapTree* tree = nullptr;
    const int code = CasEvaluateText(copy.data(), &tree, CasHeapAllocate, mode, errorInfo, 0);
    lastFirstByte_ = copy[0];
    std::string printed;
    if (tree) {
      int c = 0;
      char* p = CasTreeToTextAlloc(tree, CasHeapAllocate, false, &c);
      printed = p ? p : "";
      CasHeapRelease(p);
      lastOp_ = CasHeapRootOp(tree);
      CasFreeTreeWith(tree, CasHeapRelease);
    } else {
      lastOp_ = -1;
    }
    return {code, printed};
  }

  char lastFirstByte_ = 0;
  int lastOp_ = -1;
};

TEST_F(EvalTextTest, Scratch) {
  int info = 0;
  auto r = Eval("1+2", 1, &info);
  EXPECT_EQ(r.first, 0) << info;
  EXPECT_EQ(r.second, "3");
}

}  // namespace
