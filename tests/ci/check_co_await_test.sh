#!/usr/bin/env bash
# Runs .ci/check-co-await on the fixtures beside this script: each row gives
# a fixture, the exit code expected and the lines it must report.
set -u
checker=${1:?usage: check_co_await_test.sh CHECKER}
fixtures=$(cd "$(dirname "$0")/fixtures" && pwd)
failed=0
check() {
  local file=$fixtures/$1 code=$2 lines=$3
  local out status
  out=$("$checker" "$file" 2>/dev/null)
  status=$?
  local reported
  reported=$(printf '%s\n' "$out" | sed -n "s|^$file:\([0-9]*\):.*|\1|p" | paste -sd' ')
  if [ "$status" != "$code" ] || [ "$reported" != "$lines" ]; then
    echo "FAIL $1: exit $status (expected $code), lines '$reported' (expected '$lines')"
    printf '%s\n' "$out"
    failed=1
  else
    echo "PASS $1"
  fi
}
check await_conditional_argument.cpp.in 1 "4"
check await_over_lines.cpp.in 1 "5 11"
check await_after_conditional.cpp.in 0 ""
check qcoro_signal_wait.cpp.in 1 "5 6"
# A folder is searched for .cpp and .h files only: the fixtures are not.
check . 0 ""
exit $failed
