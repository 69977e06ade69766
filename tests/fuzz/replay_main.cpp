// Replays a fuzz target's committed corpus: every file below the given folders
// (or the given files) is fed once to the target's entry point. All targets
// live in this one program, each registered under its name:
//   fuzz_replay <target> <folder or file>...
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using FuzzEntry = int (*)(const uint8_t*, size_t);

namespace {

// Filled by the targets' static initialisers, before main.
std::map<std::string, FuzzEntry>& Targets() {
  static std::map<std::string, FuzzEntry> targets;
  return targets;
}

void RunOne(FuzzEntry entry, const std::filesystem::path& file, int& count) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  entry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  ++count;
}

}  // namespace

// The engine's targets allocate from ever new call stacks; see engine_fuzz_options.h.
extern "C" const char* __asan_default_options() { return "malloc_context_size=8"; }

bool TlxRegisterFuzzTarget(const char* name, FuzzEntry entry) {
  return Targets().emplace(name, entry).second;
}

int main(int argc, char** argv) {
  const auto found = argc > 1 ? Targets().find(argv[1]) : Targets().end();
  if (found == Targets().end()) {
    if (argc > 1) std::fprintf(stderr, "replay: no fuzz target named %s\n", argv[1]);
    std::fprintf(stderr, "usage: fuzz_replay <target> <folder or file>...\n");
    return 1;
  }
  const FuzzEntry entry = found->second;
  int count = 0;
  // An empty input is always worth one run: it is the first thing a fuzzer tries.
  entry(nullptr, 0);
  for (int i = 2; i < argc; ++i) {
    std::filesystem::path arg(argv[i]);
    if (std::filesystem::is_directory(arg)) {
      for (const auto& entryFile : std::filesystem::recursive_directory_iterator(arg))
        if (entryFile.is_regular_file()) RunOne(entry, entryFile.path(), count);
    } else if (std::filesystem::exists(arg)) {
      RunOne(entry, arg, count);
    } else {
      std::fprintf(stderr, "replay: no such corpus %s\n", argv[i]);
      return 1;
    }
  }
  std::printf("replayed %d inputs\n", count);
  return 0;
}
