// tlx-example-image: writes the example virtual handheld file that simulated handhelds can
// start from (TLX_SIMULATED_IMAGE, resources/examples/example.vtb). The variables are made by
// the handheld software itself (Main's entry line and the program store) and the file by
// the program's own writer, so that it always reads as this version reads it.
//   tlx-example-image <path of the .vtb file to write>
#include <cstdio>

#include "app/startup/startup.h"
#include "cas/core/expr_handle.h"
#include "storage/mcs_variable.h"
#include "storage/virtual_image.h"
#include "ui/prg_store.h"

namespace {

// Main's entry lines that make the variables of folder "main" (the current folder of a fresh
// memory): a number, a list, a matrix and an expression, each stored with the store arrow (the
// character EE 0F, as the editor writes it). The entry line runs its text as statements, and
// the statement, not the engine, carries out the store: the engine's own evaluation of a text
// leaves a store arrow standing in its result and stores nothing.
// The names are no command words: the tokeniser matches those without regard to case, so
// "number" would read as the command Number and "expr" as ExpR.
struct Command {
  const char* text;
  const char* name;  // the variable the line must leave in "main"
};
constexpr Command kCommands[] = {
    // In the Standard mode of a fresh memory a decimal entered as such is kept exact, as an
    // expression; approx makes it a number variable.
    {"approx(3.14159)\xEE\x0F" "num", "num"},
    {"{1,2,3,5,8}\xEE\x0F" "fib", "fib"},
    {"[[1,2],[3,4]]\xEE\x0F" "mat", "mat"},
    {"x*x+2*x+1\xEE\x0F" "poly", "poly"},
};

// A program, as its editor would store it.
constexpr const char* kProgramName = "hello";
constexpr const char* kProgramBody = "Disp \"Hello\"";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <file.vtb>\n", argc > 0 ? argv[0] : "tlx-example-image");
    return 2;
  }
  InstallHandheldSoftware();
  VirtualImage image;
  McsImageSelection keep;
  if (!image.ResetMemory()) {
    std::fprintf(stderr, "tlx-example-image: cannot make an empty handheld memory\n");
    return 1;
  }
  {
    McsImageSelection select(image.Memory());
    for (const Command& command : kCommands) {
      ExprHandle line;
      int position = 0;
      if (const int code = line.AssignText(command.text, 1, &position, 1)) {
        std::fprintf(stderr, "tlx-example-image: the line for %s failed with code %d\n", command.name, code);
        return 1;
      }
      // A line that ran but stored nothing would ship a file without the variable.
      if (McsFindVariable("main", command.name) != kMcsOk) {
        std::fprintf(stderr, "tlx-example-image: the line for %s stored nothing in main\n", command.name);
        return 1;
      }
    }
    if (const int code = PrgStoreProgramText("main", kProgramName, kPrgStoreProgram, kProgramBody, "")) {
      std::fprintf(stderr, "tlx-example-image: the program failed with code %d\n", code);
      return 1;
    }
  }
  if (image.SaveToFile(argv[1]) != 1) {
    std::fprintf(stderr, "tlx-example-image: cannot write %s\n", argv[1]);
    return 1;
  }
  image.Discard();
  return 0;
}
