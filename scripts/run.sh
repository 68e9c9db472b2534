#!/usr/bin/env bash
# Runs the demo: installs what is missing, builds the launcher, the operator
# tool, the demo site and the demo game module, starts the site, and runs the
# launcher with the demo operator's configuration in a home folder of its own.
#
#   bash scripts/run.sh [-- LAUNCHER-ARGUMENTS...]
#
# With a display (DISPLAY set) a person plays. Without one the same flow runs
# under a private Xvfb with the scripted player, which saves a screenshot at
# each step and exits non-zero, saying where it stopped, when a step times out.
# Settings: NIVRA_DEMO_DIR (the demo's folder, default build/demo; emptied at
# each run), NIVRA_DEMO_SCRIPT (launcher.lua, the reference configuration, or
# launcher-dropdown.lua, which adds the confirm window and server drop-down),
# NIVRA_DEMO_SITE_OPTIONS (the site's fault switches; default none on a
# desktop, "--stall 127.0.0.1" without a display), NIVRA_DEMO_STEP_TIMEOUT
# (seconds per player step, default 90), NIVRA_DEMO_UPDATE (1: the site
# publishes a newer launcher build and the launcher updates itself at start,
# docs/self-update.md; off by default, so the demo starts at once),
# NIVRA_DEMO_DESKTOP (1: without a display, the private display also gets a
# session bus, a window manager and a panel with a system tray). docs/demo.md.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

script="${NIVRA_DEMO_SCRIPT:-launcher.lua}"
if [[ "$script" != launcher.lua && "$script" != launcher-dropdown.lua ]]; then
  echo "run.sh: NIVRA_DEMO_SCRIPT is launcher.lua or launcher-dropdown.lua" >&2
  exit 2
fi
args=()
if (($#)); then
  [[ "$1" == "--" ]] && shift
  args=("$@")
fi

build="$(bash "$root/scripts/build.sh" nivra-launcher nivra-tool nivra-demo-site nivra-demo-player \
  nivra_demo_scripts nivra_demo_launcher nivra-demo-hall nivra_demo_hall_library)"
# The demo game module comes with the game loader; until then the game page
# stays on its loading screen.
module=""
targets="$(cmake --build "$build" --target help)"
if grep -q '^nivra_demo_game:' <<<"$targets"; then
  cmake --build "$build" --target nivra_demo_game >&2
  module="$build/Demo/game/nivra_demo_game.so"
fi

demo="${NIVRA_DEMO_DIR:-$build/demo}"
# Only a folder this script made is ever emptied.
if [[ -e "$demo" && ! -e "$demo/.nivra-demo" ]]; then
  echo "run.sh: $demo exists and is not a demo folder; set NIVRA_DEMO_DIR elsewhere" >&2
  exit 1
fi
rm -rf "$demo"
mkdir -p "$demo/home" "$demo/shots"
touch "$demo/.nivra-demo"
if [[ -z "$module" ]]; then
  module="$demo/nivra3d-missing.lod"
  echo "The demo game module is not built in this checkout: nothing will load." >"$module"
fi

# The self-update: the site publishes a newer build, made below once the
# configuration is stamped (the site reads it at each request).
update="${NIVRA_DEMO_UPDATE:-}"
if [[ "$update" == 1 ]]; then
  cmake --build "$build" --target nivra_demo_update >&2
  export NIVRA_DEMO_NEWER_BUILD="$demo/newer/nivra"
fi

pids=()
cleanup() {
  # Everything this script started, by its process id, newest first.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
}
trap cleanup EXIT

# The site; its first line is its port.
# Without a display the module stalls on its first host, so the player sees
# (and saves) the loading screen until the loader moves to the next host.
site_options=()
if [[ -n "${NIVRA_DEMO_SITE_OPTIONS+set}" ]]; then
  read -r -a site_options <<<"$NIVRA_DEMO_SITE_OPTIONS"
elif [[ -z "${DISPLAY:-}" ]]; then
  site_options=(--stall 127.0.0.1)
fi
"$build/Demo/site/nivra-demo-site" --module "$module" "${site_options[@]}" >"$demo/site.log" 2>&1 &
pids+=($!)
port=""
for _ in $(seq 100); do
  port="$(head -n 1 "$demo/site.log" 2>/dev/null || true)"
  [[ "$port" =~ ^[0-9]+$ ]] && break
  port=""
  sleep 0.1
done
if [[ -z "$port" ]]; then
  echo "run.sh: the demo site did not start:" >&2
  cat "$demo/site.log" >&2
  exit 1
fi

# The launcher: the dressed demo program with the stamped configuration.
sed "s/@PORT@/$port/g" "$build/Demo/script/$script" >"$demo/launcher.lua"
mkdir -p "$demo/bin"
cp "$build/Demo/script/skinned/nivra" "$demo/bin/nivra"
"$build/Tools/nivra-tool" resources add "$demo/bin/nivra" launcher.lua "$demo/launcher.lua" >/dev/null
# The newer build carries the same configuration and is then signed with the
# demo key (last: any edit after signing breaks the signature).
if [[ "$update" == 1 ]]; then
  mkdir -p "$demo/newer"
  cp "$build/Demo/update/newer/nivra" "$demo/newer/nivra.part"
  "$build/Tools/nivra-tool" resources add "$demo/newer/nivra.part" launcher.lua "$demo/launcher.lua" >/dev/null
  "$build/Tools/nivra-tool" sign "$demo/newer/nivra.part" --cert "$build/Demo/signing/demo-signing.pem" \
    --key "$build/Demo/signing/demo-signing.key" >/dev/null
  mv "$demo/newer/nivra.part" "$demo/newer/nivra"
fi

# The demo hall: its library beside the program, which loads it from there
# only; its program records what the library forwards; outside senders reach
# the launcher on a socket in a private folder of the demo (docs/hall-link.md).
cp "$build/Source/Launcher/libParloProcMsgHelper.so" "$demo/bin/"
mkdir -m 700 "$demo/run"
export NIVRA_DEMO_HALL_SOCKET="$demo/run/hall.sock" NIVRA_HALL_SOCKET="$demo/run/launcher.sock"
"$build/Demo/hall/nivra-demo-hall" "$NIVRA_DEMO_HALL_SOCKET" "$demo/hall.records" >"$demo/hall.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do
  [[ -S "$NIVRA_DEMO_HALL_SOCKET" ]] && break
  sleep 0.1
done

# A home of its own: desktop, settings, registry and ~/nivra all live there.
export HOME="$demo/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
export XDG_DESKTOP_DIR="$HOME/Desktop"
mkdir -p "$XDG_DESKTOP_DIR"
# The working folder the configuration chooses ("vurn" under ~/nivra), with
# the log switch in its mc.cfg.
work="$HOME/nivra/vurn"
mkdir -p "$work"
echo "mclog" >"$work/mc.cfg"
# The demo module is signed with the demo key (Demo/signing), which this run
# alone trusts: its root as the trust file, its signer as a publisher name.
export NIVRA_SIGNATURE_TRUST_FILE="$build/Demo/signing/demo-trust.pem"
export NIVRA_PUBLISHER_NAME_1="Vurn Demo Games"
# The demo hall installer the site serves as "hall.exe" is signed the same way.
# The demo game notes each call (and each frame) here.
export NIVRA_DEMO_GAME_LOG="$demo/game.log"

sed -n '2,7p' "$demo/site.log"
echo "Launcher logs: $work/nivra-mc<PID>-[Trace].log and -[Error].log"
echo "Site log: $demo/site.log; game log: $demo/game.log"

# After a self-update the first process has handed over to the updated
# program at the same path, which is not this script's child: its process id
# (found by the program it runs; $1 is a process id to pass over), waited for
# up to 60 seconds. A failed update leaves none: the first process carries on.
updated_launcher() {
  local waited proc
  for ((waited = 0; waited < 600; waited++)); do
    for proc in /proc/[0-9]*; do
      if [[ "${proc#/proc/}" != "${1:-}" && "$(readlink "$proc/exe" 2>/dev/null)" == "$demo/bin/nivra" ]]; then
        echo "${proc#/proc/}"
        return 0
      fi
    done
    sleep 0.1
  done
  return 1
}
wait_for_process() {
  while kill -0 "$1" 2>/dev/null; do sleep 0.5; done
}

if [[ -n "${DISPLAY:-}" ]]; then
  status=0
  (cd "$demo" && exec "$demo/bin/nivra" "${args[@]}") || status=$?
  if [[ "$update" == 1 ]] && updated="$(updated_launcher)"; then
    pids+=("$updated")
    wait_for_process "$updated"
  fi
  exit "$status"
fi

# No display: a private Xvfb and the scripted player.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$demo/display" >"$demo/xvfb.log" 2>&1 &
pids+=($!)
number=""
for _ in $(seq 150); do
  number="$(tr -dc '0-9' <"$demo/display" 2>/dev/null || true)"
  [[ -n "$number" ]] && break
  sleep 0.1
done
[[ -n "$number" ]] || { echo "run.sh: Xvfb did not start (see $demo/xvfb.log)" >&2; exit 1; }
export DISPLAY=":$number"
# NIVRA_DEMO_DESKTOP=1: the private display gets what a desktop has, a session
# bus, a window manager (openbox) and a panel with a system tray (xfce4-panel).
if [[ "${NIVRA_DEMO_DESKTOP:-}" == 1 ]]; then
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$demo/run/session-bus"
  dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS" >"$demo/desktop.log" 2>&1 &
  pids+=($!)
  openbox --sm-disable >>"$demo/desktop.log" 2>&1 &
  pids+=($!)
  xfce4-panel --disable-wm-check >>"$demo/desktop.log" 2>&1 &
  pids+=($!)
  sleep 2  # the manager and the panel take the screen before the launcher starts
fi
(cd "$demo" && exec "$demo/bin/nivra" "${args[@]}") &
launcher=$!
pids+=("$launcher")
followed=""
if [[ "$update" == 1 ]] && followed="$(updated_launcher "$launcher")"; then
  launcher="$followed"
  pids+=("$launcher")
fi
status=0
"$build/Demo/player/nivra-demo-player" --launcher-pid "$launcher" --game-log "$demo/game.log" \
  --site-log "$demo/site.log" --shots "$demo/shots" --user demo --password vurn-demo \
  --timeout "${NIVRA_DEMO_STEP_TIMEOUT:-90}" || status=$?
if ((status == 0)); then
  if [[ -n "$followed" ]]; then
    wait_for_process "$launcher"
    echo "The updated launcher ended."
  else
    wait "$launcher" || status=$?
    echo "The launcher ended with exit code $status."
  fi
fi
exit "$status"
