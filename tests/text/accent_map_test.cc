#include "text/accent_map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kerv {
namespace {

// Gives the engine the accent pairs; the texts must outlive the engine's use.
struct AccentPairs {
  std::vector<char*> accents;
  std::vector<char*> normals;
  std::vector<std::string> storage;

  AccentPairs(SearchEngine& engine, std::vector<std::pair<const char*, const char*>> pairs) {
    storage.reserve(2 * pairs.size());
    for (const auto& [a, n] : pairs) {
      storage.emplace_back(a);
      accents.push_back(storage.back().data());
      storage.emplace_back(n);
      normals.push_back(storage.back().data());
    }
    engine.settingsStore.accentChars = accents.data();
    engine.settingsStore.normalChars = normals.data();
    engine.settingsStore.numAccents = static_cast<int32_t>(pairs.size());
  }
};

std::string Map(SearchEngine& engine, const std::string& text, bool* complete) {
  std::vector<char> buffer(kQueryTextSize, '\0');
  std::memcpy(buffer.data(), text.data(), text.size());
  *complete = MapAccents(engine, buffer.data());
  return buffer.data();
}

TEST(MapAccents, AppliesEveryPairInOrder) {
  auto engine = std::make_unique<SearchEngine>();
  AccentPairs pairs(*engine, {{"\xC3\xA9", "e"}, {"\xC3\xBC", "ue"}, {"ae", "a"}, {"x", "x"}, {"", "z"}});
  bool complete = false;
  // é -> e, ü -> ue; "ae" -> "a" sees the text as rewritten; x -> x and the
  // empty accent text change nothing.
  EXPECT_EQ(Map(*engine, "caf\xC3\xA9 M\xC3\xBC" "ller xae", &complete), "cafe Mueller xa");
  EXPECT_TRUE(complete);
  // A replacement is searched again: "aee" -> "ae" -> "a".
  EXPECT_EQ(Map(*engine, "aee", &complete), "a");
}

TEST(MapAccents, GrowthStopsAtTheQueryLimit) {
  auto engine = std::make_unique<SearchEngine>();
  AccentPairs pairs(*engine, {{"\xC3\xA9", "e"}, {"e", "ee"}});
  bool complete = true;
  const std::string mapped = Map(*engine, "\xC3\xA9", &complete);
  EXPECT_FALSE(complete);
  EXPECT_EQ(mapped, std::string(kMaxQueryLen, 'e'));
}

TEST(MapAccents, StopsBeforeAReplacementThatWouldNotFit) {
  auto engine = std::make_unique<SearchEngine>();
  AccentPairs pairs(*engine, {{"q", "abc"}, {"z", "y"}});
  bool complete = true;
  // 2,082 bytes: the first q grows the text to 2,084, the second would make
  // it 2,086. The later pair is not applied any more.
  const std::string text = std::string(kMaxQueryLen - 6, 'x') + "zqq";
  const std::string mapped = Map(*engine, text, &complete);
  EXPECT_FALSE(complete);
  EXPECT_EQ(mapped, std::string(kMaxQueryLen - 6, 'x') + "zabcq");
  EXPECT_LE(mapped.size(), kMaxQueryLen);
}

}  // namespace
}  // namespace kerv
