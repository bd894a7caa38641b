/*
 * Encodes a site description into the bytes of the index files and writes them to a directory.
 * BuildIndexFiles runs the encoders in a fixed order, because later ones use what earlier ones
 * leave behind: page records need the page data offsets, page lists need the page text starts, and
 * dictionary lines need the page list offsets. The encoders append to one IndexFiles and note
 * counts and offsets in one IndexSummary. The first value that does not fit ends the build with
 * false, and both outputs may then be partly filled. Nothing reaches the disk until the whole
 * build has succeeded.
 */
#include "index/index_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine.h"
#include "index/dictionary_format.h"
#include "index/page_data_format.h"
#include "index/page_text_format.h"

namespace kerv {
namespace {

// Returns false so that callers can report and leave in one statement; `error` may be null here.
bool Fail(std::string* error, const std::string& text) {
  if (error != nullptr) *error = text;
  return false;
}

bool HasAny(const std::string& text, const char* bytes) {
  return text.find_first_of(bytes, 0, std::strlen(bytes)) != std::string::npos;
}

// Puts a zero byte after each character, so a text of 5 characters becomes 10 bytes.
std::string PlaceholderBytes() {
  std::string out;
  for (const char* p = kPageTextPlaceholderText; *p != '\0'; ++p) {
    out.push_back(*p);
    out.push_back('\0');
  }
  return out;
}

// Notes where each page starts, for BuildWordMap to turn token indexes into byte offsets. With
// 4-byte tokens, a first page of two tokens takes 12 bytes with its break, so the second starts at
// 12. A page without tokens still gets its break. In the other two modes the starts stay 0.
bool BuildPageText(const IndexInput& in, IndexFiles* files, IndexSummary* summary,
                   std::string* error) {
  summary->pageTextStart.assign(in.pages.size(), 0);
  if (in.pageText == PageTextMode::kPlaceholder) {
    files->pageText = PlaceholderBytes();
    return true;
  }
  if (in.pageText == PageTextMode::kNone) return true;
  const uint32_t maxId = MaxTokenWordId(in.dictIdLen);
  const std::size_t width = static_cast<std::size_t>(in.dictIdLen);
  uint8_t token[kMaxDictIdLen];
  for (std::size_t k = 0; k < in.pages.size(); ++k) {
    summary->pageTextStart[k] = files->pageText.size();
    for (const TextTokenInput& t : in.pages[k].tokens) {
      if (t.wordId > maxId) {
        return Fail(error, "page " + std::to_string(k) + ": word id " +
                               std::to_string(t.wordId) + " does not fit DictIDLen " +
                               std::to_string(in.dictIdLen));
      }
      EncodeTextToken(t.wordId, t.variant, in.dictIdLen, token);
      files->pageText.append(reinterpret_cast<const char*>(token), width);
    }
    EncodeTextToken(kEndOfPageToken, 0, in.dictIdLen, token);
    files->pageText.append(reinterpret_cast<const char*>(token), width);
  }
  return true;
}

// Writes one line per page: url "a.html" and title "A" with nothing else give "a.html|A|||" and a
// line end. A separator or line end inside a field would shift what follows it, so such fields are
// refused. The tail may hold '|', since it comes after the last separator.
bool BuildPageData(const IndexInput& in, IndexFiles* files, std::vector<uint64_t>* offsets,
                   std::string* error) {
  for (std::size_t k = 0; k < in.pages.size(); ++k) {
    const IndexPageInput& p = in.pages[k];
    for (const std::string* field : {&p.url, &p.title, &p.description, &p.image}) {
      if (HasAny(*field, "|\n")) {
        return Fail(error, "page " + std::to_string(k) + ": a data field holds '|' or a line end");
      }
    }
    if (HasAny(p.dataTail, "\n")) return Fail(error, "page " + std::to_string(k) + ": tail holds a line end");
    // Page records store only where a line starts, so it is the start that must fit, not the end
    // of the line.
    if (files->pageData.size() > kMaxPageDataOffset) {
      return Fail(error, "page data file exceeds 40-bit offsets");
    }
    offsets->push_back(files->pageData.size());
    for (const std::string* field : {&p.url, &p.title, &p.description, &p.image}) {
      files->pageData.append(*field);
      files->pageData.push_back(kPageDataSeparator);
    }
    files->pageData.append(p.dataTail);
    files->pageData.push_back('\n');
  }
  return true;
}

// Builds the record apart and appends it only when complete, so a page that fails adds nothing to
// `out`. The order of the appends is the record's layout.
bool BuildPageRecord(const IndexInput& in, std::size_t k, uint64_t dataOffset,
                     std::string* out, std::string* error) {
  const IndexPageInput& p = in.pages[k];
  std::string rec;
  AppendLittleEndian(&rec, 0, 2);  // recordSize, filled below
  AppendLittleEndian(&rec, dataOffset, kPageDataOffsetWidth);
  AppendLittleEndian(&rec, p.fileSize, 4);
  // The cast keeps the bit pattern of a time before 1970, which is negative.
  AppendLittleEndian(&rec, static_cast<uint32_t>(p.modifiedTime), 4);
  AppendLittleEndian(&rec, p.boost, 1);
  AppendLittleEndian(&rec, p.newWindow, 1);
  if (in.useCats) {
    // A negative byte count is taken as 0, and then any category of the page is refused.
    std::string bits(static_cast<std::size_t>(in.numCatBytes > 0 ? in.numCatBytes : 0), '\0');
    for (int32_t c : p.categories) {
      if (c < 0 || static_cast<std::size_t>(c) / 8 >= bits.size()) {
        return Fail(error, "page " + std::to_string(k) + ": category " + std::to_string(c) +
                               " beyond the category bytes");
      }
      // Category 10 sets bit 2 of byte 1, as 10 / 8 = 1 and 10 % 8 = 2. A category listed twice
      // changes nothing.
      bits[static_cast<std::size_t>(c) / 8] =
          static_cast<char>(bits[static_cast<std::size_t>(c) / 8] | (1 << (c % 8)));
    }
    rec.append(bits);
  }
  if (in.useMetaFields) {
    for (std::size_t f = 0; f < in.metaFieldTypes.size(); ++f) {
      // Fields the page gives no value for are still encoded, from an empty value, so that later
      // fields keep their place. Values beyond the declared fields are ignored.
      MetaValueInput none;
      const MetaValueInput& v = f < p.metaValues.size() ? p.metaValues[f] : none;
      if (!EncodeStoredMetaValue(in.metaFieldTypes[f], v, &rec)) {
        return Fail(error, "page " + std::to_string(k) + ": meta value " + std::to_string(f) +
                               " longer than 255 bytes");
      }
    }
  }
  // The size must fit the two bytes reserved at the start; it counts those two bytes as well.
  if (rec.size() > kMaxPageRecordSize) {
    return Fail(error, "page " + std::to_string(k) + ": record longer than 65535 bytes");
  }
  StoreLittleEndian(reinterpret_cast<uint8_t*>(rec.data()), rec.size(), 2);
  out->append(rec);
  return true;
}

// Appends the page lists in word order and notes one offset per word, which BuildDictionary reads
// by the same index. A first list of two postings takes 4 + 2 x 10 = 24 bytes, so the next one
// starts at 24. A word that is not common but has no postings still gets a list, with count 0.
bool BuildWordMap(const IndexInput& in, IndexFiles* files, IndexSummary* summary,
                  std::string* error) {
  const uint64_t width = static_cast<uint64_t>(in.dictIdLen);
  uint8_t record[kWordMapEntrySize];
  for (std::size_t w = 0; w < in.words.size(); ++w) {
    const IndexWordInput& word = in.words[w];
    int64_t offset = kNoWordMapOffset;
    // The lists lie in a file written elsewhere, so their offsets can come only from the caller.
    if (!word.common && in.wordMapWritten && !word.wordMapOffset.has_value()) {
      return Fail(error, "word " + word.word + ": no offset of its written page list");
    }
    if (!word.common && !in.wordMapWritten) {
      offset = static_cast<int64_t>(files->wordMap.size());
      AppendLittleEndian(&files->wordMap, word.postings.size(), kWordMapCountWidth);
      for (const PostingInput& post : word.postings) {
        if (post.page > kMaxWordMapPage) {
          return Fail(error, "word " + word.word + ": page number beyond 24 bits");
        }
        // An explicit position wins over the token index. Otherwise, for a page starting at 12,
        // token 1 of width 4 gives 12 + 1 x 4 = 16. A page number beyond the given pages leaves
        // the position at 0.
        uint64_t position = 0;
        if (post.position.has_value()) {
          position = *post.position;
        } else if (post.page < summary->pageTextStart.size()) {
          position = summary->pageTextStart[post.page] + uint64_t{post.token} * width;
        }
        if (position > kMaxWordMapPosition) {
          return Fail(error, "word " + word.word + ": position beyond 40 bits");
        }
        EncodeWordMapEntry(WordMapEntry{post.weight, post.flags, post.page, position}, record);
        files->wordMap.append(reinterpret_cast<const char*>(record), sizeof record);
      }
    }
    // A given offset replaces the computed one, and also the "no list" value of a common word.
    if (word.wordMapOffset.has_value()) offset = *word.wordMapOffset;
    summary->wordMapOffsets.push_back(offset);
  }
  return true;
}

// Writes a line with word, offset and variant count, then a line per variant: "apple" at offset 24
// with variant "Apple" gives "apple 24 1" and "Apple". Spaces and line ends separate these parts,
// so no word or variant may hold one.
bool BuildDictionary(const IndexInput& in, IndexFiles* files, IndexSummary* summary,
                     std::string* error) {
  int64_t baseBytes = 0;
  int64_t variantBytes = 0;
  int64_t variants = 0;
  std::string& out = files->dictionary;
  // Two 20-character numbers, two spaces, the line end and the NUL take 44 bytes at most.
  char number[48];
  for (std::size_t w = 0; w < in.words.size(); ++w) {
    const IndexWordInput& word = in.words[w];
    if (word.word.empty() || HasAny(word.word, " \r\n")) {
      return Fail(error, "word " + std::to_string(w) + ": empty or holds a space or line end");
    }
    out.append(word.word);
    std::snprintf(number, sizeof number, " %lld %zu\n",
                  static_cast<long long>(summary->wordMapOffsets[w]), word.variants.size());
    out.append(number);
    baseBytes += static_cast<int64_t>(BaseWordStoreBytes(word.word.size()));
    for (const std::string& v : word.variants) {
      if (v.empty() || HasAny(v, " \r\n")) {
        return Fail(error, "word " + word.word + ": a variant is empty or holds a space");
      }
      out.append(v);
      out.push_back('\n');
      ++variants;
      // A longer variant is still written and counted, but adds nothing to the variant store size.
      if (v.size() <= kMaxVariantLen) variantBytes += static_cast<int64_t>(VariantStoreBytes(v.size()));
    }
  }
  // The sums are kept in 64 bits and checked here, before they are narrowed to the 32-bit summary
  // fields.
  if (baseBytes > INT32_MAX || variantBytes > INT32_MAX || variants > INT32_MAX) {
    return Fail(error, "dictionary too large for the settings counts");
  }
  summary->numVariants = static_cast<int32_t>(variants);
  summary->basewordBufferSize = static_cast<int32_t>(baseBytes);
  summary->variantBufferSize = static_cast<int32_t>(variantBytes);
  return true;
}

}  // namespace

bool BuildIndexFiles(const IndexInput& in, IndexFiles* files, IndexSummary* summary,
                     std::string* error) {
  *files = IndexFiles{};
  *summary = IndexSummary{};
  if (!IsValidDictIdLen(in.dictIdLen)) return Fail(error, "DictIDLen must be 2 to 4");
  // Page numbers start at 0, so one page more than the highest number fits.
  if (in.pages.size() > static_cast<std::size_t>(kMaxWordMapPage) + 1) {
    return Fail(error, "more pages than 24-bit page numbers hold");
  }
  // Leaves room for the search's NumKeywords + 1 entries in an int32_t.
  if (in.words.size() > static_cast<std::size_t>(INT32_MAX) - 1) return Fail(error, "too many words");
  if (!BuildPageText(in, files, summary, error)) return false;

  std::vector<uint64_t> dataOffsets;
  if (!BuildPageData(in, files, &dataOffsets, error)) return false;
  for (std::size_t k = 0; k < in.pages.size(); ++k) {
    if (!BuildPageRecord(in, k, dataOffsets[k], &files->pageInfo, error)) return false;
  }
  // Checked before the size is narrowed to int32_t for the summary.
  if (files->pageInfo.size() > INT32_MAX) return Fail(error, "page information beyond 2 GB");
  if (!BuildWordMap(in, files, summary, error)) return false;
  if (!BuildDictionary(in, files, summary, error)) return false;

  summary->numKeywords = static_cast<int32_t>(in.words.size());
  summary->numPages = static_cast<int32_t>(in.pages.size());
  summary->pageInfoSize = static_cast<int32_t>(files->pageInfo.size());
  return true;
}

bool WriteFileBytes(const std::string& dir, const char* name, const std::string& bytes,
                    std::string* error) {
  // An empty directory is the current one, never the root.
  std::string path = (dir.empty() ? std::string(".") : dir) + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return Fail(error, path + ": " + std::strerror(errno));
  // The first failure's reason is kept: a full disk or a file-size limit
  // (EFBIG) is what the user needs to know.
  int reason = 0;
  // Cleared so that an error left by an earlier call is not reported as this one's; EIO stands in
  // when none is set.
  errno = 0;
  // Flushing here brings out errors of bytes still buffered, while errno belongs to them.
  if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fflush(f) != 0) {
    reason = errno != 0 ? errno : EIO;
  }
  // fclose comes first in the condition, so the file is closed after a failed write too.
  if (std::fclose(f) != 0 && reason == 0) reason = errno != 0 ? errno : EIO;
  if (reason != 0) return Fail(error, path + ": cannot write: " + std::strerror(reason));
  return true;
}

// Stops at the first file that fails; those written before it stay replaced. Without page text, a
// page text file already in the directory is left as it is.
bool WriteIndexFileSet(const IndexFiles& files, bool withPageText, const std::string& dir,
                       std::string* error) {
  return WriteFileBytes(dir, kPageInfoFile, files.pageInfo, error) &&
         WriteFileBytes(dir, kPageDataFile, files.pageData, error) &&
         WriteFileBytes(dir, kDictionaryFile, files.dictionary, error) &&
         WriteFileBytes(dir, kWordMapFile, files.wordMap, error) &&
         (!withPageText || WriteFileBytes(dir, kPageTextFile, files.pageText, error));
}

bool WriteIndexFiles(const IndexInput& in, const std::string& dir, IndexSummary* summary,
                     std::string* error) {
  IndexFiles files;
  if (!BuildIndexFiles(in, &files, summary, error)) return false;
  // The placeholder mode writes a page text file too; only kNone leaves it out.
  return WriteIndexFileSet(files, in.pageText != PageTextMode::kNone, dir, error);
}

}  // namespace kerv
