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
WINEDEBUG=-all
export WINEDEBUG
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
if [ -x /usr/lib/wine/wine64 ]; then
  exec /usr/lib/wine/wine64 "$@"
fi
exec wine "$@"
