// The index generation a request reads, and the template it merges.

#include "config/data_folder.h"

#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "field_limits.h"
#include "support/cgi_runner.h"

namespace kerv {
namespace {

using test::TempDir;

TEST(IndexGeneration, OnlyAPlainGenerationNameBesideTheLinkIsFollowed) {
  TempDir dir;
  dir.MakeDir(".kerv-index/gen-3");
  const std::string link = dir.File(".kerv-index/current");
  char out[kDirSize] = "unchanged";
  EXPECT_FALSE(ResolveIndexGeneration(dir.path().c_str(), out, sizeof out));  // no link
  for (const char* target : {"../elsewhere", "/etc", "..", "a/b", ""}) {
    unlink(link.c_str());
    if (*target != '\0') {
      ASSERT_EQ(symlink(target, link.c_str()), 0);
    }
    EXPECT_FALSE(ResolveIndexGeneration(dir.path().c_str(), out, sizeof out)) << target;
    EXPECT_STREQ(out, "unchanged") << target;
  }
  unlink(link.c_str());
  ASSERT_EQ(symlink("gen-3", link.c_str()), 0);
  ASSERT_TRUE(ResolveIndexGeneration(dir.path().c_str(), out, sizeof out));
  EXPECT_EQ(std::string(out), dir.path() + "/.kerv-index/gen-3");
  // A result that does not fit leaves the field as it was.
  char small[8] = "same";
  EXPECT_FALSE(ResolveIndexGeneration(dir.path().c_str(), small, sizeof small));
  EXPECT_STREQ(small, "same");
}

TEST(IndexGeneration, TheOwnersOwnTemplateWinsOverTheGenerations) {
  TempDir dir;
  const std::string generation = dir.MakeDir(".kerv-index/gen-1");
  char path[kDataPathSize];
  TemplatePath(generation.c_str(), "search_template.html", path, sizeof path);
  EXPECT_EQ(std::string(path), generation + "/search_template.html");
  // kerv-index's link in the data folder is not the owner's file.
  ASSERT_EQ(symlink(".kerv-index/current/search_template.html",
                    dir.File("search_template.html").c_str()),
            0);
  TemplatePath(generation.c_str(), "search_template.html", path, sizeof path);
  EXPECT_EQ(std::string(path), generation + "/search_template.html");
  unlink(dir.File("search_template.html").c_str());
  dir.Write("search_template.html", "mine");
  TemplatePath(generation.c_str(), "search_template.html", path, sizeof path);
  EXPECT_EQ(std::string(path), dir.path() + "/search_template.html");
  // A data folder without generations reads its own files.
  TemplatePath(dir.path().c_str(), "search_template.html", path, sizeof path);
  EXPECT_EQ(std::string(path), dir.path() + "/search_template.html");
}

}  // namespace
}  // namespace kerv
