#!/bin/sh
# Runs a program that draws with OpenGL (the scene view's Qt Quick 3D) on an X display of its
# own: an Xvfb server on a free display number, with Mesa's software OpenGL. Exits 77 (a
# skipped test for CTest) with the reason when there is no Xvfb or it does not start; the
# program itself skips the same way when no OpenGL context can be made.
#   tests/app/with_xvfb.sh PROGRAM [ARGUMENTS...]
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIP: Xvfb is not installed (scripts/install-deps installs xvfb)"
  exit 77
fi
dir=$(mktemp -d)
mkfifo "$dir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
display=""
read -r display < "$dir/display"
if [ -z "$display" ]; then
  echo "SKIP: Xvfb did not start: $(cat "$dir/xvfb.log")"
  kill "$xvfb" 2>/dev/null
  rm -rf "$dir"
  exit 77
fi
DISPLAY=":$display" QT_QPA_PLATFORM=xcb QSG_RHI_BACKEND=opengl LIBGL_ALWAYS_SOFTWARE=1 \
  QT_QUICK_BACKEND= "$@"
rc=$?
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
rm -rf "$dir"
exit $rc
