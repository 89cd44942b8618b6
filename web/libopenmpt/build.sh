#!/usr/bin/env bash
# libopenmpt for WebAssembly: Debian's own source package of the version the desktop player
# links (libopenmpt-dev), fetched with a private apt state (the system's apt configuration is
# only read), unpacked, and its library sources compiled by emscripten, unchanged. The unpacked
# source and the built library are cached by version outside the source tree, so that a second
# run repeats neither; each goes into place only once whole, so an interrupted run is simply
# done again. Prints the built library's folder (include/, lib/libopenmpt.a).
#
#   CORVALIS_CACHE_DIR  the cache (default ${XDG_CACHE_HOME:-$HOME/.cache}/corvalis)
#   CORVALIS_JOBS       compilers run at once (default 2)
set -euo pipefail
jobs=${CORVALIS_JOBS:-2}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}  # emcc's optimiser needs Debian's acorn

say() { echo "libopenmpt/build.sh: $*" >&2; }

version=$(dpkg-query -W -f='${Version}' libopenmpt-dev 2>/dev/null) || version=""
[ -n "$version" ] || { say "libopenmpt-dev is not installed (scripts/install-deps.sh installs it)"; exit 1; }
for tool in emcc emar apt-get dpkg-source; do
  command -v "$tool" >/dev/null || { say "$tool is missing (scripts/install-web-deps.sh installs it)"; exit 1; }
done
cache=${CORVALIS_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/corvalis}
root=$cache/libopenmpt/$version
source=$root/source
mkdir -p "$root"

# One run at a time per version; what an interrupted run left half done goes.
exec 9>"$root/.lock"
flock 9
rm -rf "$root"/fetch.* "$root"/wasm.*

# The first archive of the system's own Debian sources (deb822): its address, first suite,
# keyring ("-" for none) and components.
systemArchive() {
  local file=/etc/apt/sources.list.d/debian.sources
  [ -r "$file" ] || { say "cannot read $file"; return 1; }
  awk '
    /^$/ { if (uri) exit }
    { field = $1; value = $0; sub(/^[^:]*: */, "", value) }
    field == "URIs:" { split(value, a, " "); uri = a[1] }
    field == "Suites:" { split(value, a, " "); suite = a[1] }
    field == "Components:" { components = value }
    field == "Signed-By:" { keyring = value }
    END { if (uri && suite) print uri, suite, (keyring ? keyring : "-"), components }' "$file"
}

# Downloads the source package with apt's own checks (the archive's signature, the files'
# hashes) and unpacks it into $source.
fetchSource() {
  local work uri suite keyring components
  work=$(mktemp -d "$root/fetch.XXXXXX")
  read -r uri suite keyring components < <(systemArchive) || { say "no archive in the system's Debian sources"; return 1; }
  mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/get"
  # A keyring given by its path is used as the system uses it; otherwise apt's own keyrings.
  local options=""
  case "$keyring" in /*) options="[signed-by=$keyring] " ;; esac
  echo "deb-src $options$uri $suite ${components:-main}" >"$work/sources.list"
  local apt=(apt-get -q -o "Dir::Etc::SourceList=$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o "APT::Sandbox::User=$(id -un)")
  say "fetching Debian's source of libopenmpt $version"
  if ! "${apt[@]}" update >"$work/log" 2>&1 ||
    ! (cd "$work/get" && "${apt[@]}" source --download-only "libopenmpt=$version") >>"$work/log" 2>&1 ||
    ! dpkg-source -x "$work"/get/*.dsc "$work/source" >>"$work/log" 2>&1; then
    cat "$work/log" >&2
    say "cannot fetch the source of libopenmpt $version"
    return 1
  fi
  mv "$work/source" "$source"
  rm -rf "$work"
  say "fetched and unpacked in $((SECONDS - began)) s"
}

# The library's C++ sources as its own Makefile.am lists them.
librarySources() {
  grep -E '^(MPT_FILES_(COMMON|SOUNDBASE|SOUNDLIB|SOUNDDSP|SRC_OPENMPT)|libopenmpt_la_SOURCES) \+= .*\.cpp$' \
    "$source/Makefile.am" | awk '{print $3}'
}

# The version defines that the package's configure.ac sets, as -D options.
versionDefines() {
  sed -n 's/^AC_DEFINE(\[\(MPT_[A-Z]*\)\], *\[\([^]]*\)\].*/-D\1=\2/p' "$source/configure.ac"
}

# Compiles the sources two at a time with the package's own flags, plus exceptions (the library
# catches its own on bad input, and emscripten ignores them by default), into $prefix. Nearly
# every file starts with the library's prelude, stdafx.h, which is most of its compile time:
# that is compiled once into a precompiled header, read by those files in place of parsing it
# again (their objects come out byte for byte the same).
buildLibrary() {
  local work files defines
  work=$(mktemp -d "$root/wasm.XXXXXX")
  mapfile -t files < <(librarySources)
  mapfile -t defines < <(versionDefines)
  [ "${#files[@]}" -gt 100 ] && [ "${#defines[@]}" -ge 3 ] ||
    { say "the source's Makefile.am or configure.ac is not as expected"; return 1; }
  local flags=(-std=c++17 -O2 -fvisibility=hidden -fexceptions -DLIBOPENMPT_BUILD "${defines[@]}"
    -I. -Isrc -Icommon -Ibuild/svn_version)
  say "compiling ${#files[@]} files with emscripten, $jobs at a time"
  mkdir -p "$work/obj" "$work/lib" "$work/include/libopenmpt"
  (cd "$source" && em++ "${flags[@]}" -x c++-header common/stdafx.h -o "$work/stdafx.h.pch")
  printf '%s\n' "${files[@]}" |
    (cd "$source" && xargs -P "$jobs" -I{} sh -c '
      f={}
      case "$(grep -m1 "^[[:space:]]*#" "$f")" in
        *stdafx.h*) set -- "$@" -include-pch "$0/stdafx.h.pch" ;;
      esac
      exec em++ "$@" -c "$f" -o "$0/obj/$(echo "${f%.cpp}" | tr / _).o"' "$work" "${flags[@]}")
  emar rcs "$work/lib/libopenmpt.a" "$work"/obj/*.o
  cp "$source"/libopenmpt/libopenmpt{.h,.hpp,_config.h,_version.h,_ext.h,_ext.hpp} "$work/include/libopenmpt/"
  rm -rf "$work/obj" "$work/stdafx.h.pch"
  rm -rf "$root"/wasm-*  # what an earlier recipe built
  mv "$work" "$prefix"
  say "compiled in $((SECONDS - began)) s"
}

# The library is built by the recipe above (its code, comments aside): another recipe is another
# library.
prefix=$root/wasm-$(declare -f buildLibrary librarySources versionDefines | sha256sum | cut -c1-12)

began=$SECONDS
if [ -d "$source" ]; then say "source of $version cached in $source"; else fetchSource; fi
began=$SECONDS
if [ -d "$prefix" ]; then say "library cached in $prefix"; else buildLibrary; fi
echo "$prefix"
