// SPDX-License-Identifier: MIT
// The header included from a C unit, a second C++ unit and this one, linked
// into one program: every unit sees the same functions, and the linker keeps
// one copy of each. A C unit and a C++ unit built with UTF8_STATIC are linked
// in beside them: each keeps its own copies, with the same results.
#include <gtest/gtest.h>

#include <cstring>

#include "units.h"
#include "utf8.h"

namespace {

const char umlauts[] = "\xC3\x84\xC3\x96\xC3\x9C";  // ÄÖÜ

TEST(MultipleTranslationUnits, EachUnitGetsTheSameResults) {
  EXPECT_EQ(c_unit_len(umlauts), 3u);
  EXPECT_EQ(c_unit_b_len(umlauts), 3u);
  EXPECT_EQ(cxx_unit::len(umlauts), 3u);
  EXPECT_EQ(utf8len(umlauts), 3u);

  EXPECT_EQ(c_unit_casecmp("Hallo", "hALLO"), 0);
  EXPECT_EQ(c_unit_casecmp("Z", "a"), 25);
  EXPECT_EQ(c_unit_valid(umlauts), 1);
  EXPECT_EQ(c_unit_valid("\xC3\xA4\xA4"), 0);

  const char text[] = "Hello WORLD";
  EXPECT_EQ(cxx_unit::find(text, "world"), text + 6);
}

TEST(MultipleTranslationUnits, BytesReadAsSignedInTheCUnit) {
  // A stray byte decodes to its signed value whatever the sign of char.
  EXPECT_EQ(c_unit_first_codepoint("\x80"), -128);
  EXPECT_EQ(c_unit_first_codepoint("\xFF"), -1);
  EXPECT_EQ(c_unit_casecmp("\x80", "a"), -225);
}

TEST(MultipleTranslationUnits, CaseConversionFromC) {
  char lowered[sizeof umlauts];
  // Lower-case letters have the same lead byte and greater second bytes.
  EXPECT_EQ(c_unit_lower_into(lowered, umlauts), 1);
  EXPECT_STREQ(lowered, "\xC3\xA4\xC3\xB6\xC3\xBC");
}

TEST(MultipleTranslationUnits, OneCopyOfEachFunction) {
  // The C definitions are weak and the C++ ones inline: one symbol remains.
  EXPECT_EQ(c_unit_address_of_len(), &utf8len);
  EXPECT_EQ(c_unit_b_address_of_len(), &utf8len);
  EXPECT_EQ(cxx_unit::address_of_len(), &utf8len);
}

TEST(MultipleTranslationUnits, StaticUnitsGetTheSameResults) {
  EXPECT_EQ(c_static_unit_len(umlauts), 3u);
  EXPECT_EQ(cxx_static_unit::len(umlauts), 3u);
  EXPECT_EQ(c_static_unit_casecmp("Z", "a"), 25);
  EXPECT_EQ(c_static_unit_casecmp("\x80", "a"), -225);
  const char text[] = "Hello WORLD";
  EXPECT_EQ(cxx_static_unit::find(text, "world"), text + 6);
}

TEST(MultipleTranslationUnits, StaticUnitsKeepTheirOwnCopies) {
  EXPECT_NE(c_static_unit_address_of_len(), &utf8len);
  EXPECT_NE(cxx_static_unit::address_of_len(), &utf8len);
  EXPECT_NE(c_static_unit_address_of_len(), cxx_static_unit::address_of_len());
}

}  // namespace
