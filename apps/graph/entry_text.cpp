// Entry text evaluated to a number, and converted to and from token form.
#include "apps/graph/entry_text.h"

#include <memory>

#include "cas/core/app_text.h"
#include "cas/core/cas_memory.h"
#include "numtext/decimal_complex.h"
#include "numtext/prgtext.h"
#include "numtext/tokreader.h"
#include "ui/mb_string.h"

namespace {

// EvalTextToNumber folds these two engine codes into kEntryWrongType; other nonzero engine codes
// reach the caller unchanged.
constexpr int16_t kEngineBadArgument = 18;
constexpr int16_t kEngineWrongKind = 106;

// EntrySetTextEvaluator swaps null for CasApiEvalText, so this pointer is never null and is called
// without a check.
EntryTextEvaluator g_evaluator = CasApiEvalText;

// The tokeniser's work buffer, off the stack.
std::unique_ptr<char[]> WorkBuffer() { return std::make_unique<char[]>(kTokBufferSize); }

}  // namespace

int EvalTextToNumber(const char* text, DecimalNumber* out, int requireReal) {
  // The error value goes in first and is overwritten just before the return of 0, so the failing
  // returns below need no clean-up of their own.
  BcdSetError(kEntryErrorValue, out);
  auto tokens = WorkBuffer();
  int length = 0;
  if (TextToTokens(text ? text : "", tokens.get(), &length) != 0) return kEntrySyntax;
  ComplexDecimal z{};
  uint8_t* tree = nullptr;
  int16_t code = 0;
  switch (g_evaluator(tokens.get(), &z, &tree, &code, true)) {
    case kCasTextNumber:
      switch (BcdComplexIsReal(&z)) {
        case 1:
          if (requireReal && BcdClassify(&z.re) != kDecimalFinite) return kEntryWrongType;
          *out = z.re;
          return 0;
        case 2: return kEntryNonReal;
        default:
          // Neither real nor non-real: the engine's code comes first, then an error code carried
          // in the real part, then one in the imaginary part.
          if (code) return code;
          if (const int carried = BcdGetError(&z.re)) return carried;
          if (const int carried = BcdGetError(&z.im)) return carried;
          return kEntryWrongType;
      }
    case kCasTextTree:
      // The tree belongs to this function once the engine has handed it over, so it is freed
      // although its content is not used.
      CasFree(tree);
      return kEntryWrongType;
    case kCasTextError:
      if (code == kEngineBadArgument || code == kEngineWrongKind) return kEntryWrongType;
      return code ? code : kEntrySyntax;
    default:
      // A result kind the engine refuses is no number: answering success here would let a
      // caller without a range check store the error value as one.
      return kEntryWrongType;
  }
}

// source is read in full before *out is written, so both may be the same object.
void TokenTextString(MbString* out, const MbString& source, int* error) {
  auto tokens = WorkBuffer();
  int length = 0;
  const int code = TextToTokens(source.Text(), tokens.get(), &length);
  if (error) *error = code;
  *out = code == 0 ? MbString(tokens.get()) : MbString();
}

// *out is emptied before tokens is read, so tokens must not point into the text of out.
void DetokenTextString(MbString* out, const char* tokens) {
  *out = MbString();
  if (!tokens || !*tokens) return;
  auto text = WorkBuffer();
  int length = 0;
  if (PrgDetokenize(tokens, text.get(), &length) != 0) return;
  *out = MbString(text.get());
}

std::string GraphReadableFormula(const char* text) {
  if (!text || !*text) return "";
  MbString out;
  DetokenTextString(&out, text);
  // DetokenTextString reports failure by an empty result, which is the sign here to fall back to
  // the text as given.
  return out.IsEmpty() ? std::string(text) : std::string(out.Text());
}

EntryTextEvaluator EntrySetTextEvaluator(EntryTextEvaluator evaluator) {
  const EntryTextEvaluator previous = g_evaluator;
  g_evaluator = evaluator ? evaluator : CasApiEvalText;
  return previous;
}
