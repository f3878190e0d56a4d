# The libFuzzer targets: built with clang in a build directory of their own (the rest of the
# project builds with the default compiler), then run for a bounded time each.
#
#   bash run.sh build BUILD_DIR                 configure (clang++, KSL_FUZZ=ON) and build
#   bash run.sh run BUILD_DIR TARGET SECONDS    replay tests/fuzz/corpus/TARGET, then fuzz
#
# TARGET is input_decoder or whole_run. New inputs that widen coverage collect in
# BUILD_DIR/corpus/TARGET (kept between runs); a crashing input is written to
# BUILD_DIR/TARGET-crash-* (or -timeout-, -leak-): copy it into tests/fuzz/corpus/TARGET/ once the fault is fixed, so
# every later run replays it.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
mode=${1:?usage: run.sh build|run BUILD_DIR [TARGET SECONDS]}
build=${2:?build directory}
mkdir -p "$build"
build=$(cd "$build" && pwd)

case $mode in
  build)
    # Fail loudly: CI installs clang, so a missing one is a broken machine, not a skip.
    command -v clang++ >/dev/null || { echo "clang++ not found (Debian: apt-get install clang libclang-rt-14-dev)"; exit 1; }
    [ -f "$build/build.ninja" ] ||
      cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DKSL_FUZZ=ON \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$build"
    ;;
  run)
    target=${3:?target}
    seconds=${4:?seconds}
    binary="$build/tests/fuzz/${target}_fuzz"
    [ -x "$binary" ] || { echo "$binary not built (run.sh build first)"; exit 1; }
    mkdir -p "$build/corpus/$target"
    dict=()
    [ -f "$here/$target.dict" ] && dict=(-dict="$here/$target.dict")
    # Each input is short, so a run that takes seconds is a hang.
    exec "$binary" -max_total_time="$seconds" -timeout=5 -max_len=4096 -print_final_stats=1 "${dict[@]}" \
      -artifact_prefix="$build/$target-" "$build/corpus/$target" "$here/corpus/$target"
    ;;
  *)
    echo "unknown mode $mode"
    exit 1
    ;;
esac
