#!/usr/bin/env bash
# Times ./play.sh as a new user meets it: from the command in a fresh clone of the current
# commit to the show's window on the screen, on a private Xvfb. The README's figures come from
# it.
#   scripts/time-play.sh            on this machine, with whatever packages it has
#   scripts/time-play.sh ROOT       inside ROOT, a Debian root made with debootstrap (as root):
#                                   a machine with none of the packages (git is put in first,
#                                   for the clone; /proc, /sys, /dev and the X socket are bound)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
root="${1:-}"
work="$(mktemp -d /tmp/corvalis-time-play-XXXXXX)"
display=""
xvfb=0
play=0

cleanUp() {
  # The show first, while its display is still there.
  if [ "$play" -gt 0 ]; then
    kill -- -"$play" 2>/dev/null || true
    wait "$play" 2>/dev/null || true
  fi
  [ "$xvfb" -gt 0 ] && kill "$xvfb" 2>/dev/null || true
  if [ -n "$root" ]; then
    for m in tmp/.X11-unix dev/pts dev sys proc; do umount "$root/$m" 2>/dev/null || true; done
    rm -rf "$root/corvalis" "$root/corvalis.bundle"
  fi
  rm -rf "$work"
}
trap cleanUp EXIT

# The display: Xvfb chooses a free number and says it once it takes clients.
Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "time-play: Xvfb did not start" >&2; exit 1; }
display=":$(head -1 "$work/display")"

git -C "$here" bundle create "$work/corvalis.bundle" HEAD 2>/dev/null
if [ -n "$root" ]; then
  mount --bind /proc "$root/proc"
  mount --bind /sys "$root/sys"
  mount --bind /dev "$root/dev"
  mount --bind /dev/pts "$root/dev/pts"
  mkdir -p "$root/tmp/.X11-unix"
  mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  chroot "$root" sh -c 'command -v git >/dev/null || { apt-get update -qq && apt-get install -y -qq git >/dev/null; }'
  cp "$work/corvalis.bundle" "$root/corvalis.bundle"
  chroot "$root" git clone -q /corvalis.bundle /corvalis
  run=(chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root DISPLAY="$display"
       SDL_AUDIODRIVER=dummy sh -c 'cd /corvalis && exec ./play.sh')
else
  git clone -q "$work/corvalis.bundle" "$work/corvalis"
  run=(env DISPLAY="$display" SDL_AUDIODRIVER=dummy sh -c "cd '$work/corvalis' && exec ./play.sh")
fi

began=$(date +%s.%N)
setsid "${run[@]}" >"$work/play.log" 2>&1 &
play=$!
until DISPLAY="$display" xdotool search --name '^Corvalis v1.0$' >/dev/null 2>&1; do
  if ! kill -0 "$play" 2>/dev/null; then
    tail -20 "$work/play.log" >&2
    echo "time-play: ./play.sh ended before its window" >&2
    exit 1
  fi
  sleep 0.1
done
ended=$(date +%s.%N)
# The processor time of what ./play.sh ran and waited for (the installs, CMake, the compilers):
# the work itself, whatever else the machine was doing.
ticks=$(awk '{ print $16 + $17 }' "/proc/$play/stat")
awk -v a="$began" -v b="$ended" -v t="$ticks" -v hz="$(getconf CLK_TCK)" -v load="$(cut -d' ' -f1 /proc/loadavg)" \
  'BEGIN { printf "time-play: the window %.1f s after ./play.sh; %.1f s of processor time before it; load average %s\n", b - a, t / hz, load }'
