// The services of the engine above the toolkit that the value fields call:
// reading a text as a number, parsing it into an expression, showing an
// engine error, and a counted handle on its trees. The engine installs them; without
// it a number is read as plain number text and an expression does not parse.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

class MbString;
struct ExprTree;  // the engine's expression tree, opaque here

struct FieldEngineServices {
  // 0 and the value; 2 syntax error; 32 not a real number.
  int (*evalTextToNumber)(const char* text, DecimalNumber* out, int flag) = nullptr;
  // The tree (an error tree on failure; the caller owns it) and the engine's code.
  ExprTree* (*parseTextToExpr)(const char* text, int* code) = nullptr;
  void (*showErrorMessage)(int code) = nullptr;
  void (*releaseTree)(ExprTree* tree) = nullptr;
  // The tree as display text; 0 or the engine's code.
  int (*treeToText)(const ExprTree* tree, MbString* out) = nullptr;
};

// Installs the services (every pointer replaced); returns the previous set.
FieldEngineServices FieldSetEngineServices(const FieldEngineServices& services);

// The installed number reader (2 when none is installed).
int FieldEvalTextToNumber(const char* text, DecimalNumber* out, int flag);
ExprTree* CasParseTextToExpr(const char* text, int* code);
// The box for an engine code.
void FieldShowEngineError(int code);

// A counted handle around an expression tree: copies share the tree, the
// last one releases it.
class FieldExpr {
 public:
  FieldExpr() = default;
  // Parses text into the handle's tree.
  explicit FieldExpr(const MbString& text);
  FieldExpr(const FieldExpr& other);
  FieldExpr& operator=(const FieldExpr& other);
  ~FieldExpr();

  // Releases the old tree and takes ownership of tree (null for none).
  void SetTree(ExprTree* tree);
  ExprTree* Tree() const { return body_ ? body_->tree : nullptr; }
  // The tree as display text ("" without a tree); code receives the engine's code.
  void ToText(MbString* out, int* code = nullptr) const;
  int UseCount() const { return body_ ? body_->count : 0; }

 private:
  struct Body {
    ExprTree* tree = nullptr;
    int count = 1;
  };
  void Release();
  Body* body_ = nullptr;
};
