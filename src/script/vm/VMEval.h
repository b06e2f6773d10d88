#pragma once
#include <cmath>
#include <cstdint>

#include "script/memory/VMValue.h"

// The result of evaluating an expression: no value, a new number that no
// cell holds yet (so arithmetic allocates nothing), or a cell. A number
// becomes a cell only when something stores it.
class Val {
 public:
  // Kind code reported for "no value at all".
  static constexpr int32_t kNoValue = -100;

  Val() = default;
  static Val Number(float x) {
    Val v;
    v.tag_ = kNum;
    v.num_ = x;
    return v;
  }
  static Val Cell(Ref<VMValue> cell) {
    Val v;
    if (cell) {
      v.tag_ = kCell;
      v.cell_ = std::move(cell);
    }
    return v;
  }

  bool IsNone() const { return tag_ == kNone; }
  bool IsCell() const { return tag_ == kCell; }
  bool IsImmediate() const { return tag_ == kNum; }
  // The kind code (kNoValue for no value).
  int32_t Type() const { return tag_ == kNum ? ValueKind::Number : tag_ == kCell ? cell_->type : kNoValue; }
  bool IsNoneOrNull() const { return tag_ == kNone || (tag_ == kCell && cell_->type == ValueKind::Null); }
  // The number field (0 for no value).
  float Num() const { return tag_ == kNum ? num_ : tag_ == kCell ? cell_->number : 0.0f; }
  // The cell, when the value is one.
  VMValue* CellPtr() const { return cell_.get(); }
  const Ref<VMValue>& CellRef() const { return cell_; }
  // The value as a cell: a new one for an immediate number, none for no value.
  Ref<VMValue> ToCell() const { return tag_ == kNum ? VMValue::FromNumber(num_) : cell_; }

 private:
  enum Tag : uint8_t { kNone, kNum, kCell };
  Tag tag_ = kNone;
  float num_ = 0;
  Ref<VMValue> cell_;
};

// The number rules of the two-operand operators.
namespace ScriptNumbers {
// Remainder with the left side's sign (whole numbers exactly); 0 fails.
float Modulo(float l, float r);
// Division; 0 fails.
float Divide(float l, float r);
// The integer operators (~/, ~%, bitwise, shifts): both sides truncated
// (NaN 0, out of range saturated), results wrapped to 32 bits, shift
// counts taken modulo 32.
float Integer(int32_t op, float l, float r);
// For a whole literal d with 1 <= |d| < 2^24: the multiplier
// m = ceil(2^(24 + k) / |d|), k = ceil(log2 |d|), the shift 24 + k and |d|;
// else a multiplier of 0.
ScriptReciprocal Reciprocal(const ParserNode* literal);
// Modulo(l, d) for the literal d of that reciprocal: a whole l below 2^24
// is divided by multiplying, in 64 bits (m * |d| exceeds 2^shift by less
// than 2^k, so the quotient's floor comes out exact for every l below 2^24).
__attribute__((always_inline)) inline float ModuloBy(float l, float d, const ScriptReciprocal& reciprocal) {
  // Range first: converting a float outside int32's range is undefined.
  const bool small = std::fabs(l) < 16777216.0f;
  const auto li = small ? static_cast<int32_t>(l) : 0;
  if (small && static_cast<float>(li) == l) {
    const auto n = static_cast<uint64_t>(li < 0 ? -static_cast<int64_t>(li) : li);
    const uint64_t divisor = reciprocal.divisor;
    const uint64_t q = (n * reciprocal.multiplier) >> reciprocal.shift;
    const auto rem = static_cast<float>(static_cast<int64_t>(n - q * divisor));
    // fmod's sign: the left side's, a zero included.
    return std::copysign(rem, l);
  }
  return Modulo(l, d);
}
// op is one of the two-operand operators: the common ones inline, the rest called.
__attribute__((always_inline)) inline float Apply(int32_t op, float l, float r) {
  switch (op) {
    case NodeType::Add: return l + r;
    case NodeType::Subtract: return l - r;
    case NodeType::Multiply: return l * r;
    case NodeType::LessThan: return l < r ? 1.0f : 0.0f;
    case NodeType::GreaterThan: return l > r ? 1.0f : 0.0f;
    case NodeType::LessEqual: return l <= r ? 1.0f : 0.0f;
    case NodeType::GreaterEqual: return l >= r ? 1.0f : 0.0f;
    case NodeType::Divide: return Divide(l, r);
    case NodeType::Modulo: return Modulo(l, r);
    default: return Integer(op, l, r);
  }
}
}  // namespace ScriptNumbers
