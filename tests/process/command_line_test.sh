#!/usr/bin/env bash
# The real window program answers --help and --version on the terminal and
# refuses an unknown option with exit code 2, all without a display: reaching
# the toolkit (and with it the single-instance guard) would end it otherwise.
#   command_line_test.sh PROGRAM VERSION
set -u
program=$1
version=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; for f in "$scratch"/*.txt; do echo "--- $f"; cat "$f"; done; exit 1; }

export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/config XDG_RUNTIME_DIR=$scratch/home
export VELKARIN_INSTANCE_SCOPE=command-line-test-$$
mkdir -p "$HOME"
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

# Each case: arguments, expected exit code, a piece of standard output, a
# piece of standard error ("" for an empty stream).
check() {
  local code=$1 out=$2 err=$3
  shift 3
  "$program" "$@" >"$scratch/out.txt" 2>"$scratch/err.txt"
  local got=$?
  [[ $got -eq $code ]] || fail "velkarin $*: exit code $got, expected $code"
  if [[ -z $out ]]; then [[ ! -s $scratch/out.txt ]] || fail "velkarin $*: unexpected output"
  else grep -qF -- "$out" "$scratch/out.txt" || fail "velkarin $*: no \"$out\" in its output"; fi
  if [[ -z $err ]]; then [[ ! -s $scratch/err.txt ]] || fail "velkarin $*: unexpected error text"
  else grep -qF -- "$err" "$scratch/err.txt" || fail "velkarin $*: no \"$err\" in its error text"; fi
}

check 0 "用法 / Usage: velkarin" "" --help
check 0 "--demo" "" -h
check 0 "show the version and exit" "" --help
check 0 "velkarin $version" "" --version
# A refusal: one line, in both languages, pointing to the help.
refusal="；详见 --help / see --help"
check 2 "" "velkarin：未知选项：--no-such-option / unknown option: --no-such-option$refusal" --no-such-option
[[ $(cat "$scratch/out.txt" "$scratch/err.txt" | wc -l) -eq 1 ]] || fail "a refusal is one line"
check 2 "" "多余的参数：extra / unexpected argument: extra$refusal" extra
[[ $(cat "$scratch/out.txt" "$scratch/err.txt" | wc -l) -eq 1 ]] || fail "a refusal is one line"
[[ -z $(ls -A "$HOME") ]] || fail "answering on the terminal wrote into the home: $(ls -A "$HOME")"
echo "help, version and refusals answered on the terminal without a display"
