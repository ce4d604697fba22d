/* SPDX-License-Identifier: MIT */
/* A C program built against utf8.h: calls a few functions and exits
 * non-zero on a wrong result. This unit holds the definitions; count.c
 * includes the header with UTF8_INTERFACE_ONLY and calls them. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <gapsearch/utf8.h>

size_t consumer_count(const char *str); /* count.c */

static int failures = 0;

static void check(int ok, const char *what) {
  if (!ok) {
    fprintf(stderr, "consumer_c: wrong result: %s\n", what);
    failures++;
  }
}

int main(void) {
  char text[] = "grüne äpfel, привет";
  char *copy;

  check(utf8len(text) == 19, "utf8len counts characters");
  check(utf8valid(text) == NULL, "utf8valid accepts valid UTF-8");
  check(utf8valid("\xC3") != NULL, "utf8valid rejects a cut sequence");
  check(utf8casecmp("ÄRGER Ωmega", "ärger ωMEGA") == 0, "utf8casecmp ignores case");
  check(utf8casecmp("apfel", "birne") < 0, "utf8casecmp orders");

  utf8upr(text);
  check(strcmp(text, "GRÜNE ÄPFEL, ПРИВЕТ") == 0, "utf8upr");
  check(consumer_count("ÄÖÜ") == 3, "utf8len from a second translation unit");

  copy = utf8dup(text);
  check(copy != NULL && utf8cmp(copy, text) == 0, "utf8dup");
  free(copy);

  if (failures == 0) {
    puts("consumer_c: all results right");
  }
  return failures == 0 ? 0 : 1;
}
