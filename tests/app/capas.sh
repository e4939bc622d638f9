#!/usr/bin/env bash
# The layers of the code, checked on the sources: platform -> core -> subsystems -> app. Each
# folder may include only the folders below it, and each subsystem library must link every
# subsystem it includes (and so, through CMake, no library loop can form).
set -u
raiz="${1:?source folder}"
cd "$raiz" || exit 2

# What each folder may include besides itself.
declare -A permitido=(
  [platform]=""
  [core]="platform"
  [directories]="platform core"
  [documents]="platform core directories"
  [casefiles]="platform core directories documents"
  [accounting]="platform core"
  [billing]="platform core directories documents casefiles accounting"
  [app]="platform core directories documents casefiles accounting billing"
)
carpetas="platform core directories documents casefiles accounting billing app"
fallos=0
for c in $carpetas; do
  [ -d "$c" ] || continue
  while IFS= read -r linea; do
    fichero=${linea%%:*}
    destino=$(sed -E 's/.*#include[[:space:]]*"([^/"]+)\/.*/\1/' <<<"${linea#*:}")
    [ "$destino" = "$c" ] && continue
    case " $carpetas " in *" $destino "*) ;; *) continue ;; esac
    case " ${permitido[$c]} " in
      *" $destino "*) ;;
      *) echo "$fichero includes $destino/, which $c/ must not use"; fallos=$((fallos + 1)) ;;
    esac
    # A subsystem that includes another must link it.
    if [ "$c" != app ] && [ "$c" != core ] && [ "$destino" != core ] && [ "$destino" != platform ]; then
      if ! grep -q "pleitora_${destino}\b" "$c/CMakeLists.txt"; then
        echo "$fichero includes $destino/ but $c/CMakeLists.txt does not link pleitora_${destino}"
        fallos=$((fallos + 1))
      fi
    fi
  done < <(grep -rnE '^[[:space:]]*#include[[:space:]]*"[a-z]+/' --include='*.cpp' --include='*.h' "$c" | grep -v '"ui_')
done
if [ "$fallos" -gt 0 ]; then
  echo "$fallos include(s) cross the layers"
  exit 1
fi
echo "layers respected"
