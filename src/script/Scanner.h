#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "script/Token.h"

// Cuts script text into tokens in one pass. A character no token can start
// with, or text that ends inside a double-quoted or apostrophe string,
// raises a ScriptFault (kind Scan); a malformed number is reported and
// scanning goes on.
class Scanner {
 public:
  // The tokens of the whole text.
  std::vector<Token> Scan(std::u16string source);

 private:
  // The character at pos + k, or -1 beyond the end.
  int32_t Peek(int32_t k = 0) const;
  // Appends the next character to `text` and passes it when it is `c`.
  bool TakeIf(char16_t c, std::u16string& text);
  // The character at pos, moving past it; a fault at the end of the text.
  int32_t Advance();
  // A token of the kind at the current token's start.
  Token MakeToken(int32_t kind, std::u16string text) const;

  // Each sub-scanner is called with `current_` read and pos just past it;
  // it returns true and sets `token_` when `current_` begins its kind.
  bool ScanString();
  bool ScanNumber();
  bool ScanBracket();
  bool ScanArithmetic();
  bool ScanBitwise();
  bool ScanComparison();
  bool ScanPunctuation();
  bool ScanIdentifier();
  bool ScanOperator();
  void CountLine();

  std::u16string source_;
  std::vector<Token> tokens_;
  int32_t pos_ = 0;
  int32_t current_ = 0;
  int32_t tokenStart_ = 0;
  Token token_;
  int32_t line_ = 0;
  int32_t lineStart_ = 0;
};

// Reading a large text (scanning, parsing) stops as a failed read, a
// ScriptFault of kind Scan, once the game is asked to end: it asks every
// kTokensPerEndCheck tokens. The game's own scripts are read to the end.
constexpr size_t kTokensPerEndCheck = 4096;
void StopReadingIfAskedToEnd();

// Identifier characters: letters, "_", "$" and every code above 128 start a
// name; digits may follow.
bool IsIdentifierStart(int32_t c);
bool IsIdentifierPart(int32_t c);
// True for the 17 keywords.
bool IsKeyword(const std::u16string& word);
