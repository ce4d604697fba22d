# SPDX-License-Identifier: MIT
# Heat map of ours / best peer for every function and input, from the files
# that report.py writes into the current directory.
set terminal pngcairo size 1600,900 font ",10" noenhanced
set output "ratios.png"
set title "utf8.h throughput / best peer's (log2 scale: 0 = equal, +1 = twice as fast, -1 = half as fast)"
load "ratios_tics.gp"
set cbrange [-7:7]
set cbtics ("1/128" -7, "1/16" -4, "1/4" -2, "1/2" -1, "1" 0, "2" 1, "4" 2, "16" 4, "128" 7)
set palette defined (-7 "#b2182b", -1 "#f4a582", 0 "#f7f7f7", 1 "#92c5de", 7 "#2166ac")
set bmargin 11
unset key
plot "ratios.dat" using 1:2:3 with image
