#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "platform/data/Json.h"

TEST(Json, ParsesAndSerialisesRoundTrip) {
  auto r = Json::Parse(R"({"a":1,"b":[true,null,"x\u00e9"],"c":{"d":-2.5}})");
  ASSERT_TRUE(r.Ok()) << r.error;
  EXPECT_EQ(Json::Serialize(r.value), R"({"a":1,"b":[true,null,"xé"],"c":{"d":-2.5}})");
  auto again = Json::Parse(Json::Serialize(r.value, 2));
  ASSERT_TRUE(again.Ok());
  EXPECT_EQ(again.value, r.value);
  // A top-level scalar is a document too.
  EXPECT_EQ(Json::Parse("  42 ").value, 42);
}

TEST(Json, MalformedInputGivesAnErrorNotACrash) {
  const std::string bad[] = {
      "",
      "   ",
      "{",
      "}",
      "[1,",
      "[1,]",
      "{\"a\" 1}",
      "{\"a\":1,}",
      "nul",
      "tru",
      "01",
      "1.",
      ".5",
      "\"unterminated",
      "\"bad \\q escape\"",
      "\"\xC3\x28\"",  // broken UTF-8
      "[1] trailing",
      "// comment\n1",
      "{\"a\":1}{}",
      "1e400",
      "NaN",
      "[\"\x01\"]",
      std::string(Json::kMaxDepth + 1, '[') + std::string(Json::kMaxDepth + 1, ']'),
      std::string(100000, '['),
      std::string("[1,\0 2]", 7),
  };
  for (const auto& text : bad) {
    auto r = Json::Parse(text);
    EXPECT_FALSE(r.Ok()) << text.substr(0, 40);
    EXPECT_TRUE(r.value.is_null()) << text.substr(0, 40);
    auto ordered = Json::ParseOrdered(text);
    EXPECT_EQ(ordered.error, r.error) << text.substr(0, 40);
    EXPECT_TRUE(ordered.value.is_null()) << text.substr(0, 40);
  }
  auto deepest = Json::Parse(std::string(Json::kMaxDepth, '[') + std::string(Json::kMaxDepth, ']'));
  EXPECT_TRUE(deepest.Ok()) << deepest.error;
}

// An error says where the text broke and why, never what it read there: a
// stranger's reply may quote a secret (the key in an address) in the very
// string the reader stopped in.
TEST(Json, AnErrorSaysWhereNotWhatItRead) {
  const std::string texts[] = {
      "[\"to https://store.test/?key=SECRET\n\"]",    // a control character in a string
      "[\"to https://store.test/?key=SECRET\\q\"]",   // a bad escape
      "[\"to https://store.test/?key=SECRET",         // no closing quote
      "{\"a\":1}\"https://store.test/?key=SECRET\"",  // trailing text
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    for (const std::string& error : {Json::Parse(text).error, Json::ParseOrdered(text).error}) {
      EXPECT_NE(error.find("parse error at line "), std::string::npos) << error;
      EXPECT_EQ(error.find("SECRET"), std::string::npos) << error;
      EXPECT_EQ(error.find("https"), std::string::npos) << error;
    }
  }
}

// The ordered parse gives what the library's own parse gives, member order,
// repeated keys and number kinds included.
TEST(Json, TheOrderedParseReadsAsTheLibraryDoes) {
  // An object of many keys, some repeated (its keys are looked up another way).
  std::string many = "{";
  for (int i = 0; i < 40; ++i) many += "\"k" + std::to_string(i % 30) + "\":" + std::to_string(i) + ",";
  many += "\"k3\":[]}";
  const std::string texts[] = {
      many,
      R"([{"z":1,"a":2,"m":[3,{"y":null,"b":true}]}])",
      R"({"k":1,"j":2,"k":3})",
      R"([18446744073709551615,-9223372036854775808,1.5e300,-0.0,0.1,7])",
      R"(["\u00e9\ud83d\ude00","tab\there",""])",
      std::string(Json::kMaxDepth, '[') + std::string(Json::kMaxDepth, ']'),
  };
  for (const std::string& text : texts) {
    const Json::OrderedParseResult r = Json::ParseOrdered(text);
    ASSERT_TRUE(r.Ok()) << text.substr(0, 40) << ": " << r.error;
    const Json::OrderedValue library = nlohmann::ordered_json::parse(text);
    EXPECT_EQ(r.value, library) << text.substr(0, 40);
    EXPECT_EQ(r.value.dump(), library.dump()) << text.substr(0, 40);
  }
}

TEST(Json, TypedGettersFallBackOnMissingOrWrongType) {
  auto r = Json::Parse(R"({"n":2.75,"i":7,"neg":-3.9,"big":1e12,"u":18446744073709551615,
                           "t":true,"s":"text","arr":[1,"2",3.5],"obj":{"k":1},"nul":null})");
  ASSERT_TRUE(r.Ok()) << r.error;
  const auto& v = r.value;
  EXPECT_DOUBLE_EQ(Json::GetNumber(v, "n", 0), 2.75);
  EXPECT_DOUBLE_EQ(Json::GetNumber(v, "i", 0), 7);
  EXPECT_DOUBLE_EQ(Json::GetNumber(v, "s", -1), -1);
  EXPECT_FLOAT_EQ(Json::GetFloat(v, "n", 0), 2.75f);
  EXPECT_FLOAT_EQ(Json::GetFloat(v, "missing", 9.5f), 9.5f);
  EXPECT_EQ(Json::GetInt(v, "i", 0), 7);
  EXPECT_EQ(Json::GetInt(v, "n", 0), 2);
  EXPECT_EQ(Json::GetInt(v, "neg", 0), -3);
  EXPECT_EQ(Json::GetInt(v, "big", 0), 2147483647);
  EXPECT_EQ(Json::GetInt(v, "u", 0), 2147483647);
  EXPECT_EQ(Json::GetInt(v, "t", 5), 5);
  EXPECT_EQ(Json::GetInt(v, "nul", 5), 5);
  EXPECT_TRUE(Json::GetBool(v, "t", false));
  EXPECT_TRUE(Json::GetBool(v, "i", true));  // a number is not a boolean
  EXPECT_EQ(Json::GetString(v, "s"), "text");
  EXPECT_EQ(Json::GetString(v, "i", "dflt"), "dflt");
  EXPECT_EQ(Json::GetString(v, "missing"), "");
  ASSERT_NE(Json::GetArray(v, "arr"), nullptr);
  EXPECT_EQ(Json::GetArray(v, "obj"), nullptr);
  EXPECT_EQ(Json::GetArray(v, "missing"), nullptr);
  ASSERT_NE(Json::GetObject(v, "obj"), nullptr);
  EXPECT_EQ(Json::GetInt(*Json::GetObject(v, "obj"), "k", 0), 1);
  EXPECT_EQ(Json::GetObject(v, "arr"), nullptr);

  const auto& arr = *Json::GetArray(v, "arr");
  EXPECT_EQ(Json::AsInt(arr[0], -1), 1);
  EXPECT_EQ(Json::AsInt(arr[1], -1), -1);
  EXPECT_EQ(Json::AsString(arr[1]), "2");
  EXPECT_FLOAT_EQ(Json::AsFloat(arr[2], 0), 3.5f);
  EXPECT_FALSE(Json::AsBool(arr[0], false));

  // Getters on something that is not an object give their defaults.
  EXPECT_EQ(Json::GetInt(arr, "k", 4), 4);
  EXPECT_EQ(Json::Find(arr, "k"), nullptr);
}

// Creature, sprite and light records are ordered values: the same reader
// serves them, and a number beyond the float range saturates rather than
// becoming an infinity the physics would take in.
TEST(Json, OrderedRecordsReadTheSameAndFloatsSaturate) {
  const auto record = Json::OrderedValue::parse(R"({"str":1e39,"neg":-1e300,"id":9.7,"on":true,"l":[2]})");
  EXPECT_EQ(Json::GetFloat(record, "str", 0), FLT_MAX);
  EXPECT_EQ(Json::GetFloat(record, "neg", 0), -FLT_MAX);
  EXPECT_EQ(Json::GetInt(record, "id", 0), 9);
  EXPECT_TRUE(Json::GetBool(record, "on", false));
  ASSERT_NE(Json::GetArray(record, "l"), nullptr);
  EXPECT_EQ(Json::AsInt((*Json::GetArray(record, "l"))[0], 0), 2);
  EXPECT_EQ(Json::GetFloat(Json::Parse(R"({"f":1e39})").value, "f", 0), FLT_MAX);
}

TEST(Json, SerialiseNeverThrows) {
  Json::Value v = Json::Value::object();
  v["bad"] = std::string(
      "a\xFF"
      "b");
  v["nan"] = std::nan("");
  v["f"] = static_cast<double>(0.1f);
  EXPECT_EQ(Json::Serialize(v),
            "{\"bad\":\"a\xEF\xBF\xBD"
            "b\",\"f\":0.10000000149011612,\"nan\":null}");
}
