/*
 * Passes the value fields' number reading, parsing, error display and tree text on to one
 * file-wide set of function pointers, with a fallback where a pointer is null. The expression
 * handles use the same set to make, print and release their trees, so it has to stay installed
 * while handles with trees exist.
 */
#include "ui/field_services.h"


#include "storage/sys_services.h"
#include "ui/mb_string.h"

namespace {

FieldEngineServices g_services;

}  // namespace

FieldEngineServices FieldSetEngineServices(const FieldEngineServices& services) {
  const FieldEngineServices previous = g_services;
  g_services = services;
  return previous;
}

int FieldEvalTextToNumber(const char* text, DecimalNumber* out, int flag) {
  if (g_services.evalTextToNumber) return g_services.evalTextToNumber(text ? text : "", out, flag);
  return 2;
}

ExprTree* CasParseTextToExpr(const char* text, int* code) {
  if (g_services.parseTextToExpr) return g_services.parseTextToExpr(text ? text : "", code);
  if (code) *code = 2;
  return nullptr;
}

void FieldShowEngineError(int code) {
  if (g_services.showErrorMessage) {
    g_services.showErrorMessage(code);
    return;
  }
  SysShowError(code, 0);
}

FieldExpr::FieldExpr(const MbString& text) {
  int code = 0;
  SetTree(CasParseTextToExpr(text.Text(), &code));
}

FieldExpr::FieldExpr(const FieldExpr& other) : body_(other.body_) {
  if (body_) ++body_->count;
}

FieldExpr& FieldExpr::operator=(const FieldExpr& other) {
  // Handles already sharing one body, self-assignment included, stop here; Release could otherwise
  // delete the body that is about to be shared.
  if (body_ == other.body_) return *this;
  Release();
  body_ = other.body_;
  if (body_) ++body_->count;
  return *this;
}

FieldExpr::~FieldExpr() { Release(); }

void FieldExpr::Release() {
  if (!body_) return;
  if (--body_->count == 0) {
    if (body_->tree && g_services.releaseTree) g_services.releaseTree(body_->tree);
    delete body_;
  }
  body_ = nullptr;
}

void FieldExpr::SetTree(ExprTree* tree) {
  Release();
  // A fresh body with count 1 detaches this handle, so copies made earlier keep the old tree.
  body_ = new Body;
  body_->tree = tree;
}

void FieldExpr::ToText(MbString* out, int* code) const {
  int result = 0;
  if (Tree() && g_services.treeToText) {
    result = g_services.treeToText(Tree(), out);
  } else {
    *out = MbString("");
  }
  if (code) *code = result;
}
