# SPDX-License-Identifier: MIT
# Sourced by the CI scripts: the forms of the header's kernels (the values
# of UTF8_KERNELS), read from cmake/kernel_forms.txt, the one list that
# CMakeLists.txt reads too, and what a form needs of this machine.
#   forms                 every form, in the order the scripts build them
#   form_preset FORM      the CMake preset that builds the form
#   form_target FORM      the toolchain (cmake/toolchains/) of a form built
#                         for another machine, else nothing
#   has_avx2, has_avx512  this processor has AVX2, AVX-512BW
#   native_forms          the forms that build and run here, one a line; a
#                         form left out is named on stderr with the reason
mapfile -t forms < <(grep -E '^[a-z0-9]+$' \
  "$(dirname "${BASH_SOURCE[0]}")/../cmake/kernel_forms.txt")

form_preset() {
  case "$1" in
    auto) echo default ;;
    words) echo word-kernels ;;
    *) echo "$1" ;;
  esac
}

form_target() {
  case "$1" in
    neon) echo aarch64-linux-gnu ;;
  esac
}

has_avx2() { grep -qw avx2 /proc/cpuinfo 2>/dev/null; }
has_avx512() { grep -qw avx512bw /proc/cpuinfo 2>/dev/null; }

native_forms() {
  local form
  for form in "${forms[@]}"; do
    if [ -n "$(form_target "$form")" ]; then
      continue  # built and run by the cross job
    elif [ "$form" = avx2 ] && ! has_avx2; then
      echo "this processor has no AVX2: the avx2 form is left out" >&2
    elif [ "$form" = avx512 ] && ! has_avx512; then
      echo "this processor has no AVX-512BW: the avx512 form is left out" >&2
    else
      echo "$form"
    fi
  done
}
