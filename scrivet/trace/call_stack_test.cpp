/*
 * Tests TCallStack's push and pop order, its handling of an extra Pop, and that the refused
 * mutations leave the stack as it was.
 */
#include "scrivet/trace/call_stack.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace scrivet {
namespace {

TEST(CallStackTest, PushSavesCurrentAndPopRestoresIt) {
  TCallStack stack;
  EXPECT_EQ(stack.Current(), "");
  stack.Push("A.One");
  stack.Push("B.Two");
  EXPECT_EQ(stack.Current(), "B.Two");
  ASSERT_EQ(stack.Count(), 2);
  // Index 0 holds "" because the first Push saved the empty initial name.
  EXPECT_EQ(stack.Strings(0), "");
  EXPECT_EQ(stack.Strings(1), "A.One");
  stack.Pop();
  EXPECT_EQ(stack.Current(), "A.One");
  stack.Pop();
  EXPECT_EQ(stack.Current(), "");
  EXPECT_EQ(stack.Count(), 0);
}

TEST(CallStackTest, PopOnEmptyStackLeavesCurrentEmptyWithoutError) {
  TCallStack stack;
  stack.Push("A.One");
  stack.Pop();
  // The second Pop finds no saved names and only clears the current name.
  EXPECT_NO_THROW(stack.Pop());
  EXPECT_EQ(stack.Current(), "");
  EXPECT_EQ(stack.Count(), 0);
}

TEST(CallStackTest, EveryOtherMutationRaisesHiddenProcAndChangesNothing) {
  TCallStack stack;
  stack.Push("A.One");
  stack.Push("B.Two");
  const std::vector<std::pair<const char*, std::function<void()>>> mutations = {
      {"Add", [&] { stack.Add("x"); }},
      {"AddStrings", [&] { stack.AddStrings({"x", "y"}); }},
      {"Insert", [&] { stack.Insert(0, "x"); }},
      {"InsertObject", [&] { stack.InsertObject(0, "x", nullptr); }},
      {"Delete", [&] { stack.Delete(0); }},
      {"Move", [&] { stack.Move(0, 1); }},
      {"Exchange", [&] { stack.Exchange(0, 1); }},
      {"Clear", [&] { stack.Clear(); }},
  };
  for (const auto& [name, mutate] : mutations) {
    SCOPED_TRACE(name);
    // If the mutation does not throw, ADD_FAILURE is reached. A different exception type would
    // escape and fail the test.
    try {
      mutate();
      ADD_FAILURE() << "no EHiddenProc";
    } catch (const EHiddenProc& error) {
      EXPECT_STREQ(error.what(), "Error - use only push & pop to access stack");
    }
    // Checked after each mutation, so a partial change by any one is caught by its SCOPED_TRACE
    // name.
    EXPECT_EQ(stack.Current(), "B.Two");
    ASSERT_EQ(stack.Count(), 2);
    EXPECT_EQ(stack.Strings(1), "A.One");
  }
}

}  // namespace
}  // namespace scrivet
