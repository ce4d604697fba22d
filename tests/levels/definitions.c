/* SPDX-License-Identifier: MIT */
/* The definitions of every function, for the builds of every_function.c
 * and every_function.cpp with UTF8_INTERFACE_ONLY. */
#include "utf8.h"
