/*
 * Checks the script machine's value cells and the heap that reclaims them. The first tests cover
 * what a cell holds: its kind, its payload, and separately the owner and member it was read from.
 * The heap tests cover lifetime: reference counts free most things at once, and VMHeap::Collect
 * frees the cycles that counts cannot. They take LiveCount first and compare with that baseline,
 * so anything a test leaves alive can upset a later one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/data/Numbers.h"
#include "script/vm/VMScope.h"
#include "script/memory/VMValue.h"
#include "script/memory/VMValueStack.h"

namespace {

// There is no boolean kind: true is the number 1, and its type name is "number". An object cell
// made from a null pointer keeps the kind Object and does not turn into Null.
TEST(VMValue, FactoriesMakeTheirKinds) {
  EXPECT_EQ(VMValue::New()->type, ValueKind::Number);
  EXPECT_EQ(VMValue::New()->number, 0.0f);
  auto b = VMValue::FromBool(true);
  EXPECT_EQ(b->type, ValueKind::Number);
  EXPECT_EQ(b->number, 1.0f);
  EXPECT_STREQ(TypeOfName(b->type), "number");
  auto special = VMValue::FromSpecial(-1);
  EXPECT_EQ(special->type, ValueKind::Special);
  EXPECT_EQ(special->number, -1.0f);
  auto text = VMValue::FromString("h\xC3\xA9");
  EXPECT_EQ(text->type, ValueKind::String);
  EXPECT_EQ(text->Text(), u"h\u00e9");
  EXPECT_EQ(text->Utf8Text(), "h\xC3\xA9");
  EXPECT_EQ(VMValue::NewNull()->type, ValueKind::Null);
  EXPECT_EQ(VMValue::FromObject(nullptr)->type, ValueKind::Object);
}

// The loop uses the kinds' numeric values as indexes, so reordering the kinds breaks both tables.
// Out of range, the two functions differ: 9 is "Undefined" to one and "object" to the other.
TEST(VMValue, KindNames) {
  const char* errorNames[] = {"Float", "String", "Func", "Delegate", "Object", "Scope", "Special", "Null", "Array"};
  const char* typeofNames[] = {"number", "string",  "func", "internal func", "internal object",
                               "scope",  "special", "null", "array"};
  for (int i = 0; i < 9; ++i) {
    EXPECT_STREQ(ValueTypeName(i), errorNames[i]);
    EXPECT_STREQ(TypeOfName(i), typeofNames[i]);
  }
  EXPECT_STREQ(ValueTypeName(9), "Undefined");
  EXPECT_STREQ(TypeOfName(9), "object");
  EXPECT_STREQ(ValueTypeName(-1), "Undefined");
  EXPECT_STREQ(TypeOfName(-1), "undefined");
}

// A copy is a new cell over the same payload. The element pushed through arrayCopy shows up in the
// first array, whose length becomes 2.
TEST(VMValue, CopyDropsTheReferenceMarkAndSharesPayloads) {
  auto source = VMValue::FromNumber(3);
  source->isReference = true;
  auto copy = source->Copy();
  EXPECT_FALSE(copy->isReference);
  EXPECT_TRUE(source->isReference);
  EXPECT_EQ(copy->number, 3.0f);

  auto array = VMValue::FromArray({VMValue::FromNumber(1)});
  auto arrayCopy = array->Copy();
  arrayCopy->Array()->elements.push_back(VMValue::FromNumber(2));
  EXPECT_EQ(array->Array()->Length(), 2u);
  EXPECT_NE(array.get(), arrayCopy.get());
}

// An accessor gives null unless the cell's kind matches it, so callers can test the pointer
// instead of the kind. With no owner set, Member is -1.
TEST(VMValue, PayloadFollowsTheKindAndTheOwnerStaysApart) {
  auto text = VMValue::FromString("ab");
  ASSERT_NE(text->TextObject(), nullptr);
  EXPECT_EQ(text->Object(), nullptr);
  EXPECT_EQ(text->Scope(), nullptr);
  EXPECT_EQ(text->Array(), nullptr);
  EXPECT_EQ(text->Delegate(), nullptr);
  EXPECT_EQ(text->Body(), nullptr);
  EXPECT_EQ(text->Owner(), nullptr);
  EXPECT_EQ(text->Member(), -1);

  auto array = VMValue::FromArray({});
  // The owner is no part of the payload: the cell stays a string while it names the array and
  // member 7, and Copy carries both along.
  text->SetOwner(Ref<VMRefCounted>(array->Object()), 7);
  auto copy = text->Copy();
  EXPECT_EQ(copy->Owner(), array->Object());
  EXPECT_EQ(copy->Member(), 7);
  EXPECT_EQ(copy->Text(), u"ab");
  // Taking over another cell's payload keeps where the cell was read from.
  copy->TakeOver(*VMValue::FromNumber(4));
  EXPECT_EQ(copy->number, 4.0f);
  EXPECT_EQ(copy->TextObject(), nullptr);
  EXPECT_EQ(copy->Owner(), array->Object());
  copy->TakeOver(*array);
  EXPECT_EQ(copy->Array(), array->Array());
  EXPECT_EQ(copy->Member(), 7);
  // Unlike TakeOver, BecomeNumber also drops the owner and member, so the cell no longer says
  // where it was read from.
  copy->BecomeNumber(2);
  EXPECT_EQ(copy->Array(), nullptr);
  EXPECT_EQ(copy->Owner(), nullptr);
  EXPECT_EQ(copy->Member(), -1);
  text->SetOwner(nullptr, -1);
  EXPECT_EQ(text->Owner(), nullptr);
  EXPECT_EQ(text->Text(), u"ab");
}

// No copies are made: a later change to x is seen through the array.
TEST(VMValue, FromArrayHoldsTheSameCells) {
  auto x = VMValue::FromNumber(1);
  auto array = VMValue::FromArray({x});
  EXPECT_EQ(array->Array()->elements[0].get(), x.get());
}

// Reset works on the cell, not on the handle, so every other holder sees the kind Deleted and an
// empty text.
TEST(VMValue, ResetClearsForEveryHolder) {
  auto cell = VMValue::FromString("x");
  cell->number = 4;
  Ref<VMValue> otherHolder = cell;
  cell->Reset();
  EXPECT_EQ(otherHolder->type, ValueKind::Deleted);
  EXPECT_STREQ(ValueTypeName(otherHolder->type), "Undefined");
  EXPECT_STREQ(TypeOfName(otherHolder->type), "undefined");
  EXPECT_TRUE(otherHolder->Text().empty());
  EXPECT_EQ(otherHolder->number, 4.0f);  // the number is left as it was
}

// The digits are those of the float widened to double, hence 0.10000000149011612 for 0.1f. Near
// 123456789 floats lie 8 apart, so the nearest one prints as 123456792.0. Whole numbers get ".0",
// and exponents carry a sign.
TEST(VMValue, NumberTextForm) {
  struct Case {
    float number;
    const char* text;
  };
  const Case cases[] = {{5, "5.0"},
                        {-2, "-2.0"},
                        {0.5f, "0.5"},
                        {0.1f, "0.10000000149011612"},
                        {123456789.0f, "123456792.0"},
                        {0.0001f, "9.9999997473787516e-05"},
                        {1e20f, "1.0000000200408773e+20"}};
  for (const Case& c : cases) EXPECT_EQ(NumberText(c.number), c.text);
}

TEST(VMHeap, CyclesAreCollected) {
  const size_t before = VMHeap::LiveCount();
  {
    // An array holding itself, and a scope holding a value of itself.
    auto array = VMValue::FromArray({});
    // The array's own element now holds a reference to it, so its count cannot reach zero when the
    // handle goes out of scope.
    array->Array()->elements.push_back(array);
    Ref<VMScope> scope = VMScope::Init(nullptr, nullptr, nullptr);
    scope->SetVariable("me", scope->ThisValue());
  }
  EXPECT_GT(VMHeap::LiveCount(), before);
  VMHeap::Collect();
  EXPECT_EQ(VMHeap::LiveCount(), before);
}

// Listed cells and listed objects share the collector's table, and each one
// dropped gives its place to the last entry, cell or object: every survivor
// must still be found where the table says, or a collection frees it.
TEST(VMHeap, CellsAndObjectsLeaveTheTableInAnyOrder) {
  const size_t before = VMHeap::LiveCount();
  {
    // Only the even-numbered arrays are kept. When the inner block ends, an odd one without a
    // cycle, such as 7, is freed by its count, while 9 (holds itself) and 5 (owner cycle) wait for
    // Collect. Entries thus leave the table both one by one and during a collection.
    std::vector<Ref<VMValue>> kept;
    {
      std::vector<Ref<VMValue>> all;
      for (int i = 0; i < 60; ++i) {
        auto array = VMValue::FromArray({VMValue::FromNumber(static_cast<float>(i))});
        // Every third holds itself; every fifth's number cell names the
        // array as its owner (a cycle through the owner).
        if (i % 3 == 0) array->Array()->elements.push_back(array);
        if (i % 5 == 0) array->Array()->elements[0]->SetOwner(Ref<VMRefCounted>(array->Array()), 1);
        all.push_back(array);
      }
      for (int i = 0; i < 60; i += 2) kept.push_back(all[static_cast<size_t>(i)]);
    }
    VMHeap::Collect();
    for (size_t k = 0; k < kept.size(); ++k) {
      // Only even indexes were kept, so slot k holds array 2k; slot 3 is array 6, which holds
      // itself and has length 2.
      const int i = static_cast<int>(k) * 2;
      VMValueStack* stack = kept[k]->Array();
      ASSERT_NE(stack, nullptr);
      ASSERT_EQ(stack->Length(), i % 3 == 0 ? 2u : 1u) << i;
      EXPECT_EQ(stack->elements[0]->number, static_cast<float>(i));
      EXPECT_EQ(stack->elements[0]->Owner(), i % 5 == 0 ? stack : nullptr);
      if (i % 3 == 0) EXPECT_EQ(stack->elements[1].get(), kept[k].get());
    }
    EXPECT_GT(VMHeap::LiveCount(), before);
  }
  // The survivors with cycles, such as 0, 6 and 10, are still alive after their handles go and
  // need this second collection.
  VMHeap::Collect();
  EXPECT_EQ(VMHeap::LiveCount(), before);
}

// The cycle alone would be garbage, but the local handle is a reference from outside it, and that
// must be enough to keep it through a collection.
TEST(VMHeap, HeldObjectsSurviveCollection) {
  auto array = VMValue::FromArray({});
  array->Array()->elements.push_back(array);
  VMHeap::Collect();
  ASSERT_EQ(array->Array()->Length(), 1u);
  EXPECT_EQ(array->Array()->elements[0].get(), array.get());
  // Breaks the cycle so that the count can free the array. Left alive, it would be part of the
  // next test's baseline and vanish at that test's Collect, spoiling its exact counts.
  array->Array()->elements.clear();
}

TEST(VMHeap, LargeArraysKeepTheirCellsAndReleaseThem) {
  const size_t before = VMHeap::LiveCount();
  {
    auto array = VMValue::FromArray({});
    VMValueStack* stack = array->Array();
    for (int i = 0; i < 100000; ++i) stack->elements.push_back(VMValue::FromNumber(static_cast<float>(i)));
    VMHeap::Collect();
    ASSERT_EQ(stack->Length(), 100000u);
    for (size_t i = 0; i < 100000; i += 9999) {
      EXPECT_EQ(stack->elements[i]->number, static_cast<float>(i));
      // The array is the sole holder, and a collection must leave the count as it found it.
      EXPECT_EQ(stack->elements[i]->RefCount(), 1);
    }
    // The 100,000 number cells, plus the array's cell and its stack.
    EXPECT_EQ(VMHeap::LiveCount(), before + 100002);
  }
  // No Collect comes before this check: without a cycle, the counts alone must release everything.
  EXPECT_EQ(VMHeap::LiveCount(), before);
}

// Each array holds the one before it, so dropping the last handle sets off 200,001 releases in a
// row. One nested call per level would exhaust the stack, so the release must work through them
// iteratively.
TEST(VMHeap, LongChainsAreReleasedWithoutRecursion) {
  const size_t before = VMHeap::LiveCount();
  {
    auto outer = VMValue::FromArray({});
    for (int i = 0; i < 200000; ++i) outer = VMValue::FromArray({outer});
  }
  EXPECT_EQ(VMHeap::LiveCount(), before);
}

#ifdef DENDRELL_POOL_POISON
// Sanitizer builds run the pools too: memory a pool holds is poisoned, so a
// cell used after its release is reported.
TEST(VMPool, ACellUsedAfterItsReleaseIsReported) {
  // Detach hands the reference to the plain pointer, so Release drops the last one and the cell
  // goes back to its pool. The read is volatile so that it is not optimised away, and the death
  // test runs it in a child process, which the report may end.
  EXPECT_DEATH(
      {
        VMValue* cell = VMValue::FromNumber(1).Detach();
        cell->Release();
        // Read as bytes: this test is about the pool's poisoning, not about
        // what a member access would run into.
        volatile unsigned char byte = reinterpret_cast<volatile unsigned char*>(cell)[sizeof(VMValue) - 1];
        (void)byte;
      },
      "use-after-poison");
}
#endif

}  // namespace
