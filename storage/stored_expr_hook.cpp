// The store's hook to the expression byte-order converter.
#include "storage/stored_expr_hook.h"

namespace {
McsStoredExprConverter g_converter = nullptr;
}  // namespace

void McsSetStoredExprConverter(McsStoredExprConverter converter) { g_converter = converter; }
McsStoredExprConverter McsGetStoredExprConverter() { return g_converter; }
