#!/usr/bin/env bash
# The music worklet: the desktop player's song code and player.cpp compiled by emscripten
# against libopenmpt for wasm (web/libopenmpt/build.sh), linked into one ES module with the
# wasm inside (the AudioWorkletGlobalScope can fetch nothing), and put beside the processor
# and its message handling in OUT/music (OUT: CORVALIS_WEB_OUT, default web/build).
set -euo pipefail
web=$(cd "$(dirname "$0")/.." && pwd)
repo=$(dirname "$web")
out=${CORVALIS_WEB_OUT:-$web/build}/music
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

lib=$("$web/libopenmpt/build.sh")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sources=("$web/music/player.cpp" "$repo/player/song.cpp" "$repo/player/songloop.cpp" "$repo/src/platform/files.cpp")
pids=()
for s in "${sources[@]}"; do
  em++ -std=c++17 -O2 -fexceptions -Wall -Wextra -I"$lib/include" -I"$repo/player" -I"$repo/src" \
    -c "$s" -o "$work/$(basename "$s" .cpp).o" &
  pids+=($!)
done
for p in "${pids[@]}"; do wait "$p"; done

# Exceptions caught (libopenmpt refuses bad files by throwing); memory that may grow with the
# song; the functions processor.js calls.
exports=_malloc,_free,_musicLoad,_musicError,_musicDuration,_musicRender,_musicSeek,_musicUnload
mkdir -p "$out"
em++ -O2 -fexceptions "$work"/*.o "$lib/lib/libopenmpt.a" -o "$work/openmpt-player.js" \
  -sDISABLE_EXCEPTION_CATCHING=0 -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 \
  -sMODULARIZE=1 -sEXPORT_ES6=1 -sEXPORT_NAME=createMusicModule -sENVIRONMENT=web -sSINGLE_FILE=1 \
  --pre-js "$web/music/worklet-scope.js" -sEXPORTED_FUNCTIONS=$exports -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,lengthBytesUTF8
cp "$work/openmpt-player.js" "$web/music/processor.js" "$web/music/messages.js" "$out/"
echo "$out"
