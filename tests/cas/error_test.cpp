// Engine errors: nested catch levels, raises that keep the engine memory,
// error nodes and the texts of result codes.
#include <string>
#include <vector>

#include "cas/core/bigint.h"
#include "cas/core/cas_ops.h"
#include "cas/core/engine_services.h"
#include "cas/core/expr_node.h"
#include "cas/core/stored_expr.h"
#include "cas/core/tree_order.h"
#include "engine_fixture.h"
#include "numtext/decimal_backend.h"
#include "storage/sys_services.h"

namespace { inline namespace TLX_UNITY_ID {

using ErrorTest = EngineTest;

// Follows engine errors from the raise to the code the caller gets. A raise ends the body of the
// innermost guarded entry, whose call returns the code, and the levels outside it carry on.
// Assertions on nodes therefore sit inside Run, where the result 0 shows that nothing was raised.
// The remaining tests cover result texts, raises with no level open, break polling and how
// commands combine error codes. Hooks, polls and the backend are shared state, so tests that
// change them set them back.
std::string Text(int code) {
  char buffer[kCasErrorTextSize];
  return CasErrorText(buffer, sizeof buffer, code);
}

TEST_F(ErrorTest, ResultCodeTexts) {
  // Unlisted codes get the generic sentence, but the prefix varies: 3 and -5 carry "ERROR:", while
  // 151, 200 and 999 do not.
  const std::pair<int, const char*> cases[] = {
      {43, "ERROR:Wrong Argument Type"},
      {18, "No Solution"},
      {246, "true"},
      {247, "false"},
      {3, "ERROR:Exception Error Occurred."},
      {999, "Exception Error Occurred."},
      {151, "Exception Error Occurred."},
      {-5, "ERROR:Exception Error Occurred."},
      {106, "Done"},
      {201, "Undefined"},
      {202, "\xEE\x05"},
      {241, "Identity"},
      {4, "ERROR:Insufficient Memory"},
      {29, "ERROR:Timed out.\rThe end condition was not satisfied."},
      {200, "Exception Error Occurred."},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(Text(code), text) << code;
  char tiny[8];
  // The size counts the terminator, so 8 bytes hold the seven characters "ERROR:W" and a null.
  EXPECT_STREQ(CasErrorText(tiny, sizeof tiny, 43), "ERROR:W");
}

TEST_F(ErrorTest, TenLevelsOpenAndTheEleventhIsRefused) {
  for (int i = 0; i < kCasMaxCatchLevels; ++i) ASSERT_EQ(CasTryEnter(), 0);
  // The refusal opens nothing: the depth stays at 10. The levels were entered without matching
  // exits, so CasTryReset closes them all at once.
  EXPECT_EQ(CasTryEnter(), kCasMemory);
  EXPECT_EQ(CasTryDepth(), 10);
  CasTryReset();
  EXPECT_EQ(CasTryDepth(), 0);
}

// Opens levels through guarded entries down to `depth`, raising at the bottom.
int Nest(int depth, int& innermostCode, ExprNode*& kept) {
  // The level just opened already counts in CasTryDepth, so Nest(10) recurses until ten levels are
  // open and raises in the tenth. The ninth body stores the code and returns normally, so the
  // entries above it return 0 and never overwrite innermostCode.
  return CasGuarded([&] {
    if (CasTryDepth() < depth) {
      if (const int code = Nest(depth, innermostCode, kept)) innermostCode = code;
      return;
    }
    CasThrow(kCasDomain);
  });
}

TEST_F(ErrorTest, RaiseTenLevelsDeepReturnsToTheInnermostEntryWithMemoryIntact) {
  ExprNode* kept = nullptr;
  ASSERT_EQ(Run([&] { kept = CasMakeBinary(kOpSum, CasNameX(), CasIntegerFromInt(123456)); }), 0);
  ExprNode* before = nullptr;
  // The copy is made before the raise, so the later comparison shows any change the raise makes to
  // the kept tree.
  ASSERT_EQ(Run([&] { before = CasCopyTree(kept); }), 0);
  int innermost = -1;
  const int outer = Nest(10, innermost, kept);
  EXPECT_EQ(innermost, kCasDomain);  // caught at level 9's entry, which ran on
  EXPECT_EQ(outer, 0);
  EXPECT_EQ(CasTryDepth(), 0);
  EXPECT_TRUE(CasTreesEqual(kept, before));

  // The eleventh nested entry fails with 4.
  int eleventh = -1;
  // The tenth body asks for one more entry. That call returns kCasMemory without running its body,
  // so the domain error is never raised and the tenth body records the 4.
  EXPECT_EQ(Nest(11, eleventh, kept), 0);
  EXPECT_EQ(eleventh, kCasMemory);
}

TEST_F(ErrorTest, ThrowAtDepthTwoContinuesAtTheSecondLevel) {
  int second = -1;
  const int first = Run([&] {
    second = CasGuarded([] { CasThrow(kCasWrongType); });
    // Only the nested level was closed by the raise, so the outer body goes on at depth 1.
    EXPECT_EQ(CasTryDepth(), 1);
  });
  EXPECT_EQ(second, kCasWrongType);
  EXPECT_EQ(first, 0);
}

// Filled by the hook in the order of the raises.
std::vector<int> g_unguarded;
void RecordUnguarded(int code) { g_unguarded.push_back(code); }

// Installs the recording hook for a test's duration.
struct RecordUnguardedRaises {
  // Starts from an empty record and keeps the hook that was in place, so that the destructor can
  // put it back however the scope is left.
  RecordUnguardedRaises() {
    g_unguarded.clear();
    previous = CasSetUnguardedRaiseHook(RecordUnguarded);
  }
  ~RecordUnguardedRaises() { CasSetUnguardedRaiseHook(previous); }
  CasUnguardedRaiseHook previous;
};

TEST_F(ErrorTest, ThrowRestoresTheBackendOfTheFirstLevel) {
  // Selected before the entry because a level remembers the backend current when it opens. The
  // body's change to 4 must be undone by the raise.
  BcdSelectBackend(1);
  EXPECT_EQ(Run([] {
              BcdSelectBackend(4);
              CasThrow(kCasDomain);
            }),
            kCasDomain);
  EXPECT_EQ(BcdGetBackend(), 1);
}

// With no level open nothing happens: no backend is selected, no level closed, the caller goes
// on. The hook hears of it; by default it stops the builds that tests run, loudly.
TEST_F(ErrorTest, ARaiseWithNoLevelOpenReturnsAndTellsTheHook) {
  ASSERT_EQ(Run([] { BcdSelectBackend(4); }), 0);  // the first level remembered backend 1...
  BcdSelectBackend(4);                              // ...which is not the current one now
  {
    // The inner scope ends before the death tests below, which need the default hook back in
    // place.
    RecordUnguardedRaises recording;
    CasThrow(kCasDomain);
    CasThrowText("abc");
    EXPECT_EQ(g_unguarded, (std::vector<int>{kCasDomain, kCasThrownText}));
    EXPECT_EQ(CasTryDepth(), 0);
    EXPECT_EQ(BcdGetBackend(), 4);
    EXPECT_EQ(std::string(CasThrownMessage()), "abc");
  }
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
  // The default hook stops only some builds. In the others the raise simply returns and the death
  // expectation would fail, hence the condition.
  EXPECT_DEATH(CasThrow(kCasDomain), "error 16 raised outside a guarded entry");
  EXPECT_DEATH(CasThrowText("x"), "error 200 raised outside a guarded entry");
#endif
  BcdSelectBackend(1);
}

// A reader of stored bytes called with no level open stops at its first refusal (null) instead
// of reading on past it.
TEST_F(ErrorTest, AStoredImageReadWithNoLevelOpenStopsAtTheRefusal) {
  RecordUnguardedRaises recording;
  const uint8_t cut[] = {0x40, 0x00, 0x99, 0x01};  // a size word far past the bytes, an unknown node
  // Reading starts after the two size bytes, at the node itself.
  const uint8_t* pos = cut + 2;
  EXPECT_EQ(CasReadStoredNode(&pos, cut + sizeof cut), nullptr);
  // Exactly one recorded code proves that the reader gave up at once, since reading on could raise
  // again.
  EXPECT_EQ(g_unguarded, std::vector<int>{kCasBadStoredExpr});
  EXPECT_EQ(CasTryDepth(), 0);
}

TEST_F(ErrorTest, ThrowTextKeepsTwentyCharacters) {
  EXPECT_EQ(Run([] { CasThrowText("Failed to allocate the whole heap"); }), kCasThrownText);
  // The length is given explicitly, so the check does not rely on a terminator after the twentieth
  // character.
  EXPECT_EQ(std::string(CasThrownMessage(), 20), "Failed to allocate t");
}

int PendingBreak() { return kCasBreak; }
int SecondBreak() { return 1; }

TEST_F(ErrorTest, BreakPolls) {
  EXPECT_EQ(Run([] { CasCheckBreak(); }), 0);
  // A nonzero answer from the second poll is raised as kCasStop, whatever its value. The first
  // poll's answer is itself the code raised, and it wins when both answer.
  CasSetBreakPolls(nullptr, SecondBreak);
  EXPECT_EQ(Run([] { CasCheckBreak(); }), kCasStop);
  CasSetBreakPolls(PendingBreak, SecondBreak);
  EXPECT_EQ(Run([] { CasCheckBreak(); }), kCasBreak);
  CasSetBreakPolls(nullptr, nullptr);
}

uint16_t HostBreak() { return 1; }

TEST_F(ErrorTest, WithoutAPollOfItsOwnTheEngineAsksTheStoresInterruptQuery) {
  CasSetBreakPolls(nullptr, nullptr);
  SysSetInterruptSource(HostBreak);
  EXPECT_EQ(CasPollPendingBreak(), 1);
  EXPECT_EQ(Run([] { CasCheckBreak(); }), 1);
  // The interrupt source still answers 1 at this point, so a result of 7 can come only from the
  // installed poll.
  CasSetBreakPolls([] { return 7; }, nullptr);  // an installed poll takes precedence
  EXPECT_EQ(CasPollPendingBreak(), 7);
  CasSetBreakPolls(nullptr, nullptr);
  SysSetInterruptSource(nullptr);
  EXPECT_EQ(CasPollPendingBreak(), 0);
}

TEST_F(ErrorTest, FailWithErrorKeepsTheFirstHardCode) {
  ASSERT_EQ(Run([] {
              ExprNode* cmd = CasMakeUnary(kOpExpand, CasMakeError(kCasDomain));
              // The new code is hard, so it wins over the domain error in the argument. In the
              // next case the new code is soft and the argument's hard code is kept instead.
              ExprNode* err = CasFailWithError(cmd, kCasWrongType);
              EXPECT_TRUE(CasIsErrorCode(err, kCasWrongType));
              EXPECT_EQ(err->argc, 1);

              cmd = CasMakeUnary(kOpExpand, CasMakeError(kCasDomain));
              err = CasFailWithError(cmd, kCasNoSolution);
              EXPECT_EQ(err->argc, 1);
              EXPECT_TRUE(CasIsErrorCode(err, kCasDomain));

              cmd = CasMakeBinary(kOpExpand, CasMakeError(kCasUndefined), CasMakeError(kCasTrue));
              err = CasFailWithError(cmd, kCasNoSolution);
              // Two codes from the arguments and the new one make three.
              EXPECT_EQ(err->argc, 3);  // all soft: merged
            }),
            0);
}

TEST_F(ErrorTest, FindAndPropagateErrorCodes) {
  ASSERT_EQ(Run([] {
              ExprNode* list = CasMakeBinary(kOpList, CasIntegerFromByte(1), CasMakeError(kCasUndefined));
              CasAppendArg(list, CasMakeError(kCasDimension));
              // The search passes over the soft undefined code in front and reports the hard one
              // behind it. CasFirstErrorCode, below, does report a soft code.
              EXPECT_EQ(CasFindErrorCode(list), kCasDimension);
              EXPECT_EQ(CasFirstErrorCode(CasMakeUnary(kOpList, CasMakeError(kCasUndefined))), kCasUndefined);

              ExprNode* cmd = CasMakeBinary(kOpExpand, CasNameX(), CasMakeError(kCasDomain));
              // Takes the pointer's address because the whole command is replaced by its
              // argument's error. Without an error the command stays as it is.
              EXPECT_TRUE(CasPropagateArgError(&cmd));
              EXPECT_TRUE(CasIsErrorCode(cmd, kCasDomain));
              ExprNode* fine = CasMakeUnary(kOpExpand, CasNameX());
              EXPECT_FALSE(CasPropagateArgError(&fine));
              EXPECT_EQ(fine->op, kOpExpand);
            }),
            0);
}

}}  // namespace
