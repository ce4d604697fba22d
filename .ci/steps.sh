# SPDX-License-Identifier: MIT
# The step logger of the CI scripts that run many small checks
# (.ci/consumer.sh, .ci/package.sh), sourced by them:
#   step NAME COMMAND...  runs the command with its output in a log under
#                         $tmp, prints "ok" or "FAIL" and the name, and the
#                         log's last 40 lines on failure
#   steps_summary LABEL   prints the counts; returns non-zero when any failed
passed=0
failed=0
step_number=0
step() {
  local name="$1"
  shift
  step_number=$((step_number + 1))
  local log="$tmp/step-$step_number.log"
  if "$@" >"$log" 2>&1; then
    passed=$((passed + 1))
    echo "ok    $name"
  else
    failed=$((failed + 1))
    echo "FAIL  $name"
    sed 's/^/      /' "$log" | tail -n 40
  fi
}

steps_summary() {
  echo "$1: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
