/*
 * Checks both directions of the JSON helpers: writing a tree as compact text and reading text into
 * a tree. Failure gives an empty string when writing and no object when reading. Reading failures
 * are logged with the text masked, while writing logs only when the writer itself fails. Each test
 * therefore checks the fake log as well as the result.
 */
#include "support/json_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fake_platform.h"

namespace parlevo {
namespace {

using nlohmann::json;

class JsonText : public ::testing::Test {
 protected:
  testing::FakePlatform fake;
};

TEST_F(JsonText, WritesListsAndMapsCompactly) {
  struct Case {
    json object;
    std::string text;
  };
  const Case cases[] = {
      {json::array({"a", "b"}), R"(["a","b"])"},
      {json::array(), "[]"},
      {json::object(), "{}"},
      {json{{"k", json::array({1, 2.5, true, nullptr})}}, R"({"k":[1,2.5,true,null]})"},
      {json::array({"caf\xC3\xA9 \xF0\x9F\x98\x80"}), "[\"caf\xC3\xA9 \xF0\x9F\x98\x80\"]"},
  };
  for (const auto& c : cases) EXPECT_EQ(JSONStringFromObject(c.object), c.text);
  EXPECT_TRUE(fake.log.take().empty());
}

// Only lists and maps can be written, so absent and scalar values give an empty string. NaN,
// infinity and binary values spoil the whole tree at any depth, and none of this is logged.
TEST_F(JsonText, WritesNothingForTreesThatAreNotValid) {
  const std::optional<json> invalid[] = {
      std::nullopt,
      json("text"),
      json(42),
      json(nullptr),
      json::array({std::numeric_limits<double>::quiet_NaN()}),
      json{{"deep", json::array({std::numeric_limits<double>::infinity()})}},
      json::array({json::binary({1, 2})}),
  };
  for (const auto& object : invalid) EXPECT_EQ(JSONStringFromObject(object), "");
  EXPECT_TRUE(fake.log.take().empty());
}

// Bad UTF-8 is not caught with the invalid trees above; it surfaces as a failure of the writer and
// so leaves a line.
TEST_F(JsonText, LogsTheWriterFailureForTextThatIsNotUtf8) {
  EXPECT_EQ(JSONStringFromObject(json::array({"bad\xFF"})), "");
  auto lines = fake.log.take();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("jsonData was null, error: ", 0), 0u);
}

// Reading is wider than writing: scalars are accepted at the top level. The text null gives an
// object holding null, which must stay distinct from the absent result of a failure.
TEST_F(JsonText, ReadsAnyTopLevelValue) {
  struct Case {
    std::string text;
    json object;
  };
  const Case cases[] = {
      {"42", json(42)},
      {R"("quoted")", json("quoted")},
      {"true", json(true)},
      {"null", json(nullptr)},
      {" [1, 2] ", json::array({1, 2})},
      {"{\"name\":\"Ren\xC3\xA9"
       "e \xF0\x9F\x8E\xAE\",\"n\":{\"x\":[]}}",
       json{{"name",
             "Ren\xC3\xA9"
             "e \xF0\x9F\x8E\xAE"},
            {"n", {{"x", json::array()}}}}},
      {R"("\u00e9\ud83d\ude00")", json("\xC3\xA9\xF0\x9F\x98\x80")},
  };
  for (const auto& c : cases) {
    auto read = objectFromJsonString(c.text);
    ASSERT_TRUE(read.has_value()) << c.text;
    EXPECT_EQ(*read, c.object) << c.text;
  }
  EXPECT_TRUE(fake.log.take().empty());
}

TEST_F(JsonText, FailsWithAMaskedLineAndNoObject) {
  // Besides syntax errors, this covers bad UTF-8 and numbers too large for a double, such as
  // 1e400. Several inputs contain SECRETTOKEN as a key or a value, to prove that neither the
  // masked text nor the error detail repeats it.
  const std::optional<std::string> bad[] = {std::nullopt,
                                            "",
                                            "[1] x",
                                            "{\"access_token\":\"SECRETTOKEN\"",
                                            "{'a':1}",
                                            "[1,]",
                                            "\"SECRETTOKEN\xFF\"",
                                            "1e400",
                                            "{\"SECRETTOKEN\":[-1e999]}"};
  for (const auto& text : bad) {
    EXPECT_FALSE(objectFromJsonString(text).has_value()) << text.value_or("<absent>");
    auto lines = fake.log.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("failed to deserialize JSON: <redacted> with error: ", 0), 0u)
        << lines[0];
    EXPECT_EQ(lines[0].find("SECRETTOKEN"), std::string::npos) << lines[0];
  }
}

TEST_F(JsonText, RefusesTextsAndTreesNestedTooDeeply) {
  auto nestedText = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // Starts from one empty list, which is depth 1, and wraps it depth - 1 times. Moving the tree at
  // each step avoids copying all the inner levels again.
  auto nestedTree = [](int depth) {
    json tree = json::array();
    for (int i = 1; i < depth; ++i) {
      json outer = json::array();
      outer.push_back(std::move(tree));
      tree = std::move(outer);
    }
    return tree;
  };
  const std::string deepest = nestedText(kJsonMaxNesting);
  EXPECT_TRUE(objectFromJsonString(deepest).has_value());
  // This text is only one list deep: the thousand brackets stand inside a string, and the escaped
  // quote doesn't end that string.
  EXPECT_TRUE(objectFromJsonString("[\"" + std::string(1000, '[') + "\\\"{\"]").has_value());
  EXPECT_EQ(JSONStringFromObject(nestedTree(kJsonMaxNesting)), deepest);
  EXPECT_TRUE(fake.log.take().empty());

  // One past the limit pins the boundary, and 100000 must be refused in the same way. The writer
  // refuses silently, the reader with a log line.
  for (int depth : {kJsonMaxNesting + 1, 100000}) {
    EXPECT_EQ(JSONStringFromObject(nestedTree(depth)), "") << depth;
    EXPECT_TRUE(fake.log.take().empty());
    EXPECT_FALSE(objectFromJsonString(nestedText(depth)).has_value()) << depth;
    auto lines = fake.log.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "failed to deserialize JSON: <redacted> with error: lists and maps nested too "
              "deeply in JSON text");
  }
}

// The position counts from one: in "[1] x" the stray x is byte 5. Text that stops too early is
// reported as the end of the text.
TEST_F(JsonText, NamesWhereTheTextWentWrong) {
  objectFromJsonString("[1] x");
  objectFromJsonString("[1,");
  auto lines = fake.log.take();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("at byte 5"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("end of JSON text"), std::string::npos) << lines[1];
}

}  // namespace
}  // namespace parlevo
