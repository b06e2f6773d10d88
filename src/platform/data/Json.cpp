/*
 * Parses JSON text into either value type, checks built values against limits, writes values as
 * text and reads typed fields. ParseInto lets the library's parser drive a DomBuilder, whose
 * handlers build the tree inside the result and return false at the first refusal, which ends the
 * parse. A failed result carries an error and a null value. CheckLimits applies the same kinds of
 * bounds to a finished tree. The getters with a fallback look a member up with Find and hand it to
 * the matching As function, so a missing key and a wrong type end alike.
 */
#include "platform/data/Json.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/data/Numbers.h"
#include "platform/LongWork.h"

namespace Json {
namespace {
// Values between two asks of LongWork::Check.
constexpr size_t kValuesPerCheck = 4096;
// These three lines are shared by the parser and CheckLimits, so both name a passed limit in the
// same words.
std::string ValuesLine(size_t most) { return "it holds more than " + std::to_string(most) + " values"; }
std::string KeysLine(size_t most) { return "an object in it has more than " + std::to_string(most) + " keys"; }
std::string StringLine(size_t most) { return "a text in it is longer than " + std::to_string(most) + " bytes"; }
// The line of the long work's stop, or "" while it goes on.
std::string StopLine() {
  const LongWork::Stop stop = LongWork::Check();
  if (stop == LongWork::Stop::None) return "";
  LongWork::Stretch* stretch = LongWork::Current();
  // The stretch's own line is preferred; without a stretch that has stopped, the bare stop value
  // is described instead.
  if (stretch != nullptr && stretch->Stopped() != LongWork::Stop::None) return stretch->Why();
  return LongWork::Describe(stop, 0, 0);
}
}  // namespace
}  // namespace Json

namespace {

// Builds the document from parser events without exceptions, counting the
// nesting so that a deep document is refused before it is built.
template <class Value>
class DomBuilder : public nlohmann::json_sax<Value> {
 public:
  using number_integer_t = typename Value::number_integer_t;
  using number_unsigned_t = typename Value::number_unsigned_t;
  using number_float_t = typename Value::number_float_t;
  using string_t = typename Value::string_t;
  using binary_t = typename Value::binary_t;

  // Both arguments are borrowed and must outlive the parse. Null limits turn off the counting, the
  // length checks and the long-work checks, but the nesting stays bounded by kMaxDepth.
  explicit DomBuilder(Value& root, const Json::Limits* limits = nullptr) : root_(root), limits_(limits) {}

  bool null() override { return Put(nullptr); }
  bool boolean(bool v) override { return Put(v); }
  bool number_integer(number_integer_t v) override { return Put(v); }
  bool number_unsigned(number_unsigned_t v) override { return Put(v); }
  bool number_float(number_float_t v, const string_t&) override { return Put(v); }
  // The length is tested before the text is moved into the tree, so a text that is too long is
  // never placed there.
  bool string(string_t& v) override { return Text(v) && Put(std::move(v)); }
  bool binary(binary_t&) override { return Fail("binary values are not JSON"); }

  bool start_object(std::size_t) override { return Open(Value::object()); }
  bool key(string_t& k) override {
    if (!Text(k)) return false;
    // Counts keys as they are read, so a repeated key counts each time: {"a":1,"a":2} uses two,
    // though the finished object has one member.
    if (limits_ != nullptr && limits_->keysPerObject != 0 && ++keys_.back() > limits_->keysPerObject)
      return Fail(Json::KeysLine(limits_->keysPerObject), true);
    // Held until the member's value arrives; Place then uses it to find the slot.
    key_ = std::move(k);
    return true;
  }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(Value::array()); }
  bool end_array() override { return Close(); }

  // The library's message ends with the bytes it last read: a stranger's
  // text (a reply that quotes a key, a page of a portal) never reaches an
  // error, which says where and why and nothing of what. Everything before
  // that quote is the library's own words.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    const std::string message = ex.what();
    // When the message has no such quote, find returns npos and substr keeps all of it.
    return Fail(message.substr(0, message.find("; last read: ")));
  }

  const std::string& Error() const { return error_; }
  bool Limited() const { return limited_; }

 private:
  // Stores a finished value or a new, empty container where the parse stands: as the root, at the
  // end of the open array, or under key_ in the open object. Returns its address in the tree,
  // which Open keeps.
  Value* Place(Value&& v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Value& top = *stack_.back();
    if (top.is_array()) {
      top.push_back(std::move(v));
      return &top.back();
    }
    Value& slot = Member(top);
    // Assigning over the slot makes the last value of a repeated key win, in the first one's
    // position: {"a":1,"b":2,"a":3} gives a = 3, then b = 2.
    slot = std::move(v);
    return &slot;
  }
  // The member of the open object named by key_, made when missing; a
  // repeated key names the first one's place. An ordered object's own lookup
  // walks all its members: a stranger's object of 80 000 keys took it 19 s,
  // so from a few members on an index of the keys answers.
  Value& Member(Value& object) {
    if constexpr (!std::is_same_v<Value, Json::OrderedValue>) {
      return object[key_];
    } else {
      constexpr size_t kWalked = 16;
      auto& members = object.template get_ref<typename Value::object_t&>();
      std::unordered_map<std::string, size_t>& index = indexes_.back();
      // Up to 16 members are found by walking. The 17th key finds 16 members and an empty index,
      // so the index is built then and used until the object closes.
      if (index.empty() && members.size() < kWalked) {
        for (auto& member : members)
          if (member.first == key_) return member.second;
      } else {
        if (index.empty())
          for (size_t i = 0; i < members.size(); ++i) index.emplace(members.begin()[i].first, i);
        // The new key is given the position emplace_back is about to fill: with 16 members present
        // it maps to 16. The index must therefore be updated before the member is added.
        auto [found, added] = index.try_emplace(key_, members.size());
        if (!added) return members.begin()[found->second].second;
      }
      members.emplace_back(key_, nullptr);
      return members.back().second;
    }
  }
  template <class T>
  bool Put(T&& v) {
    if (!Count()) return false;
    Place(Value(std::forward<T>(v)));
    return true;
  }
  // Depth is tested before anything is placed: with a limit of 2, [[1]] passes and the third
  // bracket of [[[ is refused. The three stacks grow together here and shrink together in Close,
  // so their last entries describe the same container.
  bool Open(Value&& container) {
    // A caller's limit can lower the depth allowed but not raise it above kMaxDepth.
    const int depth = limits_ != nullptr ? std::min(limits_->depth, Json::kMaxDepth) : Json::kMaxDepth;
    if (static_cast<int>(stack_.size()) >= depth) return Fail("nesting deeper than " + std::to_string(depth), true);
    if (!Count()) return false;
    stack_.push_back(Place(std::move(container)));
    indexes_.emplace_back();
    keys_.push_back(0);
    return true;
  }
  bool Close() {
    stack_.pop_back();
    indexes_.pop_back();
    keys_.pop_back();
    return true;
  }
  // One more value: within the limits, and the long work not stopped.
  bool Count() {
    if (limits_ == nullptr) return true;
    ++values_;
    // Containers count as values too: [1,2,3] makes four, so a limit of 3 refuses it at the last
    // number.
    if (limits_->values != 0 && values_ > limits_->values) return Fail(Json::ValuesLine(limits_->values), true);
    if (values_ % Json::kValuesPerCheck == 0) {
      const std::string why = Json::StopLine();
      if (!why.empty()) return Fail(why, true);
    }
    return true;
  }
  bool Text(const string_t& text) {
    if (limits_ == nullptr || limits_->stringBytes == 0 || text.size() <= limits_->stringBytes) return true;
    return Fail(Json::StringLine(limits_->stringBytes), true);
  }
  // Keeps only the first message and its limit flag, so a later report can't replace the real
  // cause. It returns false so that a handler can pass the refusal straight to the parser.
  bool Fail(std::string message, bool limit = false) {
    if (error_.empty()) {
      error_ = std::move(message);
      limited_ = limit;
    }
    return false;
  }

  Value& root_;
  const Json::Limits* limits_;
  size_t values_ = 0;
  std::vector<size_t> keys_;  // keys read of each open object
  // The open containers, outermost first, as pointers into the tree. They stay valid because only
  // the innermost one gains elements, and what it already holds is closed by then.
  std::vector<Value*> stack_;
  std::vector<std::unordered_map<std::string, size_t>> indexes_;  // of each open object's keys, once it has many
  std::string key_;
  std::string error_;
  bool limited_ = false;
};
}  // namespace

namespace Json {

// The value type comes from the result type, so one body serves Parse and both forms of
// ParseOrdered. The builder writes directly into result.value.
template <class Result>
Result ParseInto(std::string_view text, const Limits* limits = nullptr) {
  using V = decltype(Result::value);
  Result result;
  DomBuilder<V> builder(result.value, limits);
  bool ok = V::sax_parse(text.begin(), text.end(), &builder);
  if (!ok || !builder.Error().empty()) {
    result.error = builder.Error().empty() ? "malformed JSON" : builder.Error();
    result.pastLimits = builder.Limited();
    // Drops whatever was built before the failure, so callers don't see half a document.
    result.value = nullptr;
  }
  return result;
}

ParseResult Parse(std::string_view text) { return ParseInto<ParseResult>(text); }

OrderedParseResult ParseOrdered(std::string_view text) { return ParseInto<OrderedParseResult>(text); }

OrderedParseResult ParseOrdered(std::string_view text, const Limits& limits) {
  return ParseInto<OrderedParseResult>(text, &limits);
}

std::string CheckLimits(const OrderedValue& root, const Limits& limits) {
  const int depthLimit = std::min(limits.depth, kMaxDepth);
  size_t values = 0;
  // An explicit stack replaces recursion, so a deep tree can't exhaust the call stack. Each entry
  // carries the number of containers around it, 0 for the root. The last child is looked at first,
  // so when several limits are passed, the one named may differ from the parse's.
  std::vector<std::pair<const OrderedValue*, int>> stack = {{&root, 0}};
  while (!stack.empty()) {
    const auto [value, depth] = stack.back();
    stack.pop_back();
    if (limits.values != 0 && ++values > limits.values) return ValuesLine(limits.values);
    if (values % kValuesPerCheck == 0) {
      if (std::string why = StopLine(); !why.empty()) return why;
    }
    if (value->is_string()) {
      if (limits.stringBytes != 0 && value->template get_ref<const std::string&>().size() > limits.stringBytes)
        return StringLine(limits.stringBytes);
      continue;
    }
    if (!value->is_structured()) continue;
    // Same bound as in Open: with a limit of 2, a container already inside two others is refused,
    // even an empty one.
    if (depth >= depthLimit) return "nesting deeper than " + std::to_string(depthLimit);
    // Each value waiting is counted once: a long array is refused before it is walked.
    if (limits.values != 0 && values + stack.size() + value->size() > limits.values) return ValuesLine(limits.values);
    if (value->is_object()) {
      if (limits.keysPerObject != 0 && value->size() > limits.keysPerObject) return KeysLine(limits.keysPerObject);
      for (auto member = value->begin(); member != value->end(); ++member) {
        if (limits.stringBytes != 0 && member.key().size() > limits.stringBytes) return StringLine(limits.stringBytes);
        stack.emplace_back(&member.value(), depth + 1);
      }
    } else {
      for (const OrderedValue& element : *value) stack.emplace_back(&element, depth + 1);
    }
  }
  return "";
}

std::string Serialize(const Value& value, int indent) {
  // Every negative indent becomes -1, the library's compact form. The false leaves non-ASCII
  // characters as UTF-8 instead of escaping them, and the replace handler keeps broken UTF-8 from
  // throwing.
  return value.dump(indent < 0 ? -1 : indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

template <class V>
const V* Find(const V& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  // Points into the object itself, so it is good only while the object lives and is not changed.
  return it == object.end() ? nullptr : &*it;
}

template <class V>
double AsNumber(const V& value, double fallback) {
  // Integers and fractions both count as numbers; a text such as "5" or a boolean gives the
  // fallback.
  return value.is_number() ? value.template get<double>() : fallback;
}

template <class V>
float AsFloat(const V& value, float fallback) {
  if (!value.is_number()) return fallback;
  // Narrowing a double beyond the float range is undefined: saturate instead.
  const double d = std::clamp(value.template get<double>(), -double(FLT_MAX), double(FLT_MAX));
  return static_cast<float>(d);
}

template <class V>
int AsInt(const V& value, int fallback) {
  // Goes through double, so -2.7 gives -2 and 3000000000 gives 2147483647.
  return value.is_number() ? ToIntChecked(value.template get<double>()) : fallback;
}

template <class V>
bool AsBool(const V& value, bool fallback) {
  return value.is_boolean() ? value.template get<bool>() : fallback;
}

template <class V>
std::string AsString(const V& value, const std::string& fallback) {
  return value.is_string() ? value.template get<std::string>() : fallback;
}

template <class V>
double GetNumber(const V& object, std::string_view key, double fallback) {
  const V* v = Find(object, key);
  return v ? AsNumber(*v, fallback) : fallback;
}

template <class V>
float GetFloat(const V& object, std::string_view key, float fallback) {
  const V* v = Find(object, key);
  return v ? AsFloat(*v, fallback) : fallback;
}

template <class V>
int GetInt(const V& object, std::string_view key, int fallback) {
  const V* v = Find(object, key);
  return v ? AsInt(*v, fallback) : fallback;
}

template <class V>
bool GetBool(const V& object, std::string_view key, bool fallback) {
  const V* v = Find(object, key);
  return v ? AsBool(*v, fallback) : fallback;
}

template <class V>
std::string GetString(const V& object, std::string_view key, const std::string& fallback) {
  const V* v = Find(object, key);
  return v ? AsString(*v, fallback) : fallback;
}

template <class V>
const V* GetArray(const V& object, std::string_view key) {
  const V* v = Find(object, key);
  return v && v->is_array() ? v : nullptr;
}

template <class V>
const V* GetObject(const V& object, std::string_view key) {
  const V* v = Find(object, key);
  return v && v->is_object() ? v : nullptr;
}

// The reader templates are defined here and only declared in the header, so other sources can link
// only to what is instantiated below. A new reader needs a line in this macro, and a new value
// type needs a use of it.
#define DENDRELL_JSON_READERS(V)                                                  \
  template const V* Find(const V&, std::string_view);                             \
  template double GetNumber(const V&, std::string_view, double);                  \
  template float GetFloat(const V&, std::string_view, float);                     \
  template int GetInt(const V&, std::string_view, int);                           \
  template bool GetBool(const V&, std::string_view, bool);                        \
  template std::string GetString(const V&, std::string_view, const std::string&); \
  template const V* GetArray(const V&, std::string_view);                         \
  template const V* GetObject(const V&, std::string_view);                        \
  template double AsNumber(const V&, double);                                     \
  template float AsFloat(const V&, float);                                        \
  template int AsInt(const V&, int);                                              \
  template bool AsBool(const V&, bool);                                           \
  template std::string AsString(const V&, const std::string&);
DENDRELL_JSON_READERS(Value)
DENDRELL_JSON_READERS(OrderedValue)
#undef DENDRELL_JSON_READERS

}  // namespace Json
