#!/usr/bin/env bash
# Exports every demo recording with two builds of gridscope-cli and compares the results: CSV
# files byte for byte, XLS and XLSX workbooks cell by cell (values, types and sheet names, read
# by xlrd and openpyxl), chart images byte for byte. Use it around a change that must not alter
# what users get.
#   tools/compare_exports.sh OLD_CLI NEW_CLI [WORK_DIR]
set -euo pipefail
[[ $# -ge 2 ]] || { echo "usage: $0 OLD_CLI NEW_CLI [WORK_DIR]" >&2; exit 2; }
old=$(realpath "$1")
new=$(realpath "$2")
work=${3:-$(mktemp -d)}
mkdir -p "$work"
here=$(cd "$(dirname "$0")" && pwd)

"$old" samples "$work/samples" >/dev/null
status=0
for sample in "$work"/samples/*; do
  name=$(basename "$sample")
  for run in "xls:--format xls --images bmp --screen" "xlsx:--format xlsx" "csv:--format csv --images emf"; do
    format=${run%%:*}
    args=${run#*:}
    for side in old new; do
      cli=$old; [[ $side == new ]] && cli=$new
      out="$work/$side/$format/$name"
      rm -rf "$out"; mkdir -p "$out"
      # shellcheck disable=SC2086
      "$cli" export "$sample" --out "$out/rec.$format" $args >/dev/null 2>"$out.stderr" || true
    done
    a="$work/old/$format/$name" b="$work/new/$format/$name"
    if ! diff -q "$a.stderr" "$b.stderr" >/dev/null; then
      echo "DIFFERENT messages: $name ($format)"; diff "$a.stderr" "$b.stderr" | head -5; status=1
    fi
    while IFS= read -r -d '' file; do
      rel=${file#"$a"/}
      other="$b/$rel"
      if [[ ! -f $other ]]; then
        echo "MISSING in new: $name/$format/$rel"; status=1; continue
      fi
      case $file in
        *.xls|*.xlsx)
          if ! cmp -s <(/usr/bin/python3 "$here/dump_workbook.py" "$file") \
                      <(/usr/bin/python3 "$here/dump_workbook.py" "$other"); then
            echo "DIFFERENT cells: $name/$format/$rel"; status=1
          fi ;;
        *)
          cmp -s "$file" "$other" || { echo "DIFFERENT bytes: $name/$format/$rel"; status=1; } ;;
      esac
    done < <(find "$a" -type f -print0)
    extra=$(cd "$b" && find . -type f | sed 's|^\./||' | while read -r f; do [[ -f "$a/$f" ]] || echo "$f"; done)
    [[ -z $extra ]] || { echo "EXTRA in new: $name/$format: $extra"; status=1; }
  done
done
[[ $status -eq 0 ]] && echo "same exports for $(ls "$work/samples" | wc -l) recordings"
exit $status
