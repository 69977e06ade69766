// The graph function store: slot names, attribute words, lookup and deletion.
#include "apps/graph/graph_functions.h"

#include <cstring>
#include <string>

#include "storage/mcs_variable.h"

namespace {

// Turns a graph type and slot into the name of a variable in "system", then reads or deletes the
// function stored there. Lookup builds each candidate name, fetches the variable, has its record
// checked and only then hands out pointers into it. Deletion goes through the same names and
// ignores the store's result, so an empty slot is no error.
constexpr char kSystem[] = "system";

struct TypeTexts {
  GraphType type;
  const char* prefix;
  const char* relation;
};

// Types with the same prefix share one variable: y=, y> and y< of slot 5 are all "y5". The prefix
// cannot tell them apart, so the exact type has to come from the attribute word, and kMainTypes
// needs one type per prefix.
constexpr TypeTexts kTypeTexts[] = {
    {kGraphTypeY, "y", "="},
    {kGraphTypeParametric, "xt", "="},
    {kGraphTypePolar, "r", "="},
    {kGraphTypeX, "x", "="},
    {kGraphTypeYGreater, "y", ">"},
    {kGraphTypeXGreater, "x", ">"},
    {kGraphTypeYLess, "y", "<"},
    {kGraphTypeXLess, "x", "<"},
    {kGraphTypeYGreaterEqual, "y", "\xEE\x13"},
    {kGraphTypeXGreaterEqual, "x", "\xEE\x13"},
    {kGraphTypeYLessEqual, "y", "\xEE\x12"},
    {kGraphTypeXLessEqual, "x", "\xEE\x12"},
    {kGraphTypeShade, "\xED\xB9", "\xEE\x83"},
};

const TypeTexts* FindType(int type) {
  for (const TypeTexts& entry : kTypeTexts) {
    if (entry.type == type) return &entry;
  }
  return nullptr;
}

// The main names of a slot in lookup order, then the companion of the parametric type.
constexpr int kMainTypes[] = {kGraphTypeY, kGraphTypeX, kGraphTypePolar, kGraphTypeShade};

std::string SlotName(int type, int slot) {
  char name[kGraphFuncNameSize];
  return GraphFuncName(name, type, slot);
}

std::string YtName(int slot) { return "yt" + std::to_string(slot); }

void Delete(const std::string& name) { McsDeleteVariable(kSystem, name.c_str()); }

void DeleteMainNames(int slot) {
  for (int type : kMainTypes) Delete(SlotName(type, slot));
}

}  // namespace

char* GraphFuncName(char* out, int type, int slot) {
  out[0] = '\0';
  const TypeTexts* entry = FindType(type);
  if (entry == nullptr) return out;
  std::strcpy(out, entry->prefix);
  // Slot 0 gives the bare prefix. The longest name, such as "xt100", takes 6 bytes with its zero.
  if (slot != 0) std::strcat(out, std::to_string(slot).c_str());
  return out;
}

char* GraphFuncAppendRelation(char* text, int type) {
  if (const TypeTexts* entry = FindType(type)) std::strcat(text, entry->relation);
  return text;
}

const char* GraphFuncRecordBody(const uint8_t* data, uint32_t size) {
  if (data == nullptr || size < kFunctionRecordHeader) return nullptr;
  uint32_t textSize = 0;
  std::memcpy(&textSize, data + 4, sizeof textSize);
  // Subtracting from size cannot wrap after the check above, while adding the header to a huge
  // textSize could.
  if (textSize > size - kFunctionRecordHeader) return nullptr;
  const char* text = reinterpret_cast<const char*>(data + kFunctionRecordHeader);
  const char* parameterEnd = static_cast<const char*>(std::memchr(text, 0, textSize));
  if (parameterEnd == nullptr) return nullptr;
  const char* body = parameterEnd + 1;
  // The room left after the parameter's zero: with textSize 8 and parameter "x", the body starts
  // at 2 and has 6 bytes. With room 0 the search finds no zero and the record is refused.
  const size_t bodyRoom = textSize - static_cast<size_t>(body - text);
  if (std::memchr(body, 0, bodyRoom) == nullptr) return nullptr;
  return body;
}

bool GraphFuncFindBody(const char* name, const char** body, GraphFuncAttr* attr) {
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (McsFindVariable(kSystem, name, nullptr, nullptr, &data, &size) != kMcsOk) return false;
  const char* found = GraphFuncRecordBody(data, size);
  if (found == nullptr) return false;
  if (body != nullptr) *body = found;
  if (attr != nullptr) std::memcpy(attr->bytes, data + kFunctionRecordAttr, sizeof attr->bytes);
  return true;
}

int GraphFuncLookup(int slot, const char** body, const char** ytBody, GraphFuncAttr* attr) {
  *body = nullptr;
  *ytBody = nullptr;
  for (int type : kMainTypes) {
    if (GraphFuncFindBody(SlotName(type, slot).c_str(), body, attr)) return 1;
  }
  // Either half of the pair may be missing. When both exist, ytN is read last and its attribute
  // word replaces that of xtN.
  GraphFuncFindBody(SlotName(kGraphTypeParametric, slot).c_str(), body, attr);
  GraphFuncFindBody(YtName(slot).c_str(), ytBody, attr);
  if (*body != nullptr || *ytBody != nullptr) return 1;
  std::memset(attr->bytes, 0, sizeof attr->bytes);
  return 0;
}

void GraphFuncDeleteMain(int slot) { DeleteMainNames(slot); }

void GraphFuncDeleteSlot(int slot) {
  DeleteMainNames(slot);
  Delete(SlotName(kGraphTypeParametric, slot));
  Delete(YtName(slot));
}

// Leaves ytN in place, as GraphFuncDeleteForYt leaves xtN, so one half of a parametric pair can be
// replaced without losing the other.
void GraphFuncDeleteForMain(int slot) {
  DeleteMainNames(slot);
  Delete(SlotName(kGraphTypeParametric, slot));
}

void GraphFuncDeleteForYt(int slot) {
  DeleteMainNames(slot);
  Delete(YtName(slot));
}
