/*
 * Checks how the scanner cuts script text into tokens, where it places them and how it fails.
 * Tokens writes a scan as text in which kind 1 is a string, 2 a number, 3 a name, 4 a keyword and
 * 5 a symbol. Failures take two paths: a malformed number is printed and scanning goes on, while
 * other errors are printed and thrown as a ScriptFault, which FaultOf turns into its line.
 */
#include <gtest/gtest.h>

#include "ScriptTestSupport.h"
#include "script/Scanner.h"
#include "script/memory/VMString.h"

namespace {

// Tokens as "kind:text" separated by spaces.
std::string Tokens(const std::string& source) {
  Scanner scanner;
  std::string out;
  for (const Token& t : scanner.Scan(Utf8ToUtf16(source))) {
    if (!out.empty()) out += " ";
    out += std::to_string(t.kind) + ":" + Utf16ToUtf8(t.text);
  }
  return out;
}

// A scan that succeeds gives a marker equal to no expected message, so a missing fault fails the
// caller's comparison.
std::string FaultOf(const std::string& source) {
  try {
    Scanner().Scan(Utf8ToUtf16(source));
  } catch (const ScriptFault& fault) {
    EXPECT_EQ(fault.Kind(), ScriptFaultKind::Scan);
    return fault.Line();
  }
  return "(no fault)";
}

// The longest symbol wins: "a+++b" is "++" then "+", but "&&=" splits because it is no symbol of
// its own. Keywords are case-sensitive, and true and print are plain names. Escapes work only in
// double quotes, where an unknown one such as "\q" just loses its backslash.
TEST(Scanner, TokensOfTexts) {
  CapturedScriptOutput out;
  struct Case {
    const char* source;
    const char* tokens;
  };
  const Case cases[] = {
      {"", ""},
      {"a+++b;", "3:a 5:++ 5:+ 3:b 5:;"},
      {"a---b;", "3:a 5:-- 5:- 3:b 5:;"},
      {"x>>>=1", "3:x 5:>>>= 2:1"},
      {"a<=b;a<<b;a>>b>=c", "3:a 5:<= 3:b 5:; 3:a 5:<< 3:b 5:; 3:a 5:>> 3:b 5:>= 3:c"},
      {"a!==b;a===b;a!=b==c=d!e", "3:a 5:!== 3:b 5:; 3:a 5:=== 3:b 5:; 3:a 5:!= 3:b 5:== 3:c 5:= 3:d 5:! 3:e"},
      {"1/2", "2:1 5:/ 2:2"},
      {"1//2", "2:1"},
      {"1/*x\ny*/2", "2:1 2:2"},
      {"obj.x;", "3:obj 5:. 3:x 5:;"},
      {".5 1.25 2e+3 2E-3", "2:.5 2:1.25 2:2e+3 2:2e-3"},
      {"a&&=b", "3:a 5:&& 5:= 3:b"},
      {"a&=b|=c^=d^^e||f", "3:a 5:&= 3:b 5:|= 3:c 5:^= 3:d 5:^^ 3:e 5:|| 3:f"},
      {"a~/=b~%c~d%=e*=f", "3:a 5:~/= 3:b 5:~% 3:c 5:~ 3:d 5:%= 3:e 5:*= 3:f"},
      {"(a)[b]{c},?:", "5:( 3:a 5:) 5:[ 3:b 5:] 5:{ 3:c 5:} 5:, 5:? 5::"},
      {"if foreach yield If true print", "4:if 4:foreach 4:yield 3:If 3:true 3:print"},
      {"x", "3:x"},  // a name may end the text
      {"\"a\\tb\" 'a\\tb'", "1:a\tb 1:a\\tb"},
      {"\"\" '' \"\\q\\\"\\\\\"", "1: 1: 1:q\"\\"},
      {"\"\\b\\n\\v\\f\\r\\e\\s\\d\"", "1:\b\n\v\f\r\x1b \x7f"},
      {"caf\xC3\xA9 $_x9", "3:caf\xC3\xA9 3:$_x9"},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.source), c.tokens) << c.source;
  EXPECT_TRUE(out.lines.empty());
}

TEST(Scanner, LinesAndColumns) {
  Scanner scanner;
  auto tokens = scanner.Scan(u"a  b\r\nc\rd\n  e;/* x\n */ f 'g\nh' i // j\r\nk");
  std::vector<std::pair<int, int>> where;
  for (const Token& t : tokens) where.push_back({t.line, t.column});
  // Line ends inside comments and strings are not counted.
  const std::vector<std::pair<int, int>> expected = {{0, 0}, {0, 3},  {1, 0},  {2, 0},  {3, 2},
                                                     {3, 3}, {3, 13}, {3, 15}, {3, 21}, {4, 0}};
  EXPECT_EQ(where, expected);
}

// An exponent needs its sign, so "2e3" breaks into "2e" and "3". The position reported is that of
// the character that did not fit: index 3 in both cases.
TEST(Scanner, MalformedNumbersAreReportedAndScanningGoesOn) {
  CapturedScriptOutput out;
  EXPECT_EQ(Tokens("1.5.2"), "2:1.5 2:.2");
  EXPECT_EQ(Tokens("x;\n 2e3;"), "3:x 5:; 2:2e 2:3 5:;");
  const std::vector<std::string> expected = {
      "DazuV Scanning Error: Malformed float was input @ line 0, char 3",
      "DazuV Scanning Error: Malformed float was input @ line 1, char 3",
  };
  EXPECT_EQ(out.lines, expected);
}

// An unclosed double quote and an unclosed single quote give different messages, and only the
// latter names a line, counted from 0.
TEST(Scanner, FatalErrors) {
  CapturedScriptOutput out;
  EXPECT_EQ(FaultOf("x = \"abc"), "Error reading token - unexpected end of file");
  EXPECT_EQ(FaultOf("x = \"abc\\"), "Error reading token - unexpected end of file");
  EXPECT_EQ(FaultOf("\n\nx = 'abc"), "Scanner error: String ended unexpectedly on line 2");
  EXPECT_EQ(FaultOf("a;\n#"), "Unrecognized token at line 1: #");
  EXPECT_EQ(FaultOf(std::string("a") + "\xC2\x80"), "Unrecognized token at line 0: \xC2\x80");
  EXPECT_EQ(out.lines.size(), 5u);  // each fault line is printed as it is raised
}

}  // namespace
