// Raw rows of the command token table and the catalogue lists, in the order
// the handheld lists them; read by tokens.cpp and catalog.cpp only.
#pragma once

#include <cstdint>

namespace tokens_data {

constexpr int kTokenCount = 743;

struct TokenRow {
  uint16_t token;
  const char* name;  // handheld text
  uint8_t keyword;   // 1: valid only among the arguments of a command
  uint8_t counts[4];
};
extern const TokenRow kTokenRows[kTokenCount];  // ascending by token

constexpr int kCatalogFunctionCount = 214;
constexpr int kCatalogSysVarCount = 194;
constexpr int kCatalogCommandCount = 307;

struct CatalogFunctionRow {
  const char* name;
  bool blocked;  // left out while the algebra functions are blocked
};
struct CatalogCommandRow {
  const char* name;
  uint8_t style;
};
extern const CatalogFunctionRow kFunctionRows[kCatalogFunctionCount];
extern const char* const kSysVarRows[kCatalogSysVarCount];
extern const CatalogCommandRow kCommandRows[kCatalogCommandCount];

}  // namespace tokens_data
