// tlx-example-image: writes the example virtual handheld file that simulated handhelds can
// start from (TLX_SIMULATED_IMAGE, resources/examples/example.vtb). The variables are made by
// the handheld software itself (Main's command line and the program store) and the file by
// the program's own writer, so that it always reads as this version reads it.
//   tlx-example-image <path of the .vtb file to write>
#include <cstdio>
#include <cstring>

#include "app/startup/startup.h"
#include "cas/core/app_text.h"
#include "cas/core/cas_error.h"
#include "storage/store_lock.h"
#include "storage/virtual_image.h"
#include "ui/prg_store.h"

namespace {

// Main's command lines that make the variables of folder "main": a number, a list, a matrix
// and an expression, each stored with the store arrow (token E0 09).
constexpr const char* kCommands[] = {
    "3.14159\xE0\x09" "number",
    "{1,2,3,5,8}\xE0\x09" "fib",
    "[[1,2],[3,4]]\xE0\x09" "mat",
    "x*x+2*x+1\xE0\x09" "expr",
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
    static uint8_t result[15360];
    for (const char* command : kCommands) {
      std::memset(result, 0, 4);
      if (const int code = CasApiEvalTextMain(command, result)) {
        std::fprintf(stderr, "tlx-example-image: \"%s\" failed with code %d\n", command, code);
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
