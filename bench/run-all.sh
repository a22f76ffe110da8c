#!/usr/bin/env bash
# Runs every benchmark once and prints one table: figure, goal, value.
# Usage: bench/run-all.sh [build folder]   (default: build/ beside this folder)
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD="${1:-build}"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
LOG="$(mktemp -d)"
trap 'rm -rf "$LOG"' EXIT

# name  binary (under $BUILD/bench)
BENCHES=(
  "db_layer db_layer/bench_db_layer"
  "schema schema/bench_schema"
  "invoice invoice/bench_invoice"
  "login login/bench_login"
  "startup startup/bench_startup"
  "first_login first_login/bench_first_login"
  "stock stock/bench_stock"
  "receipt receipt/bench_receipt"
  "scan scan/bench_scan"
  "sync sync/bench_sync"
  "docs docs/bench_docs"
  "grid grid/bench_grid"
  "inventory inventory/bench_inventory"
  "inventory_count inventory_count/bench_inventory_count"
  "invoice_memory invoice_memory/bench_invoice_memory"
  "kartoteka kartoteka/bench_kartoteka"
  "revenue revenue/bench_revenue"
)

# The benchmark programs are built on request only.
cmake --build "$BUILD" --target benchmarks >&2 || exit 1

for entry in "${BENCHES[@]}"; do
  read -r name binary <<<"$entry"
  if [[ -x "$BUILD/bench/$binary" ]]; then
    echo "running $name..." >&2
    "$BUILD/bench/$binary" >"$LOG/$name" 2>&1 || echo "(exit $?)" >>"$LOG/$name"
  else
    echo "(not built)" >"$LOG/$name"
  fi
done

# The first match of a Perl expression's \K...group in a benchmark's output, or "-".
pick() { grep -oP "$2" "$LOG/$1" | head -1 || true; }
row() { printf '%-46s %-26s %s\n' "$1" "$2" "${3:--}"; }

row "figure" "goal" "value"
row "access layer insert / engine API" ">= 0.9" "$(pick db_layer 'insert .*layer/API \K[0-9.]+')"
row "access layer read / engine API" ">= 0.9" "$(pick db_layer 'read .*layer/API \K[0-9.]+')"
row "access layer insert / EXECUTE BLOCK" "(information)" "$(pick db_layer 'insert .*layer/engine \K[0-9.]+')"
row "access layer read / EXECUTE BLOCK" "(information)" "$(pick db_layer 'read .*layer/engine \K[0-9.]+')"
row "RECALC_BALANCE / bare join" "<= 1.5" "$(pick schema 'RECALC_BALANCE .*ratio +\K[0-9.]+')"
row "snapshot refresh, new prices / bare" "<= 2.5" "$(pick schema 'refresh: new prices .*ratio +\K[0-9.]+')"
row "snapshot refresh, invoice / bare" "<= 2.5" "$(pick schema 'refresh: invoice .*ratio +\K[0-9.]+')"
row "snapshot refresh, receipts / bare" "<= 2.5" "$(pick schema 'refresh: receipts .*ratio +\K[0-9.]+')"
row "recount's snapshot rebuild / bare join" "(information)" "$(pick schema 'SQLFillAssortiment .*ratio +\K[0-9.]+')"
row "invoice import / one EXECUTE BLOCK" "<= 1.5" "$(pick invoice 'import/block time \K[0-9.]+')"
row "invoice line statement per line / EXECUTE BLOCK" "(information)" "$(pick invoice 'calls/block time \K[0-9.]+')"
row "invoice files read, nothing stored / EXECUTE BLOCK" "(information)" "$(pick invoice 'read/block time \K[0-9.]+')"
row "login, 20 users, wrong password (s)" "<= 1 s (two cores)" "$(pick login 'wrong password +\K[0-9.]+')"
row "process start to painted prompt / bare process" "<= 1.3" "$(pick startup 'wall ratio +\K[0-9.]+')"
row "the same / bare process, window maximized" "(information)" "$(pick startup 'maximized .*wall ratio +\K[0-9.]+')"
row "start to password prompt / bare attach+paint" "(information)" "$(pick startup 'password prompt .*ratio +\K[0-9.]+')"
row "first login 100000 / 1000 stock lines" "<= 1.3" "$(pick first_login 'first login ratio 100000/1000 +\K[0-9.]+')"
row "stock search, typed text: screen / bare" "<= 1.2" "$(pick stock '^таб +[0-9]+ +[0-9.]+ +[0-9.]+ +\K[0-9.]+')"
row "receipts screen / its own statements" ">= 0.8" "$(pick receipt 'screen/statements \K[0-9.]+')"
row "receipts screen / bare writes" "(information)" "$(pick receipt 'screen/layer \K[0-9.]+')"
row "scan to line at 100000 stock lines (ms)" "<= 50" "$(pick scan 'scan to line at 100000 +\K[0-9.]+')"
row "scan at 100000 / scan at 1000" "<= 1.3" "$(pick scan 'scan ratio 100000/1000 +\K[0-9.]+')"
row "stock upload: query + text (ms)" "<= 1.5x bare query" "$(pick sync 'query \+ text \K[0-9]+')"
row "stock upload: bare query (ms)" "(floor)" "$(pick sync 'bare query \K[0-9]+')"
row "stock-count start / bare insert-select" "(information)" "$(pick inventory 'ratio \K[0-9.]+')"
row "incoming page screen to painted rows (ms)" "(information)" "$(pick docs 'painted rows \K[0-9.]+')"
for name in grid inventory_count invoice_memory kartoteka revenue; do
  row "$name" "(information)" "see below"
done
echo
for name in grid inventory_count invoice_memory kartoteka revenue; do
  echo "== $name"
  cat "$LOG/$name"
done
