#!/usr/bin/env bash
# Checks the object files of the kernel units (the units a target names in
# its KERNEL_UNITS property, compiled for one instruction set each):
#   check_kernel_units.sh unit.cpp,unit.cpp,... object.o,object.o,...
# Such a unit must run nothing before the variant choice has checked the
# processor (no initialisation code) and must share no code with other
# units (it defines no global or weak symbol but its variant table, so the
# linker cannot take any of its functions for another unit's).
set -euo pipefail
IFS=',' read -r -a units <<< "$1"
IFS=',' read -r -a objects <<< "$2"
status=0
for unit in "${units[@]}"; do
  object=""
  for f in "${objects[@]}"; do
    if [ "$(basename "$f")" = "$(basename "$unit").o" ]; then object=$f; fi
  done
  if [ -z "$object" ]; then
    echo "$unit: no object file among the given ones"
    status=1
    continue
  fi
  if objdump -h "$object" | grep -qE '\.(init_array|preinit_array|ctors)'; then
    echo "$object: has initialisation code"
    status=1
  fi
  # Defined external symbols other than the table; DW.ref.__gxx_personality_v0
  # is a data reference the compiler adds to every C++ unit.
  extra=$(nm -g --defined-only -C "$object" | cut -d' ' -f3- |
          grep -vE '^colslope::[A-Z0-9_]+_KERNELS$|^DW\.ref\.__gxx_personality_v0$' || true)
  if [ -n "$extra" ]; then
    echo "$object: defines shared symbols:"
    echo "$extra" | sed 's/^/  /'
    status=1
  fi
  echo "$object: checked"
done
if [ "${#units[@]}" -eq 0 ]; then
  echo "no kernel unit named"
  exit 1
fi
exit $status
