#!/bin/sh
# Runs a Windows program under Wine, for the cross build's tests. The Wine
# server is kept running from one program to the next: a new one takes
# seconds to start, where the program itself takes milliseconds. Programs
# started side by side (the build discovers two test programs at once) must
# not race to make a fresh Wine setup or to start the server, so that is
# done under a lock, by the first of them.
WINEDEBUG=-all
export WINEDEBUG
if command -v flock >/dev/null 2>&1; then
  exec 9>"${TMPDIR:-/tmp}/zandrel-wine-$(id -u).lock"
  flock 9
fi
# What outlives this script (the server, the processes of a fresh setup)
# must not hold the lock: they get no copy of it.
if [ ! -d "${WINEPREFIX:-$HOME/.wine}" ]; then
  wineboot --init >/dev/null 2>&1 9>&-
fi
wineserver -p >/dev/null 2>&1 9>&-
exec 9>&-
if [ -x /usr/lib/wine/wine64 ]; then
  exec /usr/lib/wine/wine64 "$@"
fi
exec wine "$@"
