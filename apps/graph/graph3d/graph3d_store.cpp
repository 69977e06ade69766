// The 3D graph function store: slot names, reading and deleting a slot, default sheet names.
#include "apps/graph/graph3d/graph3d_store.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "apps/graph/graph_settings.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"

namespace {

// Turns slot numbers into variable names, and finds or deletes the variables behind them. The name
// builder writes only the z or the Xst form; reading and deleting reuse the Xst buffer and swap
// its first letter to reach Yst and Zst.
constexpr char kSystem[] = "system";
constexpr char kParametricLetters[] = {'X', 'Y', 'Z'};

}  // namespace

char* Graph3DFunctionName(int slot, char* out, int type) {
  std::strcpy(out, (std::string(type == kGraph3DTypeParametric ? "Xst" : "z") + std::to_string(slot)).c_str());
  return out;
}

int Graph3DReadFunction(int slot, const char** body1, const char** body2, const char** body3,
                        GraphFuncAttr* attr) {
  char name[kGraph3DNameSize];
  *body2 = nullptr;
  *body3 = nullptr;
  if (GraphFuncFindBody(Graph3DFunctionName(slot, name, kGraph3DTypeZ), body1, attr)) return 1;
  *body1 = nullptr;
  const char** bodies[] = {body1, body2, body3};
  bool found = false;
  Graph3DFunctionName(slot, name, kGraph3DTypeParametric);
  for (int k = 0; k < 3; ++k) {
    name[0] = kParametricLetters[k];
    // The lookup stands left of ||, so it runs for all three letters; the other way round, the
    // bodies after the first hit would stay null.
    found = GraphFuncFindBody(name, bodies[k], attr) || found;
  }
  if (found) return 1;
  attr->bytes[3] = 0;
  return 0;
}

int Graph3DDeleteFunction(int slot) {
  char name[kGraph3DNameSize];
  McsDeleteVariable(kSystem, Graph3DFunctionName(slot, name, kGraph3DTypeZ));
  Graph3DFunctionName(slot, name, kGraph3DTypeParametric);
  int result = 0;
  for (char letter : kParametricLetters) {
    name[0] = letter;
    result = McsDeleteVariable(kSystem, name);
  }
  return result;
}

char* Graph3DDefaultSheetName(int sheet, char* out) {
  const char* word = MsgGetText(kSheetMessage);
  std::string name = std::string(word != nullptr ? word : "") + std::to_string(sheet);
  // The cut counts bytes and strcpy adds the terminator behind it, so out needs kSheetNameSize + 1
  // bytes.
  name.resize(std::min<size_t>(name.size(), kSheetNameSize));
  std::strcpy(out, name.c_str());
  return out;
}
