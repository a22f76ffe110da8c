#!/usr/bin/env bash
# Installs what is needed, builds, installs KvironDesk into its program folder and starts
# it from there (on the embedded default database the first time). The program folder
# holds the pharmacy's data (database, settings, receipt journals, backups, KvironSync,
# which KvironDesk writes beside itself); a rebuild never touches it. KVIRON_HOME names
# the folder; by default it is ${XDG_DATA_HOME:-~/.local/share}/kviron.
set -euo pipefail
if [ -n "${KVIRON_HOME:-}" ]; then
  folder=$KVIRON_HOME
elif [[ "${XDG_DATA_HOME:-}" == /* ]]; then
  folder=$XDG_DATA_HOME/kviron
else
  folder=${HOME:?HOME is not set}/.local/share/kviron
fi
mkdir -p "$folder"
folder=$(cd "$folder" && pwd -P)
cd "$(dirname "$0")/.."
checkout=$(pwd -P)
case "$folder/" in
  "$checkout/build/"*)
    echo "The program folder $folder is inside the build, which a rebuild deletes; choose another (KVIRON_HOME)" >&2
    exit 1
    ;;
esac

scripts/install-deps.sh
scripts/build.sh

# Written aside and renamed: a running KvironDesk keeps its own file.
built=build/workplace/KvironDesk
if ! cmp -s "$built" "$folder/KvironDesk"; then
  aside=$(mktemp "$folder/.KvironDesk.XXXXXX")
  trap 'rm -f "$aside"' EXIT
  cp "$built" "$aside"
  chmod 0755 "$aside"
  mv -f "$aside" "$folder/KvironDesk"
  trap - EXIT
fi
for data in build/workplace/*.fdb build/workplace/regparams.xml; do
  if [ -e "$data" ]; then
    echo "Note: $checkout/build/workplace holds data of an earlier start ($(basename "$data")); the program now runs from $folder (README: \"Where the data lives\")" >&2
    break
  fi
done
echo "Program folder: $folder"
unset KVIRON_PROGRAM_DIR
exec "$folder/KvironDesk" "$@"
