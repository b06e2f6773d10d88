#pragma once
#include <string>
#include <vector>

// Small text helpers. Texts are UTF-8; "character" means a Unicode code
// point (a byte that is not valid UTF-8 counts as one character and is kept
// as it is). Case changes cover ASCII, Latin-1, Latin Extended-A, Greek and
// Cyrillic; other characters keep their case.

// The text with every character lower-cased.
std::string LowerCase(const std::string& text);

// Without everyWord: the first character upper-cased, the rest unchanged.
// With it: a character at the start or right after a space " " upper-cased,
// every other character lower-cased.
std::string Capitalize(const std::string& text, bool everyWord);

// The text with only A to Z lower-cased (names, keys and setting names).
std::string AsciiLowerCase(std::string text);

// The pieces between the separators, empty ones included: "a,,b" gives
// "a", "", "b"; an empty text gives one empty piece.
std::vector<std::string> SplitText(const std::string& text, char separator);

// Every occurrence of what replaced with with, left to right, the
// replacements not searched again.
void ReplaceAll(std::string& text, const std::string& what, const std::string& with);

// The items in order with the separator between consecutive items.
std::string JoinStrings(const std::vector<std::string>& items, const std::string& separator);

// The text cut or filled with pad to exactly width characters: the first
// width characters of text + pad repeated width times.
std::string PadToWidth(const std::string& text, const std::string& pad, int width);

// x as a whole percentage, halves away from zero, its digits cut to three,
// then "%": 0.5 -> "50%", 0.126 -> "13%", 12.5 -> "125%".
std::string FormatPercent(float x);

// The decimal digits of n in pairs from the left (an odd last digit alone),
// each pair v giving the letter "abcdefghijklmnopqrstuvwxyz"[v % 26]:
// 12345 -> "mif". A negative n uses the digits of its magnitude.
std::string IntToLetters(int n);

// Where each character of the text begins, in bytes, followed by the text's
// byte size: n characters give n + 1 offsets, so character i spans
// offsets[i] to offsets[i + 1].
std::vector<size_t> CharacterOffsets(const std::string& text);
