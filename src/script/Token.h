#pragma once
#include <cstdint>
#include <string>

// Kinds of token.
namespace TokenKind {
enum : int32_t { String = 1, Number = 2, Identifier = 3, Keyword = 4, Operator = 5, End = 6 };
}

// One token of script text.
struct Token {
  Token() = default;
  Token(int32_t k, std::u16string t, int32_t l, int32_t c) : kind(k), text(std::move(t)), line(l), column(c) {}

  // TokenKind code (1 string .. 6 end of input).
  int32_t kind = TokenKind::End;
  // Strings: the characters after escapes; numbers: as written, lower-cased;
  // others: as written.
  std::u16string text;
  // Line of the token, counted from 0 (-1 for the end token).
  int32_t line = -1;
  // Index of the token's first character within its line (-1 for the end token).
  int32_t column = -1;

  // True for an operator token with this text.
  bool IsOperator(const char16_t* op) const { return kind == TokenKind::Operator && text == op; }
  // True for a keyword token with this text.
  bool IsKeyword(const char16_t* word) const { return kind == TokenKind::Keyword && text == word; }
};
