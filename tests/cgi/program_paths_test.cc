/*
 * Checks how a program path and a query string become the program's name, its data directory and
 * that directory's relative form. Resolve decodes the query as a GET form, passes it with the path
 * to SetProgramPaths and hands back copies of the outcome. The tests run cases through it: the
 * search types with Windows and POSIX separators, values that would climb out of the site, and
 * texts longer than the fields that receive them.
 */
#include "cgi/program_paths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kerv {
namespace {

struct Paths {
  PathResult result;
  std::string programName, dataDir, relDataDir;
};

Paths Resolve(const char* program_path, const char* query) {
  FormData* form = DecodeForm({"GET", "", "", query, nullptr});
  auto params = std::make_unique<RequestValues>();
  PathResult result = SetProgramPaths(program_path, form, params.get());
  // The form is freed before the values are read, so what SetProgramPaths stores must not point
  // into it. The strings of the returned Paths are copies, which outlive params.
  FreeForm(form);
  return {result, params->programName, params->dataDir, params->relDataDir};
}

TEST(ProgramPathsTest, ModesAndDirectories) {
  struct Case {
    const char* path;
    const char* query;
    const char* programName;
    const char* dataDir;
    const char* relDataDir;
  };
  // Worked case: root=/books/en/ loses its outer slashes, cgi gives way to a sibling directory,
  // and C:\web\cgi becomes C:\web, then books\en, then data\B12\kdat. The relative form has '/' on
  // both platforms. An absent root stands for html5, while an empty one or a bare slash adds no
  // directory. The type is compared with case, so LIBRARY gets the standard mode.
  const Case cases[] = {
      // Windows paths.
      {"C:\\web\\cgi\\search.cgi", "", "search.cgi", "C:\\web\\cgi", "."},
      {"C:\\web\\cgi\\search.cgi", "search_type=library", "search.cgi", "C:\\web\\library",
       "./../library"},
      {"C:\\web\\cgi\\search.cgi", "search_type=html5&bookcode=B12", "search.cgi",
       "C:\\web\\html5\\data\\B12\\kdat", "./../html5/data/B12/kdat"},
      {"C:\\web\\cgi\\search.cgi", "search_type=html5&root=/books/en/&bookcode=B12",
       "search.cgi", "C:\\web\\books\\en\\data\\B12\\kdat", "./../books/en/data/B12/kdat"},
      {"C:\\web\\cgi\\search.cgi", "search_type=html5&root=/&bookcode=B12", "search.cgi",
       "C:\\web\\data\\B12\\kdat", "./../data/B12/kdat"},
      {"C:\\web\\cgi\\search.cgi", "search_type=html5&root=&bookcode=B12", "search.cgi",
       "C:\\web\\data\\B12\\kdat", "./../data/B12/kdat"},
      {"C:\\web\\cgi\\search.cgi", "search_type=LIBRARY", "search.cgi", "C:\\web\\cgi", "."},
      // POSIX paths: the same with '/'.
      {"/srv/web/cgi/search.cgi", "", "search.cgi", "/srv/web/cgi", "."},
      {"/srv/web/cgi/search.cgi", "search_type=library", "search.cgi", "/srv/web/library",
       "./../library"},
      {"/srv/web/cgi/search.cgi", "search_type=html5&bookcode=B12", "search.cgi",
       "/srv/web/html5/data/B12/kdat", "./../html5/data/B12/kdat"},
      {"/srv/web/cgi/search.cgi", "search_type=html5&root=//books/en//&bookcode=B12",
       "search.cgi", "/srv/web/books/en/data/B12/kdat", "./../books/en/data/B12/kdat"},
      {"/srv/web/cgi/search.cgi", "search_type=html5&root=/&bookcode=B12", "search.cgi",
       "/srv/web/data/B12/kdat", "./../data/B12/kdat"},
      {"/search.cgi", "", "search.cgi", "", "."},
      // No separator: the standard mode whatever the request says.
      {"search.cgi", "search_type=library", "search.cgi", ".", "."},
      {"", "", "", ".", "."},
  };
  for (const Case& c : cases) {
    Paths p = Resolve(c.path, c.query);
    EXPECT_EQ(p.result, PathResult::kOk) << c.path << " " << c.query;
    EXPECT_EQ(p.programName, c.programName) << c.path << " " << c.query;
    EXPECT_EQ(p.dataDir, c.dataDir) << c.path << " " << c.query;
    EXPECT_EQ(p.relDataDir, c.relDataDir) << c.path << " " << c.query;
  }
}

TEST(ProgramPathsTest, RootAndBookcodeMustStayBelowTheSite) {
  struct Case {
    const char* query;
    PathResult result;
  };
  // A path part equal to ".." is refused after either separator, while dots inside a name, as in
  // books..en, pass. The bookcode must be a single name, and %2F is decoded before the check, so
  // B1%2F.. is refused as well.
  const Case cases[] = {
      {"search_type=html5&root=..&bookcode=B12", PathResult::kRefusedPath},
      {"search_type=html5&root=books/../..&bookcode=B12", PathResult::kRefusedPath},
      {"search_type=html5&root=books\\..&bookcode=B12", PathResult::kRefusedPath},
      {"search_type=html5&bookcode=..", PathResult::kRefusedPath},
      {"search_type=html5&bookcode=B1/B2", PathResult::kRefusedPath},
      {"search_type=html5&bookcode=B1%2F..", PathResult::kRefusedPath},
      {"search_type=html5&bookcode=B1\\B2", PathResult::kRefusedPath},
      {"search_type=html5", PathResult::kMissingBookcode},
      {"search_type=html5&bookcode=", PathResult::kMissingBookcode},
      {"search_type=html5&root=books..en&bookcode=B..12", PathResult::kOk},
      {"search_type=library&root=..&bookcode=..", PathResult::kOk},  // not used there
  };
  for (const Case& c : cases) {
    Paths p = Resolve("/srv/web/cgi/search.cgi", c.query);
    EXPECT_EQ(p.result, c.result) << c.query;
    if (c.result != PathResult::kOk) {
      // After a refusal the directory is a plain ".", not a half-built path.
      EXPECT_EQ(p.dataDir, ".") << c.query;
    }
  }
}

TEST(ProgramPathsTest, LongValuesAreCutAtTheirFields) {
  std::string long_path = "/" + std::string(3000, 'd') + "/search.cgi";
  Paths p = Resolve(long_path.c_str(), "");
  EXPECT_EQ(p.programName, "search.cgi");
  EXPECT_EQ(p.dataDir.size(), kDirSize - 1);

  std::string long_name = "/cgi/" + std::string(3000, 'n');
  p = Resolve(long_name.c_str(), "");
  EXPECT_EQ(p.programName.size(), kProgramNameSize - 1);

  // Uncut, both directories would have 16 + 1,000 + 5 = 1,021 characters: the part up to data/,
  // the bookcode, and /kdat.
  std::string query = "search_type=html5&bookcode=" + std::string(1000, 'b');
  p = Resolve("/srv/cgi/search.cgi", query.c_str());
  EXPECT_EQ(p.dataDir.size(), kDirSize - 1);
  EXPECT_EQ(p.relDataDir.size(), kDirSize - 1);
}

}  // namespace
}  // namespace kerv
