/*
 * Checks how stored text is split into lists: StringToIntList drops a comma piece that is not a
 * whole in-range int, whereas SplitRows and SplitText keep empty pieces, so positions survive.
 */
#include "kit/services/list_text.h"

#include <gtest/gtest.h>

using namespace kit;

namespace {

TEST(ListText, StringToIntListKeepsTheGoodPiecesInOrder) {
  struct Case {
    const char* text;
    std::vector<int> list;
  };
  const Case cases[] = {
      {"", {}},
      {"3,1,2", {3, 1, 2}},
      {" 4 , -7,+8\t", {4, -7, 8}},
      {"2147483647,-2147483648", {2147483647, -2147483648}},
      // Damaged stored text loses only its bad pieces.
      {"1,,2", {1, 2}},
      {"a,5", {5}},
      {"6,", {6}},
      {",", {}},
      {"2147483648,-2147483649,9", {9}},
      {"1 2,3", {3}},
      {"-,+,7", {7}},
      {"0x10,1.5,10", {10}},
  };
  // The input is printed in quotes on failure because some cases differ only in blanks or tabs.
  for (const Case& c : cases) EXPECT_EQ(StringToIntList(c.text), c.list) << '"' << c.text << '"';
}

TEST(ListText, RowsReadCrLfAsLfAndKeepEmptyRows) {
  using Rows = std::vector<std::string>;
  EXPECT_EQ(SplitRows("a\r\nb\nc"), (Rows{"a", "b", "c"}));
  EXPECT_EQ(SplitRows("a\n\nb\r\n"), (Rows{"a", "", "b", ""}));
  EXPECT_EQ(SplitRows(""), (Rows{""}));
  // A lone CR is part of its row.
  EXPECT_EQ(SplitRows("a\rb\r\r\nc"), (Rows{"a\rb\r", "c"}));
  // Two tabs in a row enclose an empty piece, giving three pieces.
  EXPECT_EQ(SplitText("x\t\ty", '\t'), (Rows{"x", "", "y"}));
}

}  // namespace
