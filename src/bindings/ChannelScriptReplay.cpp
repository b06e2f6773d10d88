/*
 * Lets a channel script made only of plain calls and stores be run once and then repeated without
 * the interpreter. The text is scanned into tokens and matched against one small grammar; if it
 * fits, the Note methods keep each Get, Set and Call of the running program as a step. Ending the
 * run works out its cost from the script budgets in vmMemory.run, and a replay charges that cost
 * and makes the steps again in order. Recording has to begin before the program runs and end after
 * it, since the cost is the difference between the two budget readings.
 */
#include "bindings/ChannelScriptReplay.h"

#include <set>

#include "bindings/IonChannelScriptInterface.h"
#include "brain/channels/Ions.h"
#include "brain/channels/Transmitters.h"
#include "script/memory/VMMemory.h"
#include "script/memory/VMString.h"
#include "script/Scanner.h"
#include "script/ScriptFault.h"
#include "script/Token.h"

namespace {

// The names a channel run defines before the program starts.
const std::set<std::u16string>& ReplayConstants() {
  static const std::set<std::u16string> names = [] {
    std::set<std::u16string> made;
    // Only the names matter here: the recorded steps hold the values the run itself worked out.
    auto define = [&made](const std::string& name, float) { made.insert(Utf8ToUtf16(name)); };
    RegisterIonConstants(define);
    RegisterTransmitterConstants(define);
    return made;
  }();
  return names;
}

// Matches the tokens from left to right without backing up; a failed match may leave tokens
// consumed, which is harmless because Read then gives up. It keeps a reference to the tokens, so
// they must outlive it.
class FixedTextReader {
 public:
  explicit FixedTextReader(const std::vector<Token>& tokens) : tokens_(tokens) {}

  bool Read() {
    // var channel = registerchannel();
    if (!(At().IsKeyword(u"var") && Take()) || !Name(u"channel") || !Operator(u"=") || !Name(u"registerchannel") ||
        !Operator(u"(") || !Operator(u")") || !Operator(u";")) {
      return false;
    }
    while (At().kind != TokenKind::End) {
      if (Operator(u";")) continue;
      // A bare name after the dot is not enough: what follows must be a store or a call, so
      // "channel.x;" is refused.
      if (!Name(u"channel") || !Operator(u".") || At().kind != TokenKind::Identifier || !Take()) return false;
      if (Operator(u"=")) {
        if (!Argument() || !Operator(u";")) return false;
        continue;
      }
      if (!Operator(u"(")) return false;
      if (!Operator(u")")) {
        do {
          if (!Argument()) return false;
        } while (Operator(u","));
        if (!Operator(u")")) return false;
      }
      if (!Operator(u";")) return false;
    }
    return true;
  }

 private:
  const Token& At() const {
    static const Token end;
    return at_ < tokens_.size() ? tokens_[at_] : end;
  }
  bool Take() {
    ++at_;
    return true;
  }
  bool Operator(const char16_t* text) { return At().IsOperator(text) && Take(); }
  bool Name(const char16_t* text) { return At().kind == TokenKind::Identifier && At().text == text && Take(); }
  // A number (negated or not), a text or one of the constants.
  bool Argument() {
    const Token& t = At();
    if (t.kind == TokenKind::Number || t.kind == TokenKind::String) return Take();
    if (t.kind == TokenKind::Identifier && ReplayConstants().count(t.text) > 0) return Take();
    // A minus is taken only before a number: "-5" passes, while "-" before a constant is refused.
    return Operator(u"-") && At().kind == TokenKind::Number && Take();
  }

  const std::vector<Token>& tokens_;
  size_t at_ = 0;
};

}  // namespace

bool ChannelScriptReplay::IsFixedText(const std::string& programText) {
  std::vector<Token> tokens;
  try {
    tokens = Scanner().Scan(Utf8ToUtf16(programText));
  } catch (const ScriptFault&) {
    // Text that does not scan counts as not fixed, so the fault stops here.
    return false;
  }
  return FixedTextReader(tokens).Read();
}

bool ChannelScriptReplay::BeginRecording(const std::string& programText) {
  // The text is judged only while the state is unknown; a kNotFixed verdict stays.
  if (state_ == State::kUnknown) state_ = IsFixedText(programText) ? State::kRecording : State::kNotFixed;
  if (state_ != State::kRecording) return false;
  steps_.clear();
  budgetBefore_ = vmMemory.run.remainingBudget;
  buildBefore_ = vmMemory.run.remainingBuild;
  return true;
}

Ref<VMValue> ChannelScriptReplay::Copy(const VMValue* value) {
  if (value == nullptr) return Ref<VMValue>();
  if (value->type == ValueKind::Number) return VMValue::FromNumber(value->number);
  if (const VMString* text = value->TextObject()) return VMValue::FromText(std::u16string(text->Text()));
  return Ref<VMValue>();
}

void ChannelScriptReplay::Abandon() {
  state_ = State::kNotFixed;
  steps_.clear();
  steps_.shrink_to_fit();
}

void ChannelScriptReplay::NoteGet(const std::string& name) {
  if (state_ == State::kRecording) steps_.push_back({Op::kGet, name, {}, {}, 0.0f});
}

void ChannelScriptReplay::NoteSet(const std::string& name, const Ref<VMValue>& value) {
  if (state_ != State::kRecording) return;
  // The copy only tests the kind: a value neither number nor text ends the recording for good.
  if (!Copy(value.get())) return Abandon();
  steps_.push_back({Op::kSet, name, {}, RawText(value.get()), RawNumber(value.get())});
}

void ChannelScriptReplay::NoteCall(const std::string& name, const VMArgs& arguments) {
  if (state_ != State::kRecording) return;
  Step step{Op::kCall, name, {}, {}, 0.0f};
  for (size_t i = 0; i < arguments.size(); ++i) {
    Ref<VMValue> copy = Copy(arguments[i].get());
    if (!copy) return Abandon();
    step.values.push_back(std::move(copy));
  }
  steps_.push_back(std::move(step));
}

void ChannelScriptReplay::EndRecording(bool finished) {
  if (state_ != State::kRecording) return;
  if (!finished) {
    // Ran into a limit: the next run records again.
    state_ = State::kUnknown;
    steps_.clear();
    return;
  }
  statements_ = budgetBefore_ - vmMemory.run.remainingBudget;
  built_ = buildBefore_ - vmMemory.run.remainingBuild;
  // With 1000 statements left before and 940 after, a run costs 60. A negative difference means a
  // budget rose during the run, so its cost can't be known and the script isn't replayed.
  state_ = statements_ >= 0 && built_ >= 0 ? State::kReady : State::kNotFixed;
}

bool ChannelScriptReplay::Affordable() const {
  return vmMemory.run.remainingBudget - statements_ >= 0 && vmMemory.run.remainingBuild - built_ >= 0;
}

// Checks neither Ready nor Affordable, so the caller must ask both first.
void ChannelScriptReplay::Replay(IonChannelScriptInterface& target, VMScope& scope) const {
  vmMemory.run.remainingBudget -= statements_;
  vmMemory.run.remainingBuild -= built_;
  for (const Step& step : steps_) {
    switch (step.op) {
      case Op::kGet: target.Get(scope, step.name); break;
      case Op::kSet: target.Store(step.name, step.text, step.number); break;
      case Op::kCall: target.Call(scope, step.name, step.values); break;
    }
  }
}
