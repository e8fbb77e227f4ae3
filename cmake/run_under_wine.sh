#!/bin/sh
# Runs a Windows program under Wine, for the cross build's tests. The Wine
# server is kept running from one program to the next: a new one takes
# seconds to start, where the program itself takes milliseconds.
WINEDEBUG=-all
export WINEDEBUG
wineserver -p >/dev/null 2>&1
if [ -x /usr/lib/wine/wine64 ]; then
  exec /usr/lib/wine/wine64 "$@"
fi
exec wine "$@"
