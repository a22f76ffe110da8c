# Sourced by the scripts: `phase NAME command...` runs the command and, when
# KV_PHASE_LOG names a file, adds the phase's wall time and the processor time of its
# processes to it; `print_phases` prints the phases recorded there.
phase() {
  local name=$1 start=$SECONDS status=0 times_file
  shift
  times_file=$(mktemp)
  times >"$times_file"
  "$@" || status=$?
  times >>"$times_file"
  if [ -n "${KV_PHASE_LOG:-}" ]; then
    # Lines 2 and 4: user and system time of the finished children, before and after.
    awk -v name="$name" -v wall=$((SECONDS - start)) '
      function seconds(text, parts) { split(text, parts, /[ms]/); return parts[1] * 60 + parts[2] }
      NR == 2 { before = seconds($1) + seconds($2) }
      NR == 4 { printf "%s %d %d\n", name, wall, seconds($1) + seconds($2) - before }' \
      "$times_file" >>"$KV_PHASE_LOG"
  fi
  rm -f "$times_file"
  return "$status"
}

print_phases() {
  [ -s "${KV_PHASE_LOG:-}" ] || return 0
  echo "Time of each phase (wall, and processor time of its processes):"
  awk 'function clock(s) { return sprintf("%3d:%02d", s / 60, s % 60) }
       { wall += $2; cpu += $3; printf "  %-10s %s  cpu %s\n", $1, clock($2), clock($3) }
       END { printf "  %-10s %s  cpu %s\n", "total", clock(wall), clock(cpu) }' "$KV_PHASE_LOG"
}
