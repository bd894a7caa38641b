// End-to-end: missing and damaged settings files, and refused collection
// paths. Each gets its message under a plain HTML header and no search.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/cgi_runner.h"

namespace kerv::test {
namespace {

// Stands last in the output of a refused file and has no line end, unlike the missing-text
// message, which can come before it. The tests compare the full output, so this difference
// matters.
const char kInvalid[] =
    "Unable to load settings.kdat file.<br />The file appears to be invalid and may "
    "have been corrupted.";
const char kMissingText[] =
    "Error: Missing text in the settings.kdat file. Check that your KLANG file is valid "
    "if you have modified it.<br />\n";

// Removes the text from the first occurrence of key through the next line end: "a=1\r\nb=2\r\n"
// without "a" becomes "b=2\r\n". The key must occur in the text, at the start of a line that ends
// in a newline.
std::string WithoutLine(const std::string& text, const std::string& key) {
  std::size_t at = text.find(key);
  return text.substr(0, at) + text.substr(text.find('\n', at) + 1);
}

TEST(SettingsErrorsTest, DamagedFiles) {
  const std::string good = SettingsText({"FormFormat = 1"});
  std::string binary;
  // 131 is odd, so the values run through all 256 bytes, zero and newline included, before they
  // repeat. The data is the same in every run.
  for (int i = 0; i < 5000; ++i) binary += static_cast<char>((i * 131) % 256);
  // An empty message marks settings that must load in spite of their odd content.
  struct Case {
    const char* what;
    std::string settings;
    std::string message;
  };
  // Files that lack texts get both messages. The DictIDLen and metafields cases keep the complete
  // good text and add one bad setting, so they get the second message alone.
  const Case cases[] = {
      {"empty", "", std::string(kMissingText) + kInvalid},
      {"truncated", good.substr(0, good.size() / 2), std::string(kMissingText) + kInvalid},
      {"binary", binary, std::string(kMissingText) + kInvalid},
      {"missing text", WithoutLine(good, "STR_SECONDS"), std::string(kMissingText) + kInvalid},
      {"dict id length", "DictIDLen = 5\r\n" + good, kInvalid},
      {"metafields cut short",
       good + "NumMetaFields = 1\r\nmetafields\r\n2\r\ncolour\r\nColour\r\nColour\r\n0\r\n2\r\nred",
       kInvalid},
      {"long lines", std::string(5000, 'x') + "\r\n" + good + std::string(3000, 'y'), ""},
      // The block reads the next seven lines as names: at the end of the file
      // it stops early, and the missing names are empty.
      {"NumCats beyond the names", good + "NumCats = 7\r\nUseCats = 1\r\ncatnames\r\nA\r\n", ""},
  };
  for (const Case& c : cases) {
    // A new directory for each case, so no settings file is left over from the one before.
    TempDir dir;
    dir.Write("settings.kdat", c.settings);
    dir.Write("search_template.html", "<!--KERV_SHOW_SUMMARY-->");
    // The expected output is the same for both queries: the message comes under the plain HTML
    // header even when the request asks for XML.
    for (const char* query : {"kerv_query=", "kerv_query=&kerv_xml=1"}) {
      CgiResult r = RunGet(dir.path(), query);
      EXPECT_EQ(r.exitStatus, 0) << c.what;
      if (c.message.empty()) {  // loads: the page follows
        EXPECT_EQ(r.out.find("Unable"), std::string::npos) << c.what;
      } else {
        EXPECT_EQ(r.out, "Content-type: text/html\n\n" + c.message) << c.what << " " << query;
      }
    }
  }
}

TEST(SettingsErrorsTest, MissingFileNamesTheSystemErrorAndTheDirectory) {
  TempDir dir;
  // The html5 mode takes the directory from the request, so it is escaped.
  dir.MakeDir("cgi");
  // The bookcode decodes to a&<b, and the message must show it as a&#38;&#60;b. The request gives
  // no root, and the path in the message then lies under html5/data beside the cgi directory.
  CgiResult r = RunCgi({dir.path() + "/cgi/search.cgi",
                        {{"REQUEST_METHOD", "GET"},
                         {"QUERY_STRING", "search_type=html5&bookcode=a%26%3Cb&kerv_query=x"}},
                        ""});
  EXPECT_EQ(r.exitStatus, 0);
  // The system's text for ENOENT is fetched at run time because its wording depends on the
  // platform.
  EXPECT_EQ(r.out, "Content-type: text/html\n\nUnable to open settings.kdat or file is invalid."
                   "<br />" + std::string(std::strerror(ENOENT)) + " " + dir.path() +
                   "/html5/data/a&#38;&#60;b/kdat<br />Check file permissions and that file exists");
}

TEST(SettingsErrorsTest, CollectionPathsOutsideTheSiteAreRefused) {
  TempDir dir;
  dir.Write("html5/data/B12/kdat/settings.kdat", SettingsText({}));
  // This folder exists and holds real settings, so the requests that lead to it are refused for
  // their path and not because nothing is there.
  dir.Write("secret/settings.kdat", SettingsText({}));
  const std::string refused =
      "Content-type: text/html\n\nError: The collection path of the request is not valid "
      "(root and bookcode must name folders below the web site).";
  const std::string no_book =
      "Content-type: text/html\n\nError: The request names no collection (bookcode is missing).";
  struct Case {
    const char* query;
    std::string out;
  };
  // The paths climb out directly, after a valid first folder, and through an encoded slash; %5C is
  // an encoded backslash. An empty bookcode is treated like an absent one.
  const Case cases[] = {
      {"search_type=html5&root=..&bookcode=secret", refused},
      {"search_type=html5&root=html5/../..&bookcode=B12", refused},
      {"search_type=html5&bookcode=..", refused},
      {"search_type=html5&bookcode=..%2Fsecret", refused},
      {"search_type=html5&bookcode=a%5Cb", refused},
      {"search_type=html5", no_book},
      {"search_type=html5&bookcode=", no_book},
  };
  for (const Case& c : cases) {
    CgiResult r = RunCgi({dir.path() + "/cgi/search.cgi",
                          {{"REQUEST_METHOD", "GET"}, {"QUERY_STRING", c.query}}, ""});
    EXPECT_EQ(r.exitStatus, 0) << c.query;
    EXPECT_EQ(r.out, c.out) << c.query;
  }
  // A valid collection is read from its own directory.
  CgiResult r = RunCgi({dir.path() + "/cgi/search.cgi",
                        {{"REQUEST_METHOD", "GET"},
                         {"QUERY_STRING", "search_type=html5&bookcode=B12&kerv_query="}},
                        ""});
  // The directory has settings but no template. Reaching the template error therefore shows that
  // the path was accepted and the settings were loaded.
  EXPECT_EQ(r.out, "Content-type: text/html; charset=\n\nError: Could not open template file.");
}

}  // namespace
}  // namespace kerv::test
