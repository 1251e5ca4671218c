# shellcheck shell=bash
# scripts/steps.sh: steps run side by side, sourced by ./test.
#
#   steps_add "<heading>" <command...>   # queues a step
#   steps_run <lanes> <log folder>       # runs the queue, <lanes> steps at a time; 1 when one failed
#
# The end-to-end steps mostly wait: for the program to start, for its windows, for the pointer's
# glides. Each runs on an X server of its own (scripts/x_server.sh), so several run at once and
# the time one waits serves another. A step starts as soon as a lane is free, in the order queued
# (the longest first, so that no long one is left for the end); its output is kept in
# <log folder>/<n>.log and shown whole under its heading once it is over, with the seconds since
# ./test began that it started at and how long it took. Every step runs, a failed one too; the
# failures are named again at the end.

steps_headings=()
steps_commands=()

steps_add() {
  steps_headings+=("$1")
  steps_commands+=("$(printf '%q ' "${@:2}")")
}

steps_run() {
  local lanes=$1 logs=$2 next=0 running=0 done_pid status n
  local -a step_of=() began=()
  local failed=()
  rm -rf "$logs"
  mkdir -p "$logs"
  while ((next < ${#steps_commands[@]} || running > 0)); do
    while ((running < lanes && next < ${#steps_commands[@]})); do
      (eval "${steps_commands[next]}") </dev/null >"$logs/$next.log" 2>&1 &
      step_of[$!]=$next
      began[$next]=$SECONDS
      running=$((running + 1))
      next=$((next + 1))
    done
    status=0
    wait -n -p done_pid "${!step_of[@]}" || status=$?
    n=${step_of[$done_pid]}
    unset "step_of[$done_pid]"
    running=$((running - 1))
    echo "${steps_headings[n]} [from ${began[n]} s, $((SECONDS - began[n])) s]"
    cat "$logs/$n.log"
    if [ "$status" -ne 0 ]; then
      echo "FAIL (status $status): ${steps_headings[n]}"
      failed+=("${steps_headings[n]}")
    fi
  done
  if [ ${#failed[@]} -gt 0 ]; then
    echo "== ${#failed[@]} step(s) failed:"
    printf 'FAIL %s\n' "${failed[@]}"
    return 1
  fi
}
