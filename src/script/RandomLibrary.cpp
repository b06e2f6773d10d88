#include "script/RandomLibrary.h"

#include <cstdint>

#include "platform/data/Numbers.h"
#include "platform/Random.h"
#include "script/vm/VMConversions.h"
#include "script/vm/VMScope.h"

namespace {

float Arg(const VMArgs& arguments, size_t i) { return arguments[i] ? arguments[i]->number : 0.0f; }

// rand(a) / rand(a, b): a whole number from one draw, truncated toward zero.
class RandomIntDelegate final : public IVMDelegate {
 public:
  Ref<VMValue> Invoke(VMScope&, const VMArgs& arguments) override {
    CheckArgumentCount("rand", arguments, 1, 2);
    const float r = GameRandom::Next();
    const float x =
        arguments.size() == 1 ? r * Arg(arguments, 0) : (Arg(arguments, 1) - Arg(arguments, 0)) * r + Arg(arguments, 0);
    return VMValue::FromNumber(static_cast<float>(ToIntChecked(x)));
  }
};

// rnd() / rnd(a) / rnd(a, b): a fraction, or a number in a range, from one draw.
class RandomDelegate final : public IVMDelegate {
 public:
  Ref<VMValue> Invoke(VMScope&, const VMArgs& arguments) override {
    CheckArgumentCount("rnd", arguments, 0, 2);
    const float r = GameRandom::Next();
    if (arguments.empty()) return VMValue::FromNumber(r);
    if (arguments.size() == 1) return VMValue::FromNumber(r * Arg(arguments, 0));
    return VMValue::FromNumber((Arg(arguments, 1) - Arg(arguments, 0)) * r + Arg(arguments, 0));
  }
};

// seed() reads the generator's state; seed(a) sets it. Neither draws.
class RandomSeedDelegate final : public IVMDelegate {
 public:
  Ref<VMValue> Invoke(VMScope&, const VMArgs& arguments) override {
    CheckArgumentCount("seed", arguments, 0, 1);
    if (arguments.empty()) return VMValue::FromNumber(static_cast<float>(static_cast<int32_t>(GameRandom::Seed())));
    const double a = Arg(arguments, 0);
    // Out of range (and NaN) gives the most negative seed.
    const int32_t seed = a >= -2147483648.0 && a < 2147483648.0 ? static_cast<int32_t>(a) : INT32_MIN;
    GameRandom::SetSeed(static_cast<uint32_t>(seed));
    return nullptr;
  }
};

}  // namespace

// The functions hold no state (the generator is the game's): each scope
// gets its own.
void RegisterRandomLibrary(VMScope& scope) {
  scope.DefineDelegate("seed", MakeRef<RandomSeedDelegate>());
  scope.DefineDelegate("rnd", MakeRef<RandomDelegate>());
  scope.DefineDelegate("rand", MakeRef<RandomIntDelegate>());
}
