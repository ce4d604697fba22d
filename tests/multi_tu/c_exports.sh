#!/bin/sh
# SPDX-License-Identifier: MIT
# c_exports.sh NM C_UNIT_OBJECT C_STATIC_UNIT_OBJECT: the plain C unit
# defines all 38 library functions as weak symbols and exports no strong one;
# the unit built with UTF8_STATIC exports no library symbol at all.
nm="$1"
plain="$2"
static="$3"
case "$plain" in *static*) plain="$3" static="$2" ;; esac
weak=$("$nm" -g --defined-only "$plain" | grep -c ' [WV] utf8')
strong=$("$nm" -g --defined-only "$plain" | grep -c ' T utf8')
exported=$("$nm" -g --defined-only "$static" | grep -c ' utf8')
echo "plain C unit: $weak weak, $strong strong; UTF8_STATIC unit: $exported exported"
[ "$weak" -eq 38 ] && [ "$strong" -eq 0 ] && [ "$exported" -eq 0 ]
