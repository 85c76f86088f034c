/*
 * These tests pin the page address a dialog opens with and the conditions under which no dialog
 * opens at all. A call goes through the C entry point with a dialog name, a redirect and JSON
 * text, and a fake browser window records what it was told to load. Addresses are compared as
 * whole strings, so the order of entries and the escaping of each character count. The app id
 * comes from the init made in SetUp, and a table's cases run one after another on the same
 * fixture, so each case has to leave the log and its window finished for the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "facebook/facebook_manager.h"
#include "parlevo/parlevo.h"
#include "window_flow_fixture.h"

namespace parlevo {
namespace {

constexpr const char* kDialogBase = "https://127.0.0.1:9/dialog/";
constexpr const char* kRedirect = "https://127.0.0.2:9/done";
constexpr const char* kRefusal =
    "no access token included in parameters for show dialog. Aborting.";

class DialogAddress : public testing::WindowFlowTest {
 protected:
  DialogAddress() : WindowFlowTest({"FacebookMac", "dialogFailed", "canceled", {}}) {}

  // Init's own queued work, messages and log lines are thrown away here, because the tests compare
  // the log and the messages with exact contents.
  void SetUp() override {
    _facebookInit("APP1");
    fake.mainQueue.drain();
    fake.takeMessages();
    fake.log.take();
  }

  // The page address the dialog window loads; the window is closed again.
  std::string address(const char* dialog, const char* redirect, const std::string& params) {
    // Windows of earlier cases stay counted, so the check is for growth by one; without it a
    // refused dialog could be judged by the window of the case before.
    size_t before = fake.windows.windows.size();
    _facebookShowDialog(dialog, redirect, params.c_str());
    if (fake.windows.windows.size() != before + 1) {
      ADD_FAILURE() << "no window for " << params;
      return {};
    }
    auto window = fake.windows.last();
    // No load, or more than one, gives an empty string, which equals none of the expected
    // addresses, so the comparison in the test fails.
    std::string loaded = window->loads.size() == 1 ? window->loads[0] : "";
    closeAndExpectCancel(*window);
    return loaded;
  }
};

TEST_F(DialogAddress, RefusesWithoutAnAccessTokenKey) {
  struct Case {
    const char* params;
    bool unreadable;  // the reader logs its own line first
  };
  // Three groups: text that does not parse, JSON that is not an object, and objects without the
  // key. The key has to stand at the top level in exactly this spelling, so neither ACCESS_TOKEN
  // nor one nested under "a" is accepted.
  const Case cases[] = {
      {nullptr, true},
      {"", true},
      {"{\"access_token\":", true},
      {"[]", false},
      {"[\"access_token\"]", false},
      {"\"access_token\"", false},
      {"42", false},
      {"true", false},
      {"null", false},
      {"{}", false},
      {"{\"token\":\"T\"}", false},
      {"{\"ACCESS_TOKEN\":\"T\"}", false},
      {"{\"a\":{\"access_token\":\"T\"}}", false},
  };
  for (const auto& c : cases) {
    _facebookShowDialog("feed", kRedirect, c.params);
    auto lines = fake.log.take();
    // Has to be an ASSERT, as back() and front() below need a line to read.
    ASSERT_EQ(lines.size(), c.unreadable ? 2u : 1u) << (c.params ? c.params : "NULL");
    EXPECT_EQ(lines.back(), kRefusal);
    if (c.unreadable) {
      EXPECT_TRUE(lines.front().starts_with("failed to deserialize JSON: "));
    }
    EXPECT_TRUE(fake.windows.names.empty());
    // Queued work runs first, so that a message sent by way of the main queue would show up; a
    // refusal is only logged and the game hears nothing.
    fake.mainQueue.runPending();
    EXPECT_TRUE(fake.takeMessages().empty());
  }
}

TEST_F(DialogAddress, WritesTheFiveEntriesAndPassesTheRestThrough) {
  struct Case {
    const char* name;
    nlohmann::json params;
    std::string query;
  };
  // With access_token these make the five entries. They are appended in this order when the game's
  // parameters lack them.
  const std::string written =
      "display=iframe&app_id=APP1&sdk=2&redirect_uri=" + std::string(kRedirect);
  // nlohmann::json sorts object keys, so the game's entries come out alphabetically. An entry the
  // game already gave keeps its place and only its value changes: app_id X becomes APP1 between
  // access_token and display. In values ?, =, &, quotes, brackets and spaces are escaped while
  // colon, slash and comma stay, so the list [1,"a"] becomes %5B1,%22a%22%5D.
  const Case cases[] = {
      {"token_only", {{"access_token", "T"}}, "access_token=T&" + written},
      {"empty_token", {{"access_token", ""}}, "access_token=&" + written},
      {"game_entries_replaced_in_place",
       {{"access_token", "T"},
        {"app_id", "X"},
        {"display", "popup"},
        {"link", "https://l.test/?a=b&c"},
        {"redirect_uri", "https://elsewhere.test/"},
        {"sdk", "9"}},
       "access_token=T&app_id=APP1&display=iframe&link=https://l.test/%3Fa%3Db%26c&redirect_uri=" +
           std::string(kRedirect) + "&sdk=2"},
      {"non_text_values_as_compact_json",
       {{"access_token", "T"},
        {"b", true},
        {"f", 1.5},
        {"l", {1, "a"}},
        {"n", 42},
        {"o", {{"k", "v"}}},
        {"z", nullptr}},
       "access_token=T&b=true&f=1.5&l=%5B1,%22a%22%5D&n=42&o=%7B%22k%22:%22v%22%7D&z=null&" +
           written},
      {"non_ascii_passes",
       {{"access_token", "T"}, {"caption", "caf\xC3\xA9 \xE2\x98\x95"}},
       "access_token=T&caption=caf%C3%A9%20%E2%98%95&" + written},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(address("feed", kRedirect, c.params.dump()),
              kDialogBase + std::string("feed?") + c.query)
        << c.name;
  }
}

TEST_F(DialogAddress, DecodesTheTokenOnceBeforeEscapingItOnce) {
  struct Case {
    nlohmann::json token;
    std::string inAddress;
  };
  // Decoding first keeps a token that is already escaped from being escaped twice: EAA%7Cabc
  // becomes EAA|abc and then EAA%7Cabc again. Only one level is removed, so %2525 becomes %25 and
  // goes out as %2525. A plus is not read as a space, and a percent sign without two hex digits is
  // kept and escaped itself, as in %zz%4.
  const Case cases[] = {
      {"EAA|abc", "EAA%7Cabc"},
      {"EAA%7Cabc", "EAA%7Cabc"},
      {"EAA%7cabc", "EAA%7Cabc"},
      {"a+b%2Bc", "a%2Bb%2Bc"},
      {"a%20b", "a%20b"},
      {"100%25", "100%25"},
      {"%2525", "%2525"},
      {"%zz%4", "%25zz%254"},
      // Escapes that do not decode to UTF-8: the token goes out as the game gave it.
      {"%E9t%C3", "%25E9t%25C3"},
      {"caf%C3%A9", "caf%C3%A9"},
      {12345, "12345"},
  };
  for (const auto& c : cases) {
    nlohmann::json params = {{"access_token", c.token}};
    EXPECT_EQ(address("apprequests", "", params.dump()),
              std::string(kDialogBase) + "apprequests?access_token=" + c.inAddress +
                  "&display=iframe&app_id=APP1&sdk=2&redirect_uri=")
        << c.token.dump();
  }
}

TEST_F(DialogAddress, NameAndRedirectGoInAsGiven) {
  struct Case {
    const char* dialog;
    const char* redirect;
    std::string expected;
  };
  const std::string tail = "?access_token=T&display=iframe&app_id=APP1&sdk=2&redirect_uri=";
  // A null name or redirect counts as an empty one, and redirect_uri is written even when it is
  // empty. The redirect is still escaped like any other value, so its ? and = turn into %3F and
  // %3D.
  const Case cases[] = {
      {"feed", kRedirect, kDialogBase + std::string("feed") + tail + kRedirect},
      {"", kRedirect, kDialogBase + tail + kRedirect},
      {nullptr, nullptr, kDialogBase + tail},
      {"send", "", kDialogBase + std::string("send") + tail},
      {"pay", "fb://done?x=1", kDialogBase + std::string("pay") + tail + "fb://done%3Fx%3D1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(address(c.dialog, c.redirect, "{\"access_token\":\"T\"}"), c.expected);
  }
}

TEST_F(DialogAddress, TheAppIdOfTheLastInitIsUsedAndNoInitRefuses) {
  // An empty app id still counts as an init: the dialog opens with an empty app_id entry instead
  // of being refused.
  _facebookInit("");
  fake.log.take();
  EXPECT_EQ(
      address("feed", "", "{\"access_token\":\"T\"}"),
      std::string(kDialogBase) + "feed?access_token=T&display=iframe&app_id=&sdk=2&redirect_uri=");

  // A manager of its own, which the init calls above do not reach.
  std::shared_ptr<FacebookManager> uninitialised = FacebookManager::create();
  uninitialised->showDialog("feed", nlohmann::json{{"access_token", "T"}}, kRedirect);
  EXPECT_EQ(fake.log.take(), std::vector<std::string>{"showDialog called before init. Aborting."});
  // The one window is that of the address() call above, so the refused call made none.
  EXPECT_EQ(fake.windows.windows.size(), 1u);
}

}  // namespace
}  // namespace parlevo
