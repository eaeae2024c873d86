#!/usr/bin/env bash
# Checks the object files of the kernel units compiled for one instruction set
# each (names *kernels_<set>.cpp.o among the given files): such a unit must
# run nothing before the variant choice has checked the processor (no
# initialisation code) and must share no code with other units (it defines no
# global or weak symbol but its variant table, so the linker cannot take any
# of its functions for another unit's).
set -euo pipefail
status=0
checked=0
for f in "$@"; do
  case "$(basename "$f")" in
    *kernels_*.o) ;;
    *) continue ;;
  esac
  checked=$((checked + 1))
  if objdump -h "$f" | grep -qE '\.(init_array|preinit_array|ctors)'; then
    echo "$f: has initialisation code"
    status=1
  fi
  # Defined external symbols other than the table; DW.ref.__gxx_personality_v0
  # is a data reference the compiler adds to every C++ unit.
  extra=$(nm -g --defined-only "$f" | awk '{print $3}' |
          grep -vE '^[A-Z0-9]+_KERNELS$|^DW\.ref\.__gxx_personality_v0$' || true)
  if [ -n "$extra" ]; then
    echo "$f: defines shared symbols:"
    echo "$extra" | c++filt | sed 's/^/  /'
    status=1
  fi
  echo "$f: checked"
done
if [ "$checked" -eq 0 ]; then
  echo "no kernel unit among the files"
  exit 1
fi
exit $status
