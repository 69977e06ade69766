# The configuration, build and run of the whole test suite, shared by
# ./test.sh and tools/ci_cost.sh so that what is measured is what CI runs.
# Source it; each function takes the build folder first.

# tlx_configure <dir> [cmake arguments...]
tlx_configure() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DTLX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug "$@"
}

# tlx_build <dir> <jobs>
tlx_build() {
  cmake --build "$1" -j "$2"
}

# tlx_suite <dir> <jobs> [ctest arguments...]
# The sanitizer records the call stack of every allocation; at its default depth
# of 30 frames that bookkeeping was half the suite's time (the engine allocates
# small trees by the million). Eight frames still show where a freed or leaked
# block came from; the faulting access itself is always reported in full.
tlx_suite() {
  local dir=$1 jobs=$2; shift 2
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:malloc_context_size=8} \
  UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 1200 "$@"
}
