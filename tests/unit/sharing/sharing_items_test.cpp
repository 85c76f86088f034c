#include "sharing/sharing_items.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "fake_platform.h"
#include "parlevo/parlevo.h"

namespace parlevo {
namespace {

using Kind = ShareItem::Kind;

class SharingItems : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("parlevo-items-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
    picture = (folder / "picture.png").string();
    std::ofstream(picture) << "png";
  }
  void TearDown() override {
    std::filesystem::remove_all(folder);
    EXPECT_EQ(fake.mainQueue.pendingCount(), 0u);
    EXPECT_TRUE(fake.log.take().empty());
  }

  testing::FakePlatform fake;
  std::filesystem::path folder;
  std::string picture;
};

TEST_F(SharingItems, EachTextBecomesOneItemInOrder) {
  const std::string missing = (folder / "gone.png").string();
  const nlohmann::json items = {picture,
                                folder.string(),
                                missing,
                                "https://example.org/a",
                                "HTTPS://example.org/a",
                                "http://x y",
                                "httpfoo",
                                "",
                                "ht",
                                "plain text",
                                "/"};
  EXPECT_EQ(sharingArrayFromItems(items),
            (std::vector<ShareItem>{{Kind::file, picture},
                                    {Kind::file, folder.string()},
                                    {Kind::text, missing},
                                    {Kind::webAddress, "https://example.org/a"},
                                    {Kind::text, "HTTPS://example.org/a"},
                                    {Kind::text, "http://x y"},
                                    {Kind::webAddress, "httpfoo"},
                                    {Kind::text, ""},
                                    {Kind::text, "ht"},
                                    {Kind::text, "plain text"},
                                    {Kind::file, "/"}}));
}

TEST_F(SharingItems, AFileDeletedAfterwardsStaysText) {
  const nlohmann::json items = {picture};
  EXPECT_EQ(sharingArrayFromItems(items), (std::vector<ShareItem>{{Kind::file, picture}}));
  std::filesystem::remove(picture);
  EXPECT_EQ(sharingArrayFromItems(items), (std::vector<ShareItem>{{Kind::text, picture}}));
}

TEST_F(SharingItems, NoListOrAnotherValueGivesNoItemsAndMembersKeepTheirPlace) {
  EXPECT_TRUE(sharingArrayFromItems(std::nullopt).empty());
  EXPECT_TRUE(sharingArrayFromItems(nlohmann::json("https://example.org")).empty());
  EXPECT_TRUE(sharingArrayFromItems(nlohmann::json::object()).empty());
  EXPECT_EQ(sharingArrayFromItems(nlohmann::json::parse(R"(["a", 1, null, "b"])")),
            (std::vector<ShareItem>{
                {Kind::text, "a"}, {Kind::text, "1"}, {Kind::text, "null"}, {Kind::text, "b"}}));
}

TEST_F(SharingItems, ExportedConversionAnswersANewListTheCallerOwns) {
  const nlohmann::json items = {"https://example.org", "hello"};
  std::unique_ptr<std::vector<ShareItem>> first(reinterpret_cast<std::vector<ShareItem>*>(
      _sharingSharingArrayFromItems(reinterpret_cast<const ParlevoItemList*>(&items))));
  std::unique_ptr<std::vector<ShareItem>> second(reinterpret_cast<std::vector<ShareItem>*>(
      _sharingSharingArrayFromItems(reinterpret_cast<const ParlevoItemList*>(&items))));
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(*first, (std::vector<ShareItem>{{Kind::webAddress, "https://example.org"},
                                            {Kind::text, "hello"}}));
  std::unique_ptr<std::vector<ShareItem>> none(
      reinterpret_cast<std::vector<ShareItem>*>(_sharingSharingArrayFromItems(nullptr)));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace parlevo
