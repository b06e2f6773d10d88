/*
 * Gives scripts their mathematics: three circle constants and a table of named functions bound
 * into a scope. Each table entry pairs a name and an argument count with a lambda on floats;
 * registration wraps it in a MathDelegate, and a script call runs Invoke, which checks the count,
 * copies the arguments' numbers out and boxes the result. The trigonometric functions come in two
 * forms, in degrees under the plain name and in radians under the name ending in r. Nothing is
 * kept between calls, so a delegate can be made anew for each scope.
 */
#include "script/MathLibrary.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "script/RandomLibrary.h"
#include "script/vm/VMConversions.h"
#include "script/vm/VMScope.h"

namespace {

// Degrees to radians and back, as the 32-bit constants the library uses.
constexpr float kDegToRad = std::bit_cast<float>(uint32_t{0x3C8EFA35});
constexpr float kRadToDeg = std::bit_cast<float>(uint32_t{0x42652EE1});

// A library function of fixed argument count on the arguments' number
// fields (texts and other kinds contribute their number field, unconverted).
class MathDelegate final : public IVMDelegate {
 public:
  using Function = float (*)(float x, float y, float z);
  MathDelegate(const char* name, int32_t count, Function function) : name_(name), count_(count), function_(function) {}
  Ref<VMValue> Invoke(VMScope&, const VMArgs& arguments) override {
    CheckArgumentCount(name_, arguments, count_, count_);
    // Room for three numbers, the most a table entry takes, so count_ must not exceed 3. Slots
    // past count_ stay 0 and a null argument counts as 0: max(4, 7) calls function_(4, 7, 0).
    float a[3] = {0, 0, 0};
    for (int32_t i = 0; i < count_; ++i) a[i] = arguments[i] ? arguments[i]->number : 0.0f;
    return VMValue::FromNumber(function_(a[0], a[1], a[2]));
  }

 private:
  const char* name_;
  int32_t count_;
  Function function_;
};

// Evaluated in double precision from the widened argument, rounded to float.
template <double (*F)(double)>
float Double1(float x) {
  // Widening is exact, so the only rounding here is that of the result. For sin(30) the table
  // forms 30 * kDegToRad in float first, and the sine works on that rounded product.
  return static_cast<float>(F(static_cast<double>(x)));
}
// Taking the address of a standard library function is not portable, so these wrappers, with
// exactly the type Double1 asks for, serve as its template arguments.
double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Tan(double x) { return std::tan(x); }
double Asin(double x) { return std::asin(x); }
double Acos(double x) { return std::acos(x); }
double Atan(double x) { return std::atan(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Floor(double x) { return std::floor(x); }
double Ceil(double x) { return std::ceil(x); }
double Log(double x) { return std::log(x); }
double Exp(double x) { return std::exp(x); }

// The first script argument is y, although the table's lambdas call it x: atan2(1, 0) arrives here
// as y = 1, x = 0, giving half of pi, or 90 after the conversion to degrees.
float Atan2r(float y, float x) {
  return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}
float Pow(float x, float y) { return static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(y))); }

// The name is kept as a bare pointer by the delegate, so it must be a string that outlives every
// scope, as the literals below do. The count must match the parameters the lambda really uses.
struct Entry {
  const char* name;
  int32_t count;
  MathDelegate::Function function;
};

// The functions in registration order (sin first: it goes to the root).
const Entry kEntries[] = {
    {"sin", 1, [](float x, float, float) { return Double1<Sin>(x * kDegToRad); }},
    {"cos", 1, [](float x, float, float) { return Double1<Cos>(x * kDegToRad); }},
    {"tan", 1, [](float x, float, float) { return Double1<Tan>(x * kDegToRad); }},
    {"asin", 1, [](float x, float, float) { return Double1<Asin>(x) * kRadToDeg; }},
    {"acos", 1, [](float x, float, float) { return Double1<Acos>(x) * kRadToDeg; }},
    {"atan", 1, [](float x, float, float) { return Double1<Atan>(x) * kRadToDeg; }},
    {"atan2", 2, [](float x, float y, float) { return Atan2r(x, y) * kRadToDeg; }},
    {"sinr", 1, [](float x, float, float) { return Double1<Sin>(x); }},
    {"cosr", 1, [](float x, float, float) { return Double1<Cos>(x); }},
    {"tanr", 1, [](float x, float, float) { return Double1<Tan>(x); }},
    {"asinr", 1, [](float x, float, float) { return Double1<Asin>(x); }},
    {"acosr", 1, [](float x, float, float) { return Double1<Acos>(x); }},
    {"atanr", 1, [](float x, float, float) { return Double1<Atan>(x); }},
    {"atan2r", 2, [](float x, float y, float) { return Atan2r(x, y); }},
    {"sqrt", 1, [](float x, float, float) { return Double1<Sqrt>(x); }},
    {"floor", 1, [](float x, float, float) { return Double1<Floor>(x); }},
    {"ceil", 1, [](float x, float, float) { return Double1<Ceil>(x); }},
    {"log", 1, [](float x, float, float) { return Double1<Log>(x); }},
    {"pow", 2, [](float x, float y, float) { return Pow(x, y); }},
    {"exp", 1, [](float x, float, float) { return Double1<Exp>(x); }},
    {"sgn", 1, [](float x, float, float) { return x < 0   ? -1.0f
                                                  : x > 0 ? 1.0f
                                                          : 0.0f; }},
    {"abs", 1, [](float x, float, float) { return x >= 0 ? x : -x; }},
    {"min", 2, [](float x, float y, float) { return x < y ? x : y; }},
    {"max", 2, [](float x, float y, float) { return x > y ? x : y; }},
    {"clamp", 3, [](float x, float lo, float hi) { return lo > x   ? lo
                                                          : hi < x ? hi
                                                                   : x; }},
};
constexpr size_t kCount = sizeof(kEntries) / sizeof(kEntries[0]);

Ref<IVMDelegate> MakeDelegate(const Entry& entry) {
  return MakeRef<MathDelegate>(entry.name, entry.count, entry.function);
}

}  // namespace

void RegisterMathLibrary(VMScope& scope) {
  scope.AssignVariable("PI", VMValue::FromNumber(std::bit_cast<float>(uint32_t{0x40490FDB})));
  scope.AssignVariable("TWOPI", VMValue::FromNumber(std::bit_cast<float>(uint32_t{0x40C90FDB})));
  scope.AssignVariable("HALFPI", VMValue::FromNumber(std::bit_cast<float>(uint32_t{0x3FC90FDB})));
  // The functions hold no state: each scope gets its own (and a root
  // without sin its own sin).
  scope.DefineGlobal(kEntries[0].name, VMValue::FromDelegate(MakeDelegate(kEntries[0])));
  // Starts at 1 because entry 0, sin, was bound just above through DefineGlobal. A new entry put
  // first in the table would take over that treatment.
  for (size_t i = 1; i < kCount; ++i) scope.DefineDelegate(kEntries[i].name, MakeDelegate(kEntries[i]));
}

void RegisterStandardLibrary(VMScope& scope) {
  RegisterMathLibrary(scope);
  RegisterRandomLibrary(scope);
}
