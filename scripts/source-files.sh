# Sourced by the checks: `source_files` prints our sources below the current folder,
# the .cpp and .h files of platform, data, drivers, workplace, sync, tests and bench
# but the test fixtures, one per line, sorted.
source_files() {
  local folders=() folder
  for folder in platform data drivers workplace sync tests bench; do
    [[ -d $folder ]] && folders+=("$folder")
  done
  ((${#folders[@]} > 0)) || return 0
  find "${folders[@]}" -path tests/fixtures -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | LC_ALL=C sort
}
