// Mappings kept between the requests of a long-lived process: handed out
// again only for the same unchanged file, let go when the file goes, and
// bounded in number.

#include "index/mapping_reuse.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "index/file_map.h"
#include "support/temp_dir.h"

namespace kerv {
namespace {

class MappingReuse : public ::testing::Test {
 protected:
  void SetUp() override { SetMappingReuse(true); }
  void TearDown() override { SetMappingReuse(false); }

  FileMap Map(const std::string& path) {
    FileMap map;
    EXPECT_TRUE(MapFile(path.c_str(), MapAccess::kWhole, &map)) << path;
    return map;
  }
  // Sets the file's times well into the past, as for an index written a
  // while ago.
  static void Age(const std::string& path) {
    struct timespec times[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }

  test::TempDir dir;
};

TEST_F(MappingReuse, TheSameFileIsMappedOnceAChangedOneAnew) {
  const std::string path = dir.Write("words.kdat", "first bytes");
  FileMap a = Map(path);
  UnmapFile(&a);
  EndRequestMappings();
  FileMap b = Map(path);
  EXPECT_EQ(KeptMappingCount(), 1);
  const uint8_t* kept = b.data;
  UnmapFile(&b);
  EndRequestMappings();
  FileMap c = Map(path);
  EXPECT_EQ(c.data, kept);  // handed out again
  UnmapFile(&c);
  EndRequestMappings();

  // Rewritten in place: other size, other times; the bytes are the new ones.
  test::WriteFile(path, "second, longer bytes");
  FileMap d = Map(path);
  ASSERT_EQ(d.size, 20u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(d.data), d.size), "second, longer bytes");
  UnmapFile(&d);
  EndRequestMappings();  // the first mapping's file changed: dropped
  EXPECT_EQ(KeptMappingCount(), 1);

  // Replaced by a new file under the same name, as a new generation would.
  const std::string next = dir.Write("words.next", "third bytes!");
  ASSERT_EQ(rename(next.c_str(), path.c_str()), 0);
  FileMap e = Map(path);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.data), e.size), "third bytes!");
  UnmapFile(&e);
  EndRequestMappings();
  unlink(path.c_str());
  EndRequestMappings();  // not used by this request and gone: dropped
  EXPECT_EQ(KeptMappingCount(), 0);
}

TEST_F(MappingReuse, APassedCheckHoldsOnlyForASettledUnchangedFile) {
  const std::string path = dir.Write("lookup.kdat", "checked bytes");
  FileMap fresh = Map(path);
  NoteMappingCheckPassed(fresh.data, kLookupBodyCheck);
  EXPECT_FALSE(MappingCheckPassed(fresh.data, kLookupBodyCheck));  // just written
  UnmapFile(&fresh);
  EndRequestMappings();

  Age(path);  // new times: a new mapping, checked afresh
  FileMap settled = Map(path);
  EXPECT_FALSE(MappingCheckPassed(settled.data, kLookupBodyCheck));
  NoteMappingCheckPassed(settled.data, kLookupBodyCheck);
  EXPECT_TRUE(MappingCheckPassed(settled.data, kLookupBodyCheck));
  UnmapFile(&settled);
  EndRequestMappings();

  test::WriteFile(path, "changed bytes");
  Age(path);
  FileMap changed = Map(path);
  EXPECT_FALSE(MappingCheckPassed(changed.data, kLookupBodyCheck));
  UnmapFile(&changed);
}

TEST_F(MappingReuse, AtMostTheLimitIsKeptTheRestIsOwnedByTheRequest) {
  std::vector<FileMap> maps;
  for (int i = 0; i < kMaxKeptMappings + 3; ++i) {
    maps.push_back(Map(dir.Write("f" + std::to_string(i), "bytes " + std::to_string(i))));
  }
  EXPECT_EQ(KeptMappingCount(), kMaxKeptMappings);
  for (FileMap& m : maps) {
    EXPECT_EQ(m.data[0], 'b');
    UnmapFile(&m);
  }
  EndRequestMappings();
  SetMappingReuse(false);
  EXPECT_EQ(KeptMappingCount(), 0);
}

TEST(MappingReuseOff, EveryMappingIsTheRequestsOwn) {
  test::TempDir dir;
  FileMap map;
  ASSERT_TRUE(MapFile(dir.Write("a", "bytes").c_str(), MapAccess::kWhole, &map));
  EXPECT_EQ(KeptMappingCount(), 0);
  EXPECT_FALSE(IsKeptMapping(map.data));
  UnmapFile(&map);
}

}  // namespace
}  // namespace kerv
