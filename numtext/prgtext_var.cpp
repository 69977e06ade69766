// Program text conversion on variables of the store: programs and functions
// converted in place, function variables written from expressions, and the
// header fields of program and function variables.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "numtext/prg_services.h"
#include "numtext/prgtext.h"
#include "numtext/store_services.h"

namespace {

// Copies through memcpy because the offset need not be aligned. The fields are read in host byte
// order, unlike jump offsets, which ResolveLabels writes most significant byte first.
uint32_t Word(const uint8_t* data, uint32_t offset) {
  uint32_t v;
  std::memcpy(&v, data + offset, 4);
  return v;
}

uint32_t RoundUp4(uint32_t n) { return (n + 3) & ~3u; }

// The source of a program or function variable, checked against its size:
// P, the parameter text and the program text, each terminated inside P.
struct Source {
  uint32_t p = 0;
  std::vector<char> parameters;  // without terminator
  std::vector<char> program;     // without terminator
};

// Copies both texts out of the variable, so the conversion can go on reading them while it inserts
// bytes into that same variable. Nothing is written here, so a failure leaves the variable as it
// was.
int ReadSource(const char* folder, const char* name, Source* source) {
  uint8_t type = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (NumStore().findVariable(folder, name, &type, &data, &size) != 0) return kPrgErrMemory;
  if (type != 71 && type != 72) return kPrgErrDataType;
  if (size < 12) return kPrgErrDataType;
  const uint32_t p = Word(data, 0), converted = Word(data, 4);
  // The order of the tests keeps the unsigned subtractions from wrapping: size is at least 12 by
  // now, and p is known to fit before it is subtracted. With size 40 and p 20, the converted
  // length may be at most 8.
  if (p > size - 12 || converted > size - 12 - p) return kPrgErrDataType;
  const char* text = reinterpret_cast<const char*>(data + 12);
  const char* end = text + p;
  const char* parametersEnd = static_cast<const char*>(std::memchr(text, 0, p));
  if (!parametersEnd) return kPrgErrDataType;
  const char* programEnd =
      static_cast<const char*>(std::memchr(parametersEnd + 1, 0, static_cast<size_t>(end - parametersEnd - 1)));
  // Both terminators must lie inside the P bytes, so an empty program still needs its own zero
  // byte after the parameter text's.
  if (!programEnd) return kPrgErrDataType;
  source->p = p;
  source->parameters.assign(text, parametersEnd);
  source->program.assign(parametersEnd + 1, programEnd);
  return 0;
}

// Inserts bytes at offset, padded with zeros to a multiple of 4.
int InsertPadded(const char* folder, const char* name, uint32_t offset, const char* bytes, uint32_t count) {
  // The padding does not count as converted text. Callers advance by count alone, so the next
  // insert lands before these zeros and pushes them to the end: 2 bytes stored as 4 are followed
  // by an insert 2 bytes further on. PrgTokenizeVariable cuts off what piles up there.
  std::vector<char> padded(RoundUp4(count), 0);
  std::memcpy(padded.data(), bytes, count);
  if (padded.empty()) return 0;
  return NumStore().insertBytes(folder, name, offset, static_cast<uint32_t>(padded.size()), padded.data());
}

bool LabelLess(const TokLabel& a, const TokLabel& b) { return std::memcmp(a.name, b.name, 9) < 0; }

// Writes each reference's definition offset, most significant byte first.
int ResolveLabels(const char* folder, const char* name, TokContext* c) {
  TokLabel* begin = c->definitions;
  TokLabel* end = c->definitions + c->definitionCount;
  // Stable, so that of two Lbl with one name the first defined always wins.
  std::stable_sort(begin, end, LabelLess);
  // Runs only after the last statement is inserted, since a forward jump's definition is unknown
  // until then and the bytes to overwrite must already exist.
  for (int i = 0; i < c->referenceCount; ++i) {
    const TokLabel& ref = c->references[i];
    const TokLabel* def = std::lower_bound(begin, end, ref, LabelLess);
    // lower_bound gives only the first definition not less than the reference, so the name must
    // still be compared. A jump to an undefined label ends here with 5.
    if (def == end || std::memcmp(def->name, ref.name, kPrgLabelBytes) != 0) return kPrgErrJump;
    // An offset of 300 (0x12C) becomes the bytes 0, 0, 1, 44.
    const uint8_t bytes[4] = {static_cast<uint8_t>(def->offset >> 24), static_cast<uint8_t>(def->offset >> 16),
                              static_cast<uint8_t>(def->offset >> 8), static_cast<uint8_t>(def->offset)};
    if (NumStore().writeBytes(folder, name, ref.offset, 4, bytes) != 0) return kPrgErrMemory;
  }
  return 0;
}

int ConvertStatements(const char* folder, const char* name, const Source& source, uint32_t* converted) {
  // The program text, its assignments rewritten (at most one ")" per byte).
  std::vector<char> text(2 * source.program.size() + 2, 0);
  std::copy(source.program.begin(), source.program.end(), text.begin());
  int code = TextRewriteAssignments(text.data(), text.size());
  if (code != 0) return code;

  auto context = std::make_unique<TokContext>();
  TokContextInit(context.get());
  const uint32_t start = source.p + 12;  // the converted text's place in the data
  context->referenceBase = start;
  // Always 12, so a stored jump offset does not depend on the source size. With P 50, a target 30
  // bytes into the converted text lies at 92 in the data and is stored as 42.
  context->definitionBase = start - source.p;
  std::vector<char> out(kTokBufferSize);
  const char* p = text.data();
  // Starts at the parameter bytes already inserted, because label positions count from the start
  // of the converted text, parameters included.
  int total = static_cast<int>(*converted), ended = 0;
  while (!ended) {
    int length = 0;
    code = TokStatement(&p, out.data(), &length, &total, true, &ended, context.get());
    if (code != 0) return code;
    // Appends after the bytes converted so far, so positions recorded for earlier references stay
    // valid. The caller's count moves on only after a successful insert, so a statement that fails
    // is not counted.
    code = InsertPadded(folder, name, start + *converted, out.data(), static_cast<uint32_t>(length));
    if (code != 0) return kPrgErrMemory;
    *converted = static_cast<uint32_t>(total);
  }
  const TokContext& c = *context;
  // Text that ends inside an open control structure is a syntax error, found before any jump
  // offset is written.
  if ((c.current.word != 0) || c.frameCount != 0 || c.labelCount != 0) return kTokErrSyntax;
  return ResolveLabels(folder, name, context.get());
}

}  // namespace

int PrgTokenizeVariable(const char* folder, const char* name, int* unchanged) {
  Source source;
  int code = ReadSource(folder, name, &source);
  if (code != 0) return code;

  // The parameter names in their normal forms, then the statements.
  std::vector<char> parameters(source.parameters.size() + 1, 0);
  // Runs before the first insert, so a bad parameter list leaves the variable untouched.
  code = PrgServices().convertParamList(source.parameters.data(), static_cast<int>(source.parameters.size()),
                                        parameters.data());
  if (code != 0) return code;
  const uint32_t parameterBytes = static_cast<uint32_t>(std::strlen(parameters.data())) + 1;
  *unchanged = 1;
  uint32_t converted = 0;
  // Goes directly behind the source, ahead of any converted text from an earlier run. That older
  // text is pushed back and removed with the surplus below.
  if (InsertPadded(folder, name, source.p + 12, parameters.data(), parameterBytes) != 0) return kPrgErrMemory;
  converted = parameterBytes;
  code = ConvertStatements(folder, name, source, &converted);
  if (code == 0) *unchanged = 0;

  // In every case: the converted length recorded and the surplus after it removed.
  uint8_t* data = nullptr;
  uint32_t size = 0;
  // Looked up again because the inserts have changed the variable's size.
  if (NumStore().findVariable(folder, name, nullptr, &data, &size) != 0) return kPrgErrMemory;
  if (NumStore().writeBytes(folder, name, 4, 4, &converted) != 0) return kPrgErrMemory;
  // With P 21 and 10 converted bytes, 43 rounds up to 44, and a variable of 52 bytes loses its
  // last 8.
  const uint32_t used = RoundUp4(source.p + 12 + converted);
  if (size > used && NumStore().removeBytes(folder, name, used, size - used) != 0) return kPrgErrMemory;
  // The conversion's own error is returned only after this tidying, so a failed run still leaves a
  // length field that matches the statements inserted.
  return code;
}

namespace {

// Shared by both public writers. The expression is converted outside program mode, so control
// words give 41. *size stays 0 on every failure, and a null expression or parameter text counts as
// empty.
int TextToFunction(const char* folder, const char* name, const char* expression, const char* parameters,
                   uint32_t value, int* size, bool graph) {
  *size = 0;
  const size_t n = expression ? std::strlen(expression) : 0;
  std::vector<char> text(2 * n + 2, 0);
  if (n) std::memcpy(text.data(), expression, n);
  int code = TextRewriteAssignments(text.data(), text.size());
  if (code != 0) return code;
  auto context = std::make_unique<TokContext>();
  TokContextInit(context.get());
  std::vector<char> out(kTokBufferSize);
  const char* p = text.data();
  int length = 0, total = 0, ended = 0;
  code = TokStatement(&p, out.data(), &length, &total, false, &ended, context.get());
  if (code != 0) return code;
  // The writer takes the length without the terminator; the lower bound of 0 keeps the index valid
  // when nothing was converted.
  const int bodyLength = length > 0 ? length - 1 : 0;
  out[bodyLength] = 0;
  const char* params = parameters ? parameters : "";
  const int parameterLength = static_cast<int>(std::strlen(params));
  code = graph ? PrgServices().writeFunction(folder, name, params, out.data(), parameterLength, bodyLength, value, 1)
               : PrgServices().writeFunction(folder, name, params, out.data(), parameterLength, bodyLength, 0, 0);
  if (code != 0) return code;
  // A plain function gets its value only now, since the field can be set only once the variable
  // exists. If this fails, the function has already been written.
  if (!graph && (code = PrgSetField12(folder, name, value)) != 0) return code;
  *size = bodyLength + 1 + parameterLength + 17;
  return 0;
}

// Any failure of the store is reported as 4, whatever its own code.
int ReadField(const char* folder, const char* name, uint32_t offset, uint32_t* value) {
  return NumStore().readBytes(folder, name, offset, 4, value) == 0 ? 0 : kPrgErrMemory;
}

}  // namespace

int PrgTextToFunction(const char* folder, const char* name, const char* expression, const char* parameters,
                      uint32_t value, int* size) {
  return TextToFunction(folder, name, expression, parameters, value, size, false);
}

int PrgTextToGraphFunc(const char* folder, const char* name, const char* expression, const char* parameters,
                       uint32_t value, int* size) {
  return TextToFunction(folder, name, expression, parameters, value, size, true);
}

int PrgGetField8(const char* folder, const char* name, uint32_t* value) { return ReadField(folder, name, 8, value); }
int PrgGetField12(const char* folder, const char* name, uint32_t* value) {
  return ReadField(folder, name, 12, value);
}
int PrgSetField12(const char* folder, const char* name, uint32_t value) {
  return NumStore().writeBytes(folder, name, 12, 4, &value) == 0 ? 0 : kPrgErrMemory;
}

int PrgGetBodyLength(const char* folder, const char* name, uint32_t* size, uint32_t* length) {
  uint8_t* data = nullptr;
  uint32_t bytes = 0;
  // The size test also keeps bytes - 16 from wrapping. A variable of exactly 16 bytes passes it
  // but has no terminator to find, which gives 32.
  if (NumStore().findVariable(folder, name, nullptr, &data, &bytes) != 0 || bytes < 16) return kPrgErrMemory;
  const void* zero = std::memchr(data + 16, 0, bytes - 16);
  if (!zero) return kPrgErrDataType;
  // The field at offset 4 counts this text, its terminator and the body together. With the text
  // "x" and a field of 10, the body length is 8 and *size is 18.
  const uint32_t text = static_cast<uint32_t>(static_cast<const uint8_t*>(zero) - (data + 16));
  *length = Word(data, 4) - (text + 1);
  *size = text + 17;
  return 0;
}

// The results point into the variable's own data, not into a copy, so use them before changing the
// variable.
int PrgFindText(const char* folder, const char* name, const char** text, const char** end, int* kind) {
  uint8_t type = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (NumStore().findVariable(folder, name, &type, &data, &size) != 0) return kPrgErrMemory;
  return PrgGetText(data, size, type, text, end, kind);
}
