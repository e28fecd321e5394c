#!/bin/sh
# Compiler launcher for files that are only checked (-fsyntax-only): runs the
# compile command it is given, then leaves the empty object the command names,
# which such a compile does not write, so that the build counts the step done.
set -e
object=
previous=
for argument in "$@"; do
  [ "$previous" = -o ] && object=$argument
  previous=$argument
done
"$@"
: >"$object"
