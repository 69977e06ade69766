// One-letter names for auxiliary unknowns that the calculus methods bring in.
#pragma once

struct ExprNode;

// The first letter A to Z, then a to z without e and i, that is not in the
// table of names in use and does not occur in t (borrowed); it is entered in
// the table before it is returned (release it with CasUnlockAndFree). Null
// when no letter is left.
ExprNode* CasFreshLetterName(const ExprNode* t);

// A fresh letter over t for the life of the scope, released on every exit
// (an engine error leaving through the scope included). Null when none is left.
class CasFreshLetter {
 public:
  explicit CasFreshLetter(const ExprNode* t) : name_(CasFreshLetterName(t)) {}
  ~CasFreshLetter();
  CasFreshLetter(const CasFreshLetter&) = delete;
  CasFreshLetter& operator=(const CasFreshLetter&) = delete;
  const ExprNode* get() const { return name_; }
  explicit operator bool() const { return name_ != nullptr; }

 private:
  ExprNode* name_;
};
