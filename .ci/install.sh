# SPDX-License-Identifier: MIT
# Sourced by the CI scripts: install_missing PACKAGE... installs with apt-get
# those of the Debian packages that are not installed yet (through sudo when
# not root), so that a machine that has them all needs no network.
install_missing() {
  local missing=() package sudo=""
  for package in "$@"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
  done
  [ "${#missing[@]}" -gt 0 ] || return 0
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
}
