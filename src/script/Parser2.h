#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "script/ParserNode.h"
#include "script/Token.h"

// The recursive-descent parser: tokens in, syntax tree out. A syntax error is
// printed ("DazuV D.Edition Syntax Error @ line N: ..."), counted, and
// parsing goes on; a tree is always built, with missing children where parts
// failed. Nesting deeper than kMaxDepth is a syntax error, so parsing and
// walking a tree stay within the stack.
class Parser2 {
 public:
  static constexpr int32_t kMaxDepth = 200;

  // Nodes go into the program, which owns them.
  explicit Parser2(ScriptProgram& program) : program_(program) {}

  // Scans the whole text (a scan fault raises ScriptFault).
  void Tokenize(std::u16string source);
  // Moves to the next token; past the last one the current token is the end token.
  void NextToken();
  // Reports the message when the current token is not the operator; never consumes.
  bool Expect(const char16_t* op, const std::string& message);
  // The same test for an identifier.
  bool ExpectIdentifier(const std::string& message);
  // Counts and prints a syntax error at a line (counted from 0, printed from 1).
  void SyntaxError(int32_t line, const std::string& message);
  // The end of a simple statement: reports a missing ";" and consumes the current token.
  void ExpectSemicolon();

  // The whole program: the first Statement node, or a Null node for no tokens.
  ParserNode* Parse();
  // Sets `parent` throughout a tree (a node held twice gets the last holder).
  static void LinkParents(ParserNode* node);

  ParserNode* ParseStatementList();
  ParserNode* ParseStatement();
  ParserNode* ParseHead(int32_t type);
  ParserNode* ParseLoop(int32_t type);
  ParserNode* ParseIf();
  ParserNode* ParseForClauses();
  ParserNode* ParseReturn();
  ParserNode* ParseYield();
  ParserNode* ParseBlock();

  ParserNode* ParseExpression();
  ParserNode* ParseLogicalOr();
  ParserNode* ParseLogicalAnd();
  ParserNode* ParseBitwiseOr();
  ParserNode* ParseBitwiseXor();
  ParserNode* ParseBitwiseAnd();
  ParserNode* ParseEquality();
  ParserNode* ParseRelational();
  ParserNode* ParseShift();
  ParserNode* ParseAdditive();
  ParserNode* ParseMultiplicative();
  ParserNode* ParseUnary();
  ParserNode* ParsePostfixIncrement();
  ParserNode* ParseHasAs();
  ParserNode* ParseMemberAccess();
  ParserNode* ParseCallOrIndex();
  ParserNode* ParsePrimary();

  ParserNode* ParseAssignment(ParserNode* target);
  ParserNode* ParseArgumentList();
  ParserNode* ParseVarDeclaration();
  ParserNode* ParseObjectLiteral();
  ParserNode* ParseObjectMember();
  ParserNode* ParseFunction();
  ParserNode* ParseParameterList();
  ParserNode* ParseDeleteTargets();
  ParserNode* ParseIdentifier();
  ParserNode* ParseStringLiteral();
  ParserNode* ParseNumberLiteral();
  ParserNode* ParseThis();

  int32_t ErrorCount() const { return errorCount_; }
  // The line of the first syntax error as printed (from 1); 0 when none.
  int32_t FirstErrorLine() const { return firstErrorLine_; }
  const Token& Current() const { return current_; }
  // The number of tokens scanned.
  size_t TokenCount() const { return tokens_.size(); }

 private:
  ParserNode* NewNode(int32_t code) { return program_.NewNode(code); }
  ParserNode* ParseBinaryLevel(int level);
  ParserNode* ParseBody();
  ParserNode* ParseConditional(ParserNode* condition);
  // Past the nesting limit: reports once and skips to the end of the
  // innermost bracket or statement.
  ParserNode* SkipTooDeep();
  bool AtEnd() const { return current_.kind == TokenKind::End; }
  std::string CurrentText() const;

  ScriptProgram& program_;
  std::vector<Token> tokens_;
  size_t next_ = 0;
  Token current_;
  int32_t errorCount_ = 0;
  int32_t firstErrorLine_ = 0;
  bool quiet_ = false;
  int32_t depth_ = 0;
};

// What a parse reported, for a caller that names the file it read.
struct SyntaxErrors {
  int32_t count = 0;
  int32_t firstLine = 0;  // as printed: counted from 1
};

// Scans and parses a whole text into a new program whose root is set and
// linked. Syntax errors are printed and counted into *errors (if given).
Ref<ScriptProgram> ParseScriptText(std::u16string source, int32_t* errors = nullptr, SyntaxErrors* report = nullptr);
