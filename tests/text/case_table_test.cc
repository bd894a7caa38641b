/*
 * Checks the lower-case mapping table: its size, its ends, sample entries, the entries whose UTF-8
 * length changes, and lookup by bytes. An entry packs a character's UTF-8 bytes into one integer
 * with the first byte highest, so the tests unpack it by its stored length before they compare
 * code points.
 */
#include "text/case_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>

#include "text/lower_case.h"

namespace kerv {
namespace {

// Decodes a well-formed UTF-8 sequence of the table.
uint32_t CodePoint(uint32_t packed, int length) {
  // `length` must be 1 to 4. The masks strip the UTF-8 marker bits: C3 89 in hex leaves 3 and 9,
  // and 3 << 6 | 9 is 0xC9.
  unsigned char b[4];
  for (int i = 0; i < length; ++i) b[i] = static_cast<unsigned char>(packed >> (8 * (length - 1 - i)));
  switch (length) {
    case 1: return b[0];
    case 2: return ((b[0] & 0x1Fu) << 6) | (b[1] & 0x3Fu);
    case 3: return ((b[0] & 0x0Fu) << 12) | ((b[1] & 0x3Fu) << 6) | (b[2] & 0x3Fu);
    default:
      return ((b[0] & 0x07u) << 18) | ((b[1] & 0x3Fu) << 12) | ((b[2] & 0x3Fu) << 6) |
             (b[3] & 0x3Fu);
  }
}

TEST(CaseTable, HoldsTheUnicode50LowercaseMappings) {
  ASSERT_EQ(kCaseMappingCount, 922u);
  const CaseMapping& first = kCaseMappings[0];
  EXPECT_EQ(CodePoint(first.from, first.fromLength), 0x41u);
  EXPECT_EQ(CodePoint(first.to, first.toLength), 0x61u);
  const CaseMapping& last = kCaseMappings[kCaseMappingCount - 1];
  EXPECT_EQ(CodePoint(last.from, last.fromLength), 0x10427u);
  EXPECT_EQ(CodePoint(last.to, last.toLength), 0x1044Fu);

  // A few mappings across the scripts.
  std::set<std::pair<uint32_t, uint32_t>> all;
  for (const CaseMapping& m : kCaseMappings) {
    all.insert({CodePoint(m.from, m.fromLength), CodePoint(m.to, m.toLength)});
  }
  for (const auto& p : std::set<std::pair<uint32_t, uint32_t>>{
           {0xC9, 0xE9}, {0x3A3, 0x3C3}, {0x416, 0x436}, {0x1F88, 0x1F80}, {0x10A0, 0x2D00},
           {0x10400, 0x10428}}) {
    EXPECT_TRUE(all.count(p)) << std::hex << p.first;
  }
  // Capitals added after 5.0 (capital sharp s, Greek heta, Cyrillic
  // U+A640) have no mapping.
  for (const CaseMapping& m : kCaseMappings) {
    const uint32_t cp = CodePoint(m.from, m.fromLength);
    EXPECT_TRUE(cp != 0x1E9E && cp != 0x0370 && cp != 0xA640) << std::hex << cp;
  }
}

TEST(CaseTable, EightMappingsChangeTheByteLength) {
  std::set<std::pair<uint32_t, uint32_t>> changing;
  for (const CaseMapping& m : kCaseMappings) {
    // Both directions occur: U+212A shrinks from three bytes to one, while U+023A grows from two
    // to three, so lowering in place needs spare room.
    if (m.fromLength != m.toLength) {
      changing.insert({CodePoint(m.from, m.fromLength), CodePoint(m.to, m.toLength)});
    }
  }
  const std::set<std::pair<uint32_t, uint32_t>> expected = {
      {0x0130, 0x0069}, {0x2126, 0x03C9}, {0x212A, 0x006B}, {0x212B, 0x00E5},
      {0x2C62, 0x026B}, {0x2C64, 0x027D}, {0x023A, 0x2C65}, {0x023E, 0x2C66},
  };
  EXPECT_EQ(changing, expected);
}

TEST(CaseTable, LoadsAndFindsEveryEntryByItsBytes) {
  auto engine = std::make_unique<SearchEngine>();
  ASSERT_TRUE(LoadCaseTable(*engine));
  EXPECT_TRUE(engine->query.caseTableReady);

  for (const CaseMapping& m : kCaseMappings) {
    unsigned char from[4];
    for (int i = 0; i < m.fromLength; ++i) {
      from[i] = static_cast<unsigned char>(m.from >> (8 * (m.fromLength - 1 - i)));
    }
    // Comparing addresses demands the very entry, not just an equal one, so two entries with the
    // same source bytes would fail here.
    EXPECT_EQ(FindCaseMapping(from, m.fromLength), &m);
  }
  const unsigned char lowerA[] = {'a'};
  const unsigned char eacute[] = {0xC3, 0xA9};
  // Letters that are already lower case have no entry, and lengths outside 1 to 4, here six and
  // zero, must give null too.
  const unsigned char six[] = {0xFC, 0x80, 0x80, 0x80, 0x80, 0x80};
  EXPECT_EQ(FindCaseMapping(lowerA, 1), nullptr);
  EXPECT_EQ(FindCaseMapping(eacute, 2), nullptr);
  EXPECT_EQ(FindCaseMapping(six, 6), nullptr);
  EXPECT_EQ(FindCaseMapping(six, 0), nullptr);
}

}  // namespace
}  // namespace kerv
