#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer:
#   fuzz/build.sh [OUT] [TARGET...]   (default: build-fuzz beside fuzz/; all targets: ppm
#                                      port_intake song)
# Each target is compiled from the few sources it needs, not from the whole project, one at a
# time (the machines have two cores and others at work on them).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build-fuzz}"
shift $(($# > 0 ? 1 : 0))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(ppm port_intake song)
mkdir -p "$out"
cxx="${CXX_FUZZ:-clang++}"
flags=(-std=c++17 -g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined
       -fno-sanitize-recover=undefined -Wall -Wextra -Werror -I"$root/src")

build() {  # TARGET
  case "$1" in
    # The PPM reader: its file and the desktop's screenshot keeper with the volumes it names,
    # with a stand-in for its one GL call.
    ppm) "$cxx" "${flags[@]}" -o "$out/fuzz_ppm" "$root/fuzz/ppm_fuzz.cpp" "$root/fuzz/gl_stub.cpp" \
           "$root/src/image/ppm.cpp" "$root/src/platform/desktop/system.cpp" \
           "$root/src/platform/desktop/volumes.cpp" ;;
    # The port receiver's intake of one connection: the record check and the guard time.
    port_intake) "$cxx" "${flags[@]}" -o "$out/fuzz_port_intake" "$root/fuzz/port_intake_fuzz.cpp" \
           "$root/src/platform/desktop/ports_record.cpp" "$root/src/platform/desktop/ports_socket.cpp" \
           "$root/src/platform/desktop/ports_dir.cpp" ;;
    # The player's song loading: its own size checks, then Debian's libopenmpt (not
    # instrumented: coverage comes from our side, the sanitizers still catch its crashes).
    song) "$cxx" "${flags[@]}" -I"$root/player" -o "$out/fuzz_song" "$root/fuzz/song_fuzz.cpp" \
           "$root/player/song.cpp" "$root/src/platform/files.cpp" $(pkg-config --cflags --libs libopenmpt) ;;
    *) echo "no fuzz target $1" >&2; return 1 ;;
  esac
}
for target in "${targets[@]}"; do build "$target"; done
echo "fuzz targets in $out:${targets[*]/#/ fuzz_}"
