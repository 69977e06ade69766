// The calculation memo: answers kept as bytes outside engine memory, keyed by the step,
// the input's bytes and the engine state the step may read; dropped when engine memory
// is reset (the calculation ended) or when they grow past a bound.
#include "cas/algebra/calc_memo.h"

#include <cstddef>
#include <unordered_map>

#include "cas/applayer/eval_with_settings.h"
#include "cas/calculus/dsolve/constants.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/tree_bytes.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "cas/core/variables.h"
#include "numtext/decimal_backend.h"
#include "storage/mcs_image.h"
#include "storage/setup_flags.h"

namespace {

// Inputs up to this size are remembered; the bytes kept stay below the bound.
constexpr int kMaxInputNodes = 400;
constexpr size_t kMaxBytes = size_t{4} << 20;

struct Memo {
  uint32_t epoch = 0;
  size_t bytes = 0;
  std::unordered_map<std::string, std::string> answers;
};

Memo& TheMemo() {
  static Memo memo;
  return memo;
}

// The memo of the present calculation: emptied when engine memory was reset since.
Memo& Current() {
  Memo& m = TheMemo();
  if (m.epoch != CasMemoryEpoch()) {
    m.answers.clear();
    m.bytes = 0;
    m.epoch = CasMemoryEpoch();
  }
  return m;
}

void AppendBytes(std::string* out, const void* p, size_t n) { out->append(static_cast<const char*>(p), n); }
void AppendInt(std::string* out, int32_t v) { AppendBytes(out, &v, sizeof v); }

// What a step may read of the engine besides its input: the switches and per-calculation
// state, the integrator's state (its step budget only with withBudget: the key leaves it
// out, the check for side effects takes it in), the hooks and installed services, the
// catch depth, the names in use, the set-up flags, the decimal backend, the store's local
// level and its count of changes (a variable a step would recall has the value it had).
void AppendState(std::string* out, bool withBudget, bool withIntegration = true) {
  AppendBytes(out, &g_cas.settings, offsetof(CasSettings, workText));
  CasIntegrationState integration = g_cas.integration;
  if (!withBudget) integration.workSteps = 0;
  if (withIntegration) AppendBytes(out, &integration, sizeof integration);
  AppendBytes(out, &g_cas.hooks, sizeof g_cas.hooks);
  AppendBytes(out, &g_cas.numeric, sizeof g_cas.numeric);
  AppendBytes(out, &g_cas.stored, sizeof g_cas.stored);
  AppendInt(out, g_cas.error.depth);
  AppendInt(out, g_cas.appEvalFlag);
  AppendInt(out, g_cas.sortingFlag);
  AppendInt(out, static_cast<int32_t>(g_cas.numSolveBusyFlag));
  AppendInt(out, CasKeepAsIsSwitch());
  AppendInt(out, CasDSolveComplexOn());
  AppendInt(out, BcdGetBackend());
  CasVarLockSnapshot locks;
  CasVarLockSave(&locks);
  AppendBytes(out, &locks, sizeof locks);
  AppendInt(out, static_cast<int32_t>(McsWriteCount()));
  // Without a store, the flags of the array; with one, as the store has them and its local level.
  if (!McsCurrentImage()) {
    AppendBytes(out, StupGetFlagArray(), kStupFlagCount);
    return;
  }
  uint8_t flags[kStupFlagCount];
  StupGetAllFlags(flags);
  AppendBytes(out, flags, kStupFlagCount);
  out->push_back(static_cast<char>(McsGetHeader()->localLevel));
}

// Numbers, names and the arithmetic and elementary functions over them: what no rule of
// the integrator (the only reader of its state) can be reached from.
bool Plain(const ExprNode* t) {
  constexpr int kOpLn = 19;
  constexpr int kOpLog = 20;
  return !CasFindNode(t, [](const ExprNode* n) {
    switch (n->op) {
      case kOpInteger: case kOpDecimal: case kOpName: case kOpFraction: case kOpComplex: case kOpPi:
      case kOpE: case kOpImaginary: case kOpProduct: case kOpSum: case kOpPower: case kOpSqrt:
      case kOpLn: case kOpLog:
        return false;
      default:
        return true;
    }
  });
}

}  // namespace

bool CasMemoFind(CasMemoStep step, const ExprNode* input, CasMemoQuery* query, std::string* answer,
                 const ExprNode* beside) {
  query->key.clear();
  query->state.clear();
  if (!input || CasCountNodes(input) > kMaxInputNodes || CasCountNodes(beside) > kMaxInputNodes) return false;
  Memo& m = Current();
  std::string key(1, static_cast<char>(step));
  CasTreeToBytes(input, &key);
  if (beside) CasTreeToBytes(beside, &key);
  AppendState(&key, false, !Plain(input) || (beside && !Plain(beside)));
  const auto found = m.answers.find(key);
  if (found != m.answers.end()) {
    *answer = found->second;
    return true;
  }
  query->key = std::move(key);
  AppendState(&query->state, true);
  query->epoch = m.epoch;
  return false;
}

void CasMemoKeep(const CasMemoQuery& query, const std::string& answer) {
  if (query.key.empty() || query.epoch != CasMemoryEpoch()) return;
  std::string now;
  AppendState(&now, true);
  if (now != query.state) return;
  Memo& m = Current();
  const size_t size = query.key.size() + answer.size();
  if (m.bytes + size > kMaxBytes) {
    m.answers.clear();
    m.bytes = 0;
  }
  if (m.answers.emplace(query.key, answer).second) m.bytes += size;
}

bool CasMemoFindTree(CasMemoStep step, const ExprNode* input, CasMemoQuery* query, ExprNode** answer,
                     const ExprNode* beside) {
  std::string bytes;
  if (!CasMemoFind(step, input, query, &bytes, beside)) return false;
  *answer = CasTreeFromBytes(bytes);
  return true;
}

void CasMemoKeepTree(const CasMemoQuery& query, const ExprNode* answer) {
  if (query.key.empty() || !answer || CasContainsOp(answer, kOpError)) return;
  std::string bytes;
  CasTreeToBytes(answer, &bytes);
  CasMemoKeep(query, bytes);
}
