// Evaluation of a tree the way a command-line calculation does it, under the
// user's settings (Real or Complex, Standard or Decimal, angle unit, Alg or
// Assist), with the result checked against them and finished for output.
#pragma once

#include "cas/applayer/heap_tree.h"

struct ExprNode;

// tree consumed; approx non-zero asks for a decimal result. Failures come
// back as error nodes (17 a complex number or non-real result in the Real
// setting, 2 LU or QR nested in the tree, 43 a matrix holding lists). The
// approximation switches are left as the evaluation set them.
ExprNode* CasEvaluateWithSettings(ExprNode* tree, int approx);
// The same with approx behind a pointer, the form CasApplyGuarded calls.
ExprNode* CasEvaluateWithSettingsStep(ExprNode* tree, void* approx);
// On a heap tree (consumed), guarded; the Decimal mode is as before afterwards.
CasHeapTree* CasEvaluateHeapWithSettings(CasHeapTree* tree, int approx);
// Whether the last evaluation asked for its result to keep its form.
int CasKeepAsIsSwitch();
