// The calculation memo: answers kept as bytes outside engine memory, keyed by the step,
// the input's bytes and the engine state the step may read; dropped when engine memory
// is reset (the calculation ended) or when they grow past a bound.
#include "cas/algebra/calc_memo.h"

#include <cstddef>
#include <cstring>
#include <unordered_map>

#include "cas/algebra/collect.h"
#include "cas/algebra/logic.h"
#include "cas/algebra/simplify.h"
#include "cas/algebra/systems.h"
#include "cas/applayer/eval_with_settings.h"
#include "cas/calculus/dsolve/constants.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/calculus/integration/rational_integration.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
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

// The integrator's state but its step budget: the steps a step spent are kept with its
// answer and charged again.
CasIntegrationState IntegrationWithoutBudget() {
  CasIntegrationState integration = g_cas.integration;
  integration.workSteps = 0;
  return integration;
}

// The set-up flags as StupGetAllFlags reads them from the store: read again only when the
// store or its count of changes or the flag array changed within this calculation (the
// read of the store's variable was half the work of asking the memo).
const uint8_t* StoredFlags() {
  static struct {
    uint32_t epoch = 0;
    const uint8_t* image = nullptr;
    uint32_t writes = 0;
    bool valid = false;
    uint8_t array[kStupFlagCount] = {};
    uint8_t flags[kStupFlagCount] = {};
  } cache;
  const uint8_t* image = McsCurrentImage();
  const uint32_t writes = McsWriteCount();
  const uint8_t* array = StupGetFlagArray();
  if (!cache.valid || cache.epoch != CasMemoryEpoch() || cache.image != image || cache.writes != writes ||
      std::memcmp(cache.array, array, kStupFlagCount) != 0) {
    StupGetAllFlags(cache.flags);
    std::memcpy(cache.array, array, kStupFlagCount);
    cache.epoch = CasMemoryEpoch();
    cache.image = image;
    cache.writes = writes;
    cache.valid = true;
  }
  return cache.flags;
}

// What a step may read of the engine besides its input: the integrator's state first (left
// out of the key of plain algebra, which no integration rule can be reached from), then
// the switches and per-calculation state, the hooks and installed services, the catch
// depth, the nesting the modules keep, the names in use, the set-up flags, the decimal
// backend, the store's local level and its count of changes (a variable a step would
// recall has the value it had).
void AppendState(std::string* out, bool withIntegration = true, bool withScopes = true) {
  out->reserve(out->size() + 2048);
  if (withIntegration) {
    const CasIntegrationState integration = IntegrationWithoutBudget();
    AppendBytes(out, &integration, sizeof integration);
  }
  AppendBytes(out, &g_cas.settings, offsetof(CasSettings, workText));
  AppendBytes(out, &g_cas.hooks, sizeof g_cas.hooks);
  AppendBytes(out, &g_cas.numeric, sizeof g_cas.numeric);
  AppendBytes(out, &g_cas.stored, sizeof g_cas.stored);
  if (withScopes) AppendInt(out, g_cas.error.depth);
  AppendInt(out, g_cas.appEvalFlag);
  AppendInt(out, g_cas.sortingFlag);
  AppendInt(out, static_cast<int32_t>(g_cas.numSolveBusyFlag));
  AppendInt(out, CasKeepAsIsSwitch());
  AppendInt(out, CasDSolveComplexOn());
  // The nesting the modules keep beside the engine state.
  AppendInt(out, CasRationalRestPasses());
  AppendInt(out, CasSimplifyPassFlags());
  AppendInt(out, CasCollectFlags());
  AppendInt(out, CasConditionDistributionNesting());
  AppendInt(out, CasSystemsBranchDepth());
  AppendInt(out, CasSystemsBranchCount());
  AppendInt(out, CasSystemsSplitDepth());
  AppendInt(out, BcdGetBackend());
  if (withScopes) {
    CasVarLockSnapshot locks;
    CasVarLockSave(&locks);
    AppendBytes(out, &locks, sizeof locks);
  }
  AppendInt(out, static_cast<int32_t>(McsWriteCount()));
  // Without a store, the flags of the array; with one, as the store has them and its local level.
  if (!McsCurrentImage()) {
    AppendBytes(out, StupGetFlagArray(), kStupFlagCount);
    return;
  }
  AppendBytes(out, StoredFlags(), kStupFlagCount);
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

// A polynomial over names with rational coefficients whose names are all in use or all
// free: how deep the catch levels around the step nest and which other names are in use
// do not change its square-free form (the one thing a name in use changes is whether
// the name is recalled, and no temporary name is made), and the integrator reaches the
// same root under a substitution's name and within the simplifier's candidates (three
// square-free forms of 1 - x^2 in ∫x·sin⁻¹(x)). *inUse: its names are in use.
bool ScopeFreePolynomial(const ExprNode* t, bool* inUse) {
  int used = 0;
  int free = 0;
  const bool other = CasFindNode(t, [&](const ExprNode* n) {
    switch (n->op) {
      case kOpName:
        ++(CasVarNameFree(n) ? free : used);
        return false;
      case kOpInteger: case kOpFraction: case kOpSum: case kOpProduct:
        return false;
      case kOpPower:
        return n->argc != 2 || CasGetArg(n, 1)->op != kOpInteger || CasNumberSign(CasGetArg(n, 1)) < 0;
      default:
        return true;
    }
  });
  *inUse = used > 0;
  return !other && (used == 0 || free == 0);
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
  const bool integration = !Plain(input) || (beside && !Plain(beside));
  bool scopeFree = false;
  if (step == CasMemoStep::kSquareFreeRoot && !beside) {
    bool inUse = false;
    scopeFree = ScopeFreePolynomial(input, &inUse);
    key.push_back(static_cast<char>(scopeFree ? (inUse ? 1 : 0) : 2));
  }
  AppendState(&key, integration, !scopeFree);
  const auto found = m.answers.find(key);
  if (found != m.answers.end()) {
    // What the step left in the integrator's state is left again (the flags it raises),
    // and the steps it spent are spent again, so that the budget runs out (with its
    // error) where it would have run out working the answer out.
    const std::string& kept = found->second;
    uint32_t steps = 0;
    std::memcpy(&steps, kept.data(), sizeof steps);
    size_t at = sizeof steps + 1;
    if (kept[sizeof steps]) {
      CasIntegrationState after;
      std::memcpy(&after, kept.data() + at, sizeof after);
      after.workSteps = g_cas.integration.workSteps;
      g_cas.integration = after;
      at += sizeof after;
    }
    const uint64_t spent = uint64_t{g_cas.integration.workSteps} + steps;
    if (spent > kCasIntegrationStepBudget) {
      g_cas.integration.workSteps = kCasIntegrationStepBudget;
      CasThrow(kCasMemory);
    }
    g_cas.integration.workSteps = static_cast<uint32_t>(spent);
    answer->assign(kept, at, std::string::npos);
    return true;
  }
  query->key = std::move(key);
  query->integration = integration;
  AppendState(&query->state);
  query->steps = g_cas.integration.workSteps;
  query->epoch = m.epoch;
  return false;
}

void CasMemoKeep(const CasMemoQuery& query, const std::string& answer) {
  if (query.key.empty() || query.epoch != CasMemoryEpoch()) return;
  std::string now;
  AppendState(&now);
  // A step keyed by the integrator's state may change it (the flags the rules raise):
  // the state it leaves is kept with the answer. Anything else it changed (a counter, a
  // switch) keeps the answer out.
  const size_t block = sizeof(CasIntegrationState);
  const bool integrationChanged = now.compare(0, block, query.state, 0, block) != 0;
  if (now.compare(block, std::string::npos, query.state, block, std::string::npos) != 0 ||
      (integrationChanged && !query.integration) || g_cas.integration.workSteps < query.steps)
    return;
  const uint32_t steps = g_cas.integration.workSteps - query.steps;
  std::string kept(reinterpret_cast<const char*>(&steps), sizeof steps);
  kept.push_back(integrationChanged ? 1 : 0);
  if (integrationChanged) {
    const CasIntegrationState after = IntegrationWithoutBudget();
    kept.append(reinterpret_cast<const char*>(&after), sizeof after);
  }
  kept += answer;
  Memo& m = Current();
  const size_t size = query.key.size() + kept.size();
  if (m.bytes + size > kMaxBytes) {
    m.answers.clear();
    m.bytes = 0;
  }
  if (m.answers.emplace(query.key, std::move(kept)).second) m.bytes += size;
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
