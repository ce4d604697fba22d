// SPDX-License-Identifier: MIT
// A C++ program built against utf8.h: calls a few functions and exits
// non-zero on a wrong result. words.cpp includes the header too, so linking
// shows that two C++ translation units can share it.
#include <cstdio>
#include <string>

#include <gapsearch/utf8.h>

std::string consumer_upper(std::string text);  // words.cpp

namespace {

int failures = 0;

void check(bool ok, const char *what) {
  if (!ok) {
    std::fprintf(stderr, "consumer_cpp: wrong result: %s\n", what);
    failures++;
  }
}

}  // namespace

int main() {
  const std::string text = "Das große Loch unter der Hecke";

  check(utf8len(text.c_str()) == 30, "utf8len counts characters");
  check(utf8valid(text.c_str()) == nullptr, "utf8valid accepts valid UTF-8");
  check(utf8casecmp("HECKE", "hecke") == 0, "utf8casecmp ignores case");
  check(utf8casecmp("Ärger", "Ärmel") < 0, "utf8casecmp orders");

  const char *found = utf8casestr(text.c_str(), "GROßE");
  check(found == text.c_str() + 4, "utf8casestr finds regardless of case");
  check(utf8str(text.c_str(), "Busch") == nullptr, "utf8str misses");

  check(consumer_upper("über привет") == "ÜBER ПРИВЕТ",
        "utf8upr from a second translation unit");

  if (failures == 0) {
    std::puts("consumer_cpp: all results right");
  }
  return failures == 0 ? 0 : 1;
}
