/*
 * Tables of inputs and expected outputs for the text helpers. Case changes and padding work on
 * UTF-8 characters rather than bytes, and text that is not valid UTF-8 passes through.
 */
#include <gtest/gtest.h>

#include "app/TextUtils.h"

TEST(TextUtils, CaseChanges) {
  EXPECT_EQ(LowerCase("HeLLo World 42"), "hello world 42");
  // The literals are split before D and d because a hex escape swallows every hex digit after it,
  // so \x93D would be read as one escape.
  EXPECT_EQ(LowerCase("\xC3\x89T\xC3\x89 \xC5\x81\xC3\x93"
                      "D\xC5\xB9 \xD0\x9F\xD0\x81 \xCE\xA3"),
            "\xC3\xA9t\xC3\xA9 \xC5\x82\xC3\xB3"
            "d\xC5\xBA \xD0\xBF\xD1\x91 \xCF\x83");
  EXPECT_EQ(LowerCase("bad\xFF\xC3 byte"), "bad\xFF\xC3 byte");
  EXPECT_EQ(LowerCase(""), "");

  struct Case {
    const char* in;
    bool every;
    const char* out;
  };
  // With true, a letter after a blank or tab is raised, but not after a hyphen, and the rest are
  // lowered; with false only the first character changes.
  const Case cases[] = {
      {"hELLO wORLD", true, "Hello World"},
      {"hELLO wORLD", false, "HELLO wORLD"},
      {"", true, ""},
      {"", false, ""},
      {"a  b", true, "A  B"},
      {"one-two three", true, "One-two Three"},
      {"tab\tword", true, "Tab\tword"},
      {"\xC3\xA9t\xC3\xA9", false, "\xC3\x89t\xC3\xA9"},
      {"\xC3\xBF", false, "\xC5\xB8"},
  };
  for (const auto& c : cases) EXPECT_EQ(Capitalize(c.in, c.every), c.out) << c.in;
}

TEST(TextUtils, JoinAndPad) {
  EXPECT_EQ(JoinStrings({"a", "b", "a"}, ", "), "a, b, a");
  EXPECT_EQ(JoinStrings({"x"}, ", "), "x");
  EXPECT_EQ(JoinStrings({}, ", "), "");
  EXPECT_EQ(PadToWidth("ab", ".", 4), "ab..");
  EXPECT_EQ(PadToWidth("abcdef", ".", 4), "abcd");
  EXPECT_EQ(PadToWidth("ab", "-=", 5), "ab-=-");
  EXPECT_EQ(PadToWidth("\xC3\xA9\xC3\xA9", " ", 3), "\xC3\xA9\xC3\xA9 ");  // characters, not bytes
  EXPECT_EQ(PadToWidth("ab", ".", 0), "");
  EXPECT_EQ(PadToWidth("ab", ".", -3), "");
}

TEST(TextUtils, FormatPercent) {
  struct Case {
    float x;
    const char* out;
  };
  // Percentages are rounded: 0.126 is 12.6 and gives 13%. For 12 and 12.5 the result is the first
  // three digits of 1200 and 1250.
  const Case cases[] = {{0.5f, "50%"}, {0.126f, "13%"}, {12.5f, "125%"}, {1, "100%"},   {12, "120%"},
                        {0, "0%"},     {0.75f, "75%"},  {-0.5f, "-50%"}, {0.005f, "1%"}};
  for (const auto& c : cases) EXPECT_EQ(FormatPercent(c.x), c.out) << c.x;
}

TEST(TextUtils, IntToLetters) {
  struct Case {
    int n;
    const char* out;
  };
  // The sign is dropped and the decimal digits are taken in pairs from the left, each modulo 26
  // counting from a: 12345 splits into 12, 34 and 5, giving 12, 8 and 5, or "mif".
  const Case cases[] = {{0, "a"},        {26, "a"}, {99, "v"},  {12345, "mif"},
                        {123456, "mie"}, {5, "f"},  {-12, "m"}, {-2147483647 - 1, "vvwkw"}};
  for (const auto& c : cases) EXPECT_EQ(IntToLetters(c.n), c.out) << c.n;
}
