// The set "去除重复" keeps its keys in: a key is its bytes however it was cut
// into pieces, and the set keeps every key as it grows far past its size.

#include <gtest/gtest.h>

#include <string>

#include "text/text_routines.h"
#include "lists/text_set.h"

namespace vk {
namespace {

TEST(TextSet, AKeyIsItsBytesHoweverItWasCut) {
  TextSet set;
  EXPECT_TRUE(set.Insert({"a|b", "|", "c"}));
  EXPECT_FALSE(set.Insert({"a", "|", "b|c"}));
  EXPECT_FALSE(set.Insert({"", "a|b|c", ""}));
  EXPECT_TRUE(set.Insert({"a|b|c", "|"}));
  EXPECT_TRUE(set.Insert({"a|b|"}));
  EXPECT_TRUE(set.Insert({"A|b|c"}));  // case counts
  EXPECT_TRUE(set.Insert({}));
  EXPECT_FALSE(set.Insert({"", ""}));
  EXPECT_TRUE(set.Insert({std::string("\0", 1)}));
  EXPECT_TRUE(set.Insert({"\xBE", "|"}));  // a lone GBK lead byte before the bar
  EXPECT_FALSE(set.Insert({"\xBE|"}));
}

TEST(TextSet, KeepsEveryKeyAsItGrowsFarPastItsSize) {
  TextSet set(4);
  for (int i = 0; i < 20000; ++i) ASSERT_TRUE(set.Insert({IntToText(i), "|", "2019-05-23"})) << i;
  for (int i = 0; i < 20000; ++i) ASSERT_FALSE(set.Insert({IntToText(i) + "|2019-05-23"})) << i;
  // A key larger than the blocks the set copies keys into, and keys after it.
  const std::string huge(3 << 20, 'h');
  EXPECT_TRUE(set.Insert({huge, "|", "x"}));
  EXPECT_TRUE(set.Insert({"after", "|", "huge"}));
  EXPECT_FALSE(set.Insert({huge + "|x"}));
  EXPECT_FALSE(set.Insert({"after|huge"}));
  EXPECT_FALSE(set.Insert({"0|2019-05-23"}));
}

}  // namespace
}  // namespace vk
