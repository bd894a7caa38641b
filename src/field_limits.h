#ifndef KERV_FIELD_LIMITS_H_
#define KERV_FIELD_LIMITS_H_

// Every fixed field width and buffer size of the search program in one place.
// A width counts the terminating NUL: a field of N bytes holds at most N - 1
// characters. Values that do not fit are cut at the field's end; nothing is
// ever written past a field.

#include <cstddef>

namespace kerv {

// Request values (RequestParams and the engine's copies).
inline constexpr std::size_t kProgramNameSize = 2048;
inline constexpr std::size_t kDirSize = 512;
inline constexpr std::size_t kRemoteAddrSize = 32;
inline constexpr std::size_t kMaxQueryLen = 2085;      // characters of a query
inline constexpr std::size_t kQuerySize = 2087;        // query field of RequestParams
inline constexpr std::size_t kMetaValueSize = 1025;    // one meta value buffer
inline constexpr std::size_t kMaxMetaValueLen = 1024;  // text of a meta value
inline constexpr std::size_t kMultiScratchCount = 1024;

// Form decoding: a text read by name is cut to this many characters.
inline constexpr std::size_t kMaxFormTextLen = 1024;

// Settings file.
inline constexpr std::size_t kSettingsLineSize = 2048;
inline constexpr int kNumLanguageTexts = 46;
inline constexpr std::size_t kMetaNameSize = 1028;
inline constexpr std::size_t kMetaDisplayNameSize = 1025;
inline constexpr std::size_t kMetaFormLabelSize = 1027;
inline constexpr std::size_t kMaxOptionLen = 64;
inline constexpr std::size_t kMaxAccentItemLen = 9;
inline constexpr std::size_t kMaxNormalItemLen = 4;
inline constexpr std::size_t kLinkTargetAttrSize = 2048 + 16;

// Output.
inline constexpr std::size_t kScratchSize = 10241;     // formatted piece + NUL
inline constexpr std::size_t kMaxPieceLen = 10240;
inline constexpr int kNumSections = 18;
inline constexpr std::size_t kSectionStartCapacity = 100;
inline constexpr std::size_t kMainBytesPerResult = 7261;
inline constexpr std::size_t kTemplateLineSize = 1024;
inline constexpr std::size_t kDisplayQuerySize = 5 * kMaxQueryLen + 1;
inline constexpr int kMaxPerPage = 1000;
inline constexpr int kMaxResultsShown = 1000;

static_assert(kQuerySize > kMaxQueryLen + 1, "query field holds 2085 chars + NUL");
static_assert(kScratchSize == kMaxPieceLen + 1, "scratch holds one piece + NUL");
static_assert(kDisplayQuerySize >= 5 * kMaxQueryLen + 1,
              "every query byte may escape to five");

// Spelling suggestions: the sound-alike key. The letters looked at cover the
// longest query term, so a term and an index word of the same letters always
// get the same key.
inline constexpr std::size_t kMaxSoundAlikeKeyLen = 4;
inline constexpr std::size_t kSoundAlikeKeySize = kMaxSoundAlikeKeyLen + 1;
inline constexpr std::size_t kMaxSoundAlikeLetters = kMaxQueryLen;

}  // namespace kerv

#endif  // KERV_FIELD_LIMITS_H_
