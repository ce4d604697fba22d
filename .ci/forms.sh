# SPDX-License-Identifier: MIT
# Sourced by the CI scripts: the one list of the forms of the header's
# kernels (the values of UTF8_KERNELS; the header's opening has the table
# of what each form is), and what a form needs of this machine. A new form
# is added here and in the header, and .ci/form-faults.sh refuses to run
# until the form has its planted fault.
#   forms                 every form, in the order the scripts build them
#   form_preset FORM      the CMake preset that builds the form
#   form_target FORM      the toolchain (cmake/toolchains/) of a form built
#                         for another machine, else nothing
#   has_avx2, has_avx512  this processor has AVX2, AVX-512BW
#   native_forms          the forms that build and run here, one a line; a
#                         form left out is named on stderr with the reason
forms=(auto plain words sse2 avx2 avx512 neon)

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
