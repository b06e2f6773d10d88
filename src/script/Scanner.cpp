/*
 * Turns script text, held as UTF-16 code units, into a list of tokens. Scan reads one unit into
 * current_, moves pos_ past it, skips blanks, comments and line ends itself, and offers anything
 * else to the sub-scanners in a fixed order; the one that accepts leaves its token in token_,
 * which Scan appends. They share pos_, so one that declines must leave it where it was. Lines and
 * columns count from 0, and Scan resets its state on entry, so a Scanner can be used again, even
 * after a fault.
 */
#include "script/Scanner.h"

#include "platform/Termination.h"
#include "script/ScriptFault.h"
#include "script/ScriptLimits.h"
#include "script/memory/VMString.h"

namespace {
const char* kEndOfFile = "Error reading token - unexpected end of file";

bool IsDigit(int32_t c) { return c >= '0' && c <= '9'; }

std::string CharText(int32_t c) { return Utf16ToUtf8(std::u16string(1, static_cast<char16_t>(c))); }
}  // namespace

// Poll comes first in the condition, so it is called in a trusted run too, though only other runs
// are stopped.
void StopReadingIfAskedToEnd() {
  if (Termination::Poll() && !ScriptLimits::TrustedRun()) {
    RaiseScriptFault(ScriptFaultKind::Scan, "Stopped reading the script: the game is asked to end");
  }
}

bool IsIdentifierStart(int32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' || c > 128;
}

bool IsIdentifierPart(int32_t c) { return IsIdentifierStart(c) || IsDigit(c); }

bool IsKeyword(const std::u16string& word) {
  static const char16_t* const kKeywords[] = {u"func",   u"if",       u"else",  u"while",   u"return", u"this",
                                              u"delete", u"continue", u"break", u"var",     u"null",   u"as",
                                              u"in",     u"has",      u"for",   u"foreach", u"yield"};
  for (const char16_t* k : kKeywords)
    if (word == k) return true;
  return false;
}

// At the end of the text Peek gives -1, which equals no char16_t, so nothing is taken there.
bool Scanner::TakeIf(char16_t c, std::u16string& text) {
  if (Peek() != c) return false;
  text.push_back(c);
  ++pos_;
  return true;
}

// The index is worked out in 64 bits so that adding k cannot overflow.
int32_t Scanner::Peek(int32_t k) const {
  int64_t at = static_cast<int64_t>(pos_) + k;
  return at >= 0 && at < static_cast<int64_t>(source_.size()) ? source_[at] : -1;
}

int32_t Scanner::Advance() {
  if (pos_ >= static_cast<int32_t>(source_.size())) RaiseScriptFault(ScriptFaultKind::Scan, kEndOfFile);
  return source_[pos_++];
}

// The column is measured from the token's first character, not from pos_, which has moved on by
// now: in "a = 1" the number gets column 4.
Token Scanner::MakeToken(int32_t kind, std::u16string text) const {
  return Token(kind, std::move(text), line_, tokenStart_ - lineStart_);
}

// Call it only when pos_ is past the whole line end, since the next line's columns are measured
// from there.
void Scanner::CountLine() {
  ++line_;
  lineStart_ = pos_;
}

std::vector<Token> Scanner::Scan(std::u16string source) {
  source_ = std::move(source);
  tokens_.clear();
  pos_ = 0;
  line_ = 0;
  lineStart_ = 0;
  const int32_t length = static_cast<int32_t>(source_.size());
  while (pos_ < length) {
    current_ = source_[pos_++];
    tokenStart_ = pos_ - 1;
    if (current_ == ' ' || current_ == '\t') continue;
    if (current_ == '/' && Peek() == '/') {
      // The skip stops in front of the line end, so the main loop still reads and counts it.
      ++pos_;
      while (pos_ < length && !(Peek() == '\n' || (Peek() == '\r' && Peek(1) == '\n'))) ++pos_;
      continue;
    }
    if (current_ == '/' && Peek() == '*') {
      ++pos_;
      while (pos_ < length && !(Peek() == '*' && Peek(1) == '/')) ++pos_;
      // A comment that is never closed runs to the end of the text without a fault; there is then
      // nothing to step over.
      if (pos_ < length) pos_ += 2;
      continue;
    }
    if (current_ == '\r') {
      // "\r\n" counts as one line end, and a lone "\r" counts as one too.
      if (Peek() == '\n') ++pos_;
      CountLine();
      continue;
    }
    if (current_ == '\n') {
      CountLine();
      continue;
    }
    // Numbers are tried before operators, so ".5" becomes one number rather than a "." and a 5.
    if (ScanString() || ScanNumber() || ScanOperator() || ScanIdentifier()) {
      tokens_.push_back(std::move(token_));
      if (tokens_.size() % kTokensPerEndCheck == 0) StopReadingIfAskedToEnd();
      continue;
    }
    RaiseScriptFault(ScriptFaultKind::Scan,
                     "Unrecognized token at line " + std::to_string(line_) + ": " + CharText(current_));
  }
  // tokens_ is a member, so without the move the whole list would be copied.
  return std::move(tokens_);
}

bool Scanner::ScanString() {
  if (current_ == '"') {
    std::u16string text;
    // The empty string is handled apart because the loop below takes a character before it first
    // looks for the closing quote.
    if (Peek() == '"') {
      ++pos_;
    } else {
      do {
        int32_t c = Advance();
        if (c == '\\') {
          // Taking the escaped character here hides it from the loop's test, so an escaped quote
          // does not end the string.
          c = Advance();
          switch (c) {
            case 'b': c = 8; break;
            case 't': c = 9; break;
            case 'n': c = 10; break;
            case 'v': c = 11; break;
            case 'f': c = 12; break;
            case 'r': c = 13; break;
            case 'e': c = 27; break;
            case 's': c = 32; break;
            case 'd': c = 127; break;
            // Any other escaped character stands for itself, which is how a quote or a backslash
            // gets into the text.
            default: break;
          }
        }
        text.push_back(static_cast<char16_t>(c));
      } while (Peek() != '"');
      ++pos_;
    }
    token_ = MakeToken(TokenKind::String, std::move(text));
    return true;
  }
  if (current_ == '\'') {
    // Apostrophe strings have no escapes: the text runs unchanged to the next apostrophe, and a
    // backslash in it is kept.
    size_t close = source_.find(u'\'', pos_);
    if (close == std::u16string::npos)
      RaiseScriptFault(ScriptFaultKind::Scan,
                       "Scanner error: String ended unexpectedly on line " + std::to_string(line_));
    token_ = MakeToken(TokenKind::String, source_.substr(pos_, close - pos_));
    pos_ = static_cast<int32_t>(close) + 1;
    return true;
  }
  return false;
}

bool Scanner::ScanNumber() {
  if (!IsDigit(current_) && current_ != '.') return false;
  // A "." with no digit after it is the operator, and is settled here, before ScanOperator is
  // tried.
  if (current_ == '.' && !IsDigit(Peek())) {
    token_ = MakeToken(TokenKind::Operator, u".");
    return true;
  }
  // A malformed character ends the number; it is reported and left for the
  // main loop, so the rest of the text still scans.
  bool point = false, exponent = false, sign = false;
  std::u16string text(1, static_cast<char16_t>(current_));
  for (int32_t c = Peek(); c != -1; c = Peek()) {
    // In "1.2.3" the second point is malformed: the token is "1.2", pos_ stays on that point, and
    // the main loop goes on to read ".3" as a number of its own.
    bool malformed = false;
    // The character right after the "e" must be a sign, as in "2.5e+3".
    if (exponent && !sign) {
      if (c == '+' || c == '-')
        sign = true;
      else
        malformed = true;
    } else if (IsDigit(c)) {
    } else if (c == '.') {
      if (point || exponent || sign)
        malformed = true;
      else
        point = true;
    } else if (c == 'e' || c == 'E') {
      if (exponent || sign)
        malformed = true;
      else
        exponent = true;
    } else {
      break;
    }
    if (malformed) {
      ScriptPrint("DazuV Scanning Error: Malformed float was input @ line " + std::to_string(line_) + ", char " +
                  std::to_string(pos_ - lineStart_));
      break;
    }
    // The exponent letter is stored in lower case, so "2E+3" gives the text "2e+3".
    text.push_back(static_cast<char16_t>(c == 'E' ? 'e' : c));
    ++pos_;
  }
  token_ = MakeToken(TokenKind::Number, std::move(text));
  return true;
}

bool Scanner::ScanBracket() {
  switch (current_) {
    case '(':
    case ')':
    case '[':
    case ']':
    case '{':
    case '}': token_ = MakeToken(TokenKind::Operator, std::u16string(1, static_cast<char16_t>(current_))); return true;
    default: return false;
  }
}

bool Scanner::ScanArithmetic() {
  std::u16string text(1, static_cast<char16_t>(current_));
  switch (current_) {
    case '+':
    case '-':
      if (Peek() == current_) return false;  // "++" and "--" are punctuation
      break;
    case '*':
    case '/':
    case '%': break;
    case '~':
      if (Peek() != '/' && Peek() != '%') return false;  // "~" alone is bitwise
      text.push_back(static_cast<char16_t>(Peek()));
      ++pos_;
      break;
    default: return false;
  }
  // An "=" directly behind joins the operator, so "+=" and "~/=" are single tokens.
  TakeIf(u'=', text);
  token_ = MakeToken(TokenKind::Operator, std::move(text));
  return true;
}

bool Scanner::ScanBitwise() {
  std::u16string text(1, static_cast<char16_t>(current_));
  switch (current_) {
    case '&':
    case '|':
    case '^':
      // At most one more character is taken: "&&" and "&=" are single tokens, while "&&=" gives
      // "&&" and then "=".
      if (Peek() == '=' || Peek() == current_) {
        text.push_back(static_cast<char16_t>(Peek()));
        ++pos_;
      }
      break;
    case '~': break;
    case '<':
      // A refused TakeIf moves nothing, so "<" and "<=" reach ScanComparison untouched; the same
      // holds for ">" below.
      if (!TakeIf(u'<', text)) return false;
      TakeIf(u'=', text);
      break;
    case '>':
      if (!TakeIf(u'>', text)) return false;
      // Each step is optional and the longest form wins, so ">>>=" is one token and not ">>"
      // followed by ">=".
      TakeIf(u'>', text);
      TakeIf(u'=', text);
      break;
    default: return false;
  }
  token_ = MakeToken(TokenKind::Operator, std::move(text));
  return true;
}

bool Scanner::ScanComparison() {
  std::u16string text(1, static_cast<char16_t>(current_));
  switch (current_) {
    case '<':
    case '>': TakeIf(u'=', text); break;
    case '=':
    case '!':
      // The second "=" is tried only after the first, giving "=", "==" and "===", and likewise
      // "!", "!=" and "!==".
      if (TakeIf(u'=', text)) TakeIf(u'=', text);
      break;
    default: return false;
  }
  token_ = MakeToken(TokenKind::Operator, std::move(text));
  return true;
}

bool Scanner::ScanPunctuation() {
  switch (current_) {
    case '+':
    case '-':
      if (Peek() != current_) return false;
      ++pos_;
      token_ = MakeToken(TokenKind::Operator, current_ == '+' ? u"++" : u"--");
      return true;
    case ',':
    case ':':
    case ';':
    case '?': token_ = MakeToken(TokenKind::Operator, std::u16string(1, static_cast<char16_t>(current_))); return true;
    default: return false;
  }
}

// The order decides how shared first characters are cut. Arithmetic leaves "++", "--" and a lone
// "~" to later scanners, and bitwise must see "<<" and ">>" before comparison, which would accept
// their first character alone.
bool Scanner::ScanOperator() {
  return ScanBracket() || ScanArithmetic() || ScanBitwise() || ScanComparison() || ScanPunctuation();
}

bool Scanner::ScanIdentifier() {
  if (!IsIdentifierStart(current_)) return false;
  // A name that ends exactly at the end of the text is complete.
  while (Peek() != -1 && IsIdentifierPart(Peek())) ++pos_;
  std::u16string word = source_.substr(tokenStart_, pos_ - tokenStart_);
  // Looked up before the word is moved into the token, which may leave it empty.
  const bool keyword = IsKeyword(word);
  token_ = MakeToken(keyword ? TokenKind::Keyword : TokenKind::Identifier, std::move(word));
  return true;
}
