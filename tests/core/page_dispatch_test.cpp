/*
 * Pins down late-bound access to page objects: how members are found, who owns the object, and
 * what a failed operation leaves behind. A read that fails returns an empty value, so the failure
 * shows up in LastDispatchOutcome, which the next operation on the same thread overwrites. The
 * tests therefore check the outcome directly after the operation they are about.
 */
#include "ports/dispatch_ref.h"

#include <thread>

#include <gtest/gtest.h>

#include "text/encoding.h"
#include "fakes/fake_page_ports.h"

namespace {

using vk::DispatchRef;
using vk::DispatchValue;
using vk::LastDispatchOutcome;

// A reference to an object with one member, "selectedindex" = 2.
DispatchRef ListWithSelection() {
  auto object = std::make_shared<vk::test::FakeObject>();
  object->Set("selectedindex", 2);
  return DispatchRef(object);
}

TEST(DispatchRef, AnOperationOnAnEmptyReferenceIsRecordedAsObjectEmpty) {
  DispatchRef empty;
  EXPECT_EQ(empty.GetText("value"), "");
  EXPECT_EQ(LastDispatchOutcome().code, vk::kDispatchEmptyObject);
  EXPECT_EQ(LastDispatchOutcome().text, vk::Gbk("对象为空"));

  // Testing, copying and clearing are not late-bound operations.
  DispatchRef list = ListWithSelection();
  DispatchRef copy = list;
  copy.Clear();
  EXPECT_FALSE(list.IsEmpty());
  EXPECT_EQ(LastDispatchOutcome().code, vk::kDispatchEmptyObject);

  // A call that should return an object gives an empty reference here, so a chain of calls can go
  // on and fail the same way.
  EXPECT_EQ(empty.CallObject("item", {0}), DispatchRef());
  EXPECT_EQ(LastDispatchOutcome().code, vk::kDispatchEmptyObject);
  EXPECT_EQ(list.GetNumber("selectedIndex"), 2);
  EXPECT_EQ(LastDispatchOutcome().code, vk::kDispatchOk);
}

TEST(DispatchRef, MemberNamesBindWithoutRegardToCase) {
  DispatchRef list = ListWithSelection();
  for (const char* name : {"selectedindex", "SelectedIndex", "SELECTEDINDEX"}) {
    EXPECT_EQ(list.GetText(name), "2") << name;
    EXPECT_EQ(LastDispatchOutcome().code, vk::kDispatchOk) << name;
  }
  EXPECT_EQ(list.GetText("selected"), "");
  EXPECT_EQ(LastDispatchOutcome().code, vk::kDispatchUnknownMember);
}

TEST(DispatchRef, CopiesShareTheObjectAndTheLastReleaseFreesIt) {
  auto object = std::make_shared<vk::test::FakeObject>();
  std::weak_ptr<vk::test::FakeObject> watch = object;
  // Moved in, so the test keeps no owning pointer of its own; with one, the last Clear could not
  // free the object.
  DispatchRef first(std::move(object));
  DispatchRef second = first;
  EXPECT_EQ(first, second);
  first.Clear();
  EXPECT_FALSE(watch.expired());
  second.Clear();
  EXPECT_TRUE(watch.expired());
}

TEST(DispatchRef, ArgumentsArriveByValue) {
  auto object = std::make_shared<vk::test::FakeObject>();
  std::vector<DispatchValue> seen;
  object->members["item"] = [&](const std::vector<DispatchValue>& args) {
    seen = args;
    return DispatchValue("x");
  };
  std::vector<DispatchValue> args{3, "text"};
  EXPECT_EQ(DispatchRef(object).Call("Item", args).ToText(), "x");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].ToNumber(), 3);
  EXPECT_EQ(seen[1].ToText(), "text");
}

TEST(DispatchRef, TheLastOutcomeBelongsToEachThread) {
  DispatchRef().Get("value");
  // This read succeeds on its own thread. If the outcome were shared, it would replace the
  // empty-object code set above with the success code.
  std::thread other([] { ListWithSelection().Get("selectedIndex"); });
  other.join();
  EXPECT_EQ(LastDispatchOutcome().code, vk::kDispatchEmptyObject);
}

TEST(DispatchValue, ConvertsBetweenNumbersAndTexts) {
  EXPECT_EQ(DispatchValue(3).ToText(), "3");
  EXPECT_EQ(DispatchValue(-1).ToText(), "-1");
  EXPECT_EQ(DispatchValue(2.5).ToText(), "2.5");
  // Leading blanks are skipped and reading stops at the first character that cannot belong to a
  // number.
  EXPECT_EQ(DispatchValue(" 12abc").ToNumber(), 12);
  EXPECT_EQ(DispatchValue("-7.5").ToNumber(), -7.5);
  EXPECT_EQ(DispatchValue("abc").ToNumber(), 0);
  EXPECT_EQ(DispatchValue(ListWithSelection()).ToText(), "");
  EXPECT_EQ(DispatchValue(ListWithSelection()).ToNumber(), 0);
  EXPECT_TRUE(DispatchValue(5).ToObject().IsEmpty());
}

}  // namespace
