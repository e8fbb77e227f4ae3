#!/bin/sh
# Runs a Windows program under Wine, for the cross build's tests.
#
# The Wine server is kept running from one program to the next: a new one
# takes seconds to start, where the program itself takes milliseconds. Wine's
# own helper processes (services.exe and the like) are started here too, by
# wineboot on /dev/null, whenever a new server starts: started by the program,
# they would inherit its output, which a test runner reads to its end, and
# keep it open for ever. Programs started side by side (the build discovers
# two test programs at once) must not race to make a fresh Wine setup or to
# start the server, so that is done under a lock, by the first of them; what
# outlives this script gets no copy of the lock.
#
# A start that Wine itself fails is tried again, twice at most. Wine tells
# such a failure in a line of its own: on standard error, beginning "wine: "
# (the loader's "failed to open", "could not load kernel32.dll" and the like)
# or "wine client error:" (its server connection); or on standard output,
# from start.exe, which Wine falls back on for a file it cannot load as a
# program, "Application could not be started". It exits with 1 or the low
# byte of the failure's status, and the program has written nothing. So a
# run is tried again only when it failed and either its standard output is
# empty and its standard error has such a line that does not report a fault
# of the program's own code (an exception, an unimplemented function), or
# its standard output begins with start.exe's line. A program that ran,
# whatever it says or however it ends, is never run twice. (A program killed
# by a server that went away ends silently with 1: with no line of Wine's,
# it is not tried again.) Standard output goes through as it comes; standard
# error is passed on when the program has ended.
WINEDEBUG=-all
export WINEDEBUG
wine=wine
if [ -x /usr/lib/wine/wine64 ]; then
  wine=/usr/lib/wine/wine64
fi

start_server() {
  if command -v flock >/dev/null 2>&1; then
    exec 9>"${TMPDIR:-/tmp}/zandrel-wine-$(id -u).lock"
    flock 9
  fi
  if [ ! -d "${WINEPREFIX:-$HOME/.wine}" ]; then
    wineboot --init </dev/null >/dev/null 2>&1 9>&-
  fi
  if wineserver -p </dev/null >/dev/null 2>&1 9>&-; then
    wineboot </dev/null >/dev/null 2>&1 9>&-
  fi
  exec 9>&-
}

# True when the run whose status, output and error are given is a start
# that Wine failed.
wine_failed_start() {
  [ "$1" -ne 0 ] || return 1
  if [ -s "$2" ]; then
    head -n 1 "$2" | grep -q '^Application could not be started'
  else
    grep -E '^(wine: |wine client error:)' "$3" |
      grep -q -v -E '^wine: (Unhandled|Call from|Unimplemented)'
  fi
}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/zandrel-wine-run.XXXXXX") || exit 125
trap 'rm -rf "$scratch"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
attempt=1
while :; do
  start_server
  { "$wine" "$@" 2>"$scratch/err"; echo $? >"$scratch/status"; } | tee "$scratch/out"
  status=$(cat "$scratch/status" 2>/dev/null)
  [ -n "$status" ] || status=125
  cat "$scratch/err" >&2
  if [ "$attempt" -lt 3 ] && wine_failed_start "$status" "$scratch/out" "$scratch/err"; then
    echo "run_under_wine.sh: Wine could not start $1 (status $status); starting it again" >&2
    attempt=$((attempt + 1))
    sleep 1
    continue
  fi
  exit "$status"
done
