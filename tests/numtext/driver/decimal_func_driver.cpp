// Runs the decimal API's elementary functions for tools/decdiff/handheld_funcs.py:
// each input line "backend function operand" (the operand as the hex of its
// 12 bytes; the power "pow" takes a second operand after it) prints "result code instructions" (the result's hex, the
// returned code, the most instructions one elementary routine of backend 1
// executed in the call).
#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "numtext/decimal.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_func.h"
#include "numtext/decimal_handheld.h"
#include "numtext/decimal_test_util.h"

int main() {
  using Unary = std::function<uint16_t(DecimalNumber*)>;
  std::map<std::string, Unary> functions = {
      {"ln", BcdLn},           {"log10", BcdLog10}, {"ln1p", BcdLnOnePlus}, {"log10_1p", BcdLog10OnePlus},
      {"exp", BcdExp},         {"pow10", BcdPow10}, {"pow10m1", BcdPow10MinusOne},
      {"sinh", BcdSinh},       {"cosh", BcdCosh},   {"tanh", BcdTanh},         {"atanh", BcdAtanh},
      {"asinh", BcdAsinh},     {"acosh", BcdAcosh},
  };
  // The arc functions in grads (the API converts for the other units).
  functions["atan"] = [](DecimalNumber* x) { return BcdAtan(x, static_cast<AngleUnit>(2)); };
  functions["asin"] = [](DecimalNumber* x) { return BcdAsin(x, static_cast<AngleUnit>(2)); };
  functions["acos"] = [](DecimalNumber* x) { return BcdAcos(x, static_cast<AngleUnit>(2)); };
  // The trigonometric functions by unit: sin0 in degrees, sin1 in radians, sin2 in grads.
  using Angular = uint16_t (*)(DecimalNumber*, AngleUnit);
  const std::pair<const char*, Angular> angular[] = {{"sin", BcdSin}, {"cos", BcdCos}, {"tan", BcdTan}};
  for (const auto& [name, f] : angular) {
    for (int unit = 0; unit < 3; ++unit) {
      functions[name + std::to_string(unit)] = [f, unit](DecimalNumber* x) { return f(x, static_cast<AngleUnit>(unit)); };
    }
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    int backend = 0;
    std::string name, operand;
    std::string second;
    if (!(in >> backend >> name >> operand) || (name == "pow" ? !(in >> second) || second.size() != 24
                                                              : !functions.count(name)) ||
        operand.size() != 24) {
      std::cout << "bad line\n" << std::flush;
      continue;
    }
    DecimalNumber x = dectest::FromHex12(operand);
    BcdResetBackend();
    BcdSelectBackend(backend);
    BcdResetRoutinePeaks();
    uint16_t code = 0;
    if (name == "pow") {
      const DecimalNumber b = dectest::FromHex12(second);
      code = BcdPower(&x, &b);
    } else {
      code = functions.at(name)(&x);
    }
    uint64_t instructions = 0;
    for (int slot = 38; slot <= 62; ++slot) instructions = std::max(instructions, BcdRoutinePeakInstructions(slot));
    std::cout << dectest::Hex(x) << ' ' << code << ' ' << instructions << '\n' << std::flush;
    BcdResetBackend();
  }
  return 0;
}
