#include "settings_output.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "field_limits.h"

namespace kerv {
namespace {

// The search box gets a real label: the text stands right before the box.
constexpr const char kSearchForLabel[] = "<label for='kerv_searchbox'>Search for:</label>";

// Keys that describe the index files themselves: they must say what the
// files hold, so a configuration cannot set them.
constexpr const char* kComputedKeys[] = {
    "UseUTF8", "NumKeywords", "NumPages", "NumVariants", "PageInfoSize", "DictIDLen",
    "DictReservedLimit", "DictReservedPrefixes", "DictReservedSuffixes", "DictReservedNoSpaces",
    "OutputVariantBufferSize", "OutputBasewordBufferSize", "NumCats", "NumCatBytes",
    "NumMetaFields", "NumSpellings", "NumRecommended", "UseStemming", "StemmingAlgo",
    "MapAccents", "UseCats", "UseMetaFields", "MaxKeyWordLineLen", "PhraseAllOccurrences",
    "CjkBigrams"};

bool SetRawSetting(const std::string& key, const std::string& value, SettingsInput* s,
                   std::string* error) {
  for (const char* computed : kComputedKeys) {
    if (key == computed) {
      *error = key + " describes the index and is set by the indexer itself";
      return false;
    }
  }
#define KERV_INT_KEY(name, def)                                            \
  if (key == #name) {                                                      \
    char* end = nullptr;                                                   \
    errno = 0;                                                             \
    long v = std::strtol(value.c_str(), &end, 10);                         \
    if (value.empty() || *end != '\0' || errno != 0 || v < INT32_MIN ||    \
        v > INT32_MAX) {                                                   \
      *error = std::string(#name) + " must be a whole number";             \
      return false;                                                        \
    }                                                                      \
    s->name = static_cast<int32_t>(v);                                     \
    return true;                                                           \
  }
#define KERV_TEXT_KEY(name, width, def)                                    \
  if (key == #name) {                                                      \
    if (value.size() >= (width)) {                                         \
      *error = std::string(#name) + " is longer than " +                   \
               std::to_string((width) - 1) + " characters";                \
      return false;                                                        \
    }                                                                      \
    s->name = value;                                                       \
    return true;                                                           \
  }
#define KERV_WORD_KEY(name, width, def) KERV_TEXT_KEY(name, width, def)
#include "config/settings_keys.inc"
#undef KERV_INT_KEY
#undef KERV_TEXT_KEY
#undef KERV_WORD_KEY
  *error = "unknown settings key " + key;
  return false;
}

int32_t Clamp(int64_t v, int64_t lo, int64_t hi) {
  return static_cast<int32_t>(std::clamp(v, lo, hi));
}

}  // namespace

bool ReadLanguageFile(const std::string& path, SettingsInput* settings, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = path + ": cannot read the language file: " + std::strerror(errno);
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t a = line.find_first_not_of(" \t");
    if (a == std::string::npos || line[a] == '#') continue;
    const std::string where = path + ":" + std::to_string(number) + ": ";
    const std::size_t eq = line.find('=', a);
    const std::size_t q1 = line.find('"', eq == std::string::npos ? a : eq);
    const std::size_t q2 = q1 == std::string::npos ? q1 : line.find('"', q1 + 1);
    if (eq == std::string::npos || q2 == std::string::npos) {
      *error = where + "expected STR_NAME = \"text\"";
      return false;
    }
    std::string name = line.substr(a, eq - a);
    name.erase(name.find_last_not_of(" \t") + 1);
    int index = -1;
    for (int i = 0; i < kNumLanguageTexts; ++i) {
      if (name == kLanguageTextNames[i]) index = i;
    }
    if (index < 0) {
      *error = where + "'" + name + "' is not one of the 46 language texts";
      return false;
    }
    settings->texts[index] = line.substr(q1 + 1, q2 - q1 - 1);
  }
  return true;
}

bool MakeSettings(const IndexerConfig& config, const IndexFacts& facts, SettingsInput* s,
                  std::string* error) {
  *s = SettingsInput();
  s->texts[STR_FORM_SEARCHFOR] = kSearchForLabel;
  ApplyIndexSummary(facts.summary, s);

  // How the index was built.
  s->UseUTF8 = 1;
  s->Charset = "UTF-8";
  s->UseStemming = config.stemmingAlgo >= 0 ? 1 : 0;
  s->StemmingAlgo = config.stemmingAlgo >= 0 ? config.stemmingAlgo : 2;
  s->ToLowerSearchWords = 1;
  s->MinWordLen = config.minWordLength;
  s->WordJoinChars = config.wordJoinChars;
  s->DictIDLen = facts.layout.dictIdLen;
  s->DictReservedLimit = facts.layout.limit;
  s->DictReservedSuffixes = facts.layout.suffixes;
  s->DictReservedPrefixes = facts.layout.prefixes;
  s->DictReservedNoSpaces = facts.layout.noSpaces;
  s->Version = kIndexerVersion;
  s->MaxKeyWordLineLen = Clamp(static_cast<int64_t>(facts.longestListLine) + 2, 32, 4096);
  const auto accents = EffectiveAccents(config);
  if (!accents.empty()) {
    s->MapAccents = 1;
    // search.cgi reads each list from one line of the settings file.
    std::size_t accentLine = 0;
    std::size_t normalLine = 0;
    for (const auto& [accent, normal] : accents) {
      s->accentChars.push_back(accent);
      s->normalChars.push_back(normal);
      accentLine += accent.size() + 3;
      normalLine += normal.size() + 3;
    }
    if (accentLine + 16 >= kSettingsLineSize || normalLine + 16 >= kSettingsLineSize) {
      *error = "the accent pairs do not fit the settings file's line of " +
               std::to_string(kSettingsLineSize - 1) + " bytes: configure fewer";
      return false;
    }
  }
  s->AccentFolding = s->MapAccents == 1 && FoldsAccents(config) ? 1 : 0;
  s->CjkBigrams = config.cjkBigrams;

  // What search.cgi shows.
  s->FormFormat = config.formFormat;
  s->DisplayTitle = config.displayTitle;
  s->DisplayMetaDesc = config.displayDescription;
  s->DisplayContext = config.displayContext;
  s->ContextSize = config.contextSize;
  // Numbers stand in the page text as words and joiners: snippets keep
  // them whole.
  s->ContextWholeNumbers = 1;
  s->MaxContextKeywords = config.contextKeywords;
  s->Highlighting = config.highlighting;
  s->GotoHighlight = config.gotoHighlight;
  s->AllowExactPhrase = config.phrases;
  // The page text keeps the punctuation inside runs of text as joiner
  // tokens, which is what a compound term is checked against.
  s->CompoundTerms = config.phrases == 1 && config.compoundWords == 1 ? 1 : 0;
  // The links into PDF documents open the page of the first match.
  s->PdfPageLinks = facts.anyPdfDocument ? 1 : 0;
  // The dictionary then holds the joined words, by which they are ranked.
  s->CompoundWeights = s->CompoundTerms;
  s->UseDateTime = config.displayDate;
  s->DisplayDate = config.displayDate;
  s->DisplayURL = config.displayUrl;
  s->TruncateShowURL = config.truncateUrl;
  s->DisplayNumber = config.displayNumber;
  s->DisplayScore = config.displayScore;
  s->DisplayTerms = config.displayTerms;
  s->DisplayFilesize = config.displayFilesize;
  s->UseKervImage = config.displayImages >= 0 ? config.displayImages : (facts.anyImage ? 1 : 0);
  s->DefaultToAnd = config.matchAll;
  s->SearchAsSubstring = config.substring;
  s->Timing = config.timing;
  s->Logging = config.logging;
  s->AccessibleMarkup = config.accessibleMarkup;
  if (!config.logFile.empty()) s->LogFileName = config.logFile;
  if (!config.linkBackUrl.empty()) s->LinkBackURL = config.linkBackUrl;
  if (!config.linkTarget.empty()) {
    s->UseLinkTarget = 1;
    s->LinkTarget = config.linkTarget;
  }
  s->MaxSearchTime = config.maxSearchTime;
  s->XMLTitle = config.xmlTitle.empty() ? "Search results" : config.xmlTitle;
  s->XMLDesc = config.xmlDescription;
  s->XMLURL = config.xmlUrl.empty() ? config.baseUrl : config.xmlUrl;
  s->AccessControlAllowOrigin = config.allowOrigin;

  // Limits that suit the size of the site: a wildcard may match every word
  // of a small site, a large one is cut short rather than slowed down. The
  // phrase checks may visit every page of any site: a check reads the
  // mapped page text only where the phrase's first word stands (100,000
  // pages cost a few milliseconds), and MaxSearchTime still bounds them.
  const int64_t words = facts.summary.numKeywords;
  const int64_t pages = facts.summary.numPages;
  s->MaxMatches = config.maxMatches > 0 ? config.maxMatches : Clamp(words, 200, 5000);
  s->MaxContextSeeks =
      config.maxContextSeeks >= 0 ? config.maxContextSeeks : Clamp(pages, 500, 10000000);
  // The weights are scores that saturate, not occurrence counts: a phrase
  // may stand at a later occurrence of its first word than the weight.
  s->PhraseAllOccurrences = 1;

  s->Spelling = config.spelling;
  s->SpellingWhenLessThan = config.spellingThreshold;
  s->NumSpellings = facts.numSpellings;
  s->Recommended = facts.numRecommended > 0 ? 1 : 0;
  s->NumRecommended = facts.numRecommended;
  s->RecommendedMax = config.recommendedMax;

  for (const CategoryConfig& c : config.categories) s->catNames.push_back(c.name);
  s->UseCats = s->catNames.empty() ? 0 : 1;
  s->SearchMultiCats = config.multiCategories;
  s->DisplayCatSummary = config.categorySummary;
  for (const MetaFieldConfig& f : config.metaFields) {
    MetaFieldInput m;
    m.type = f.type;
    m.name = f.name;
    m.displayName = f.displayName;
    m.formLabel = f.formLabel;
    m.searchMethod = f.searchMethod;
    m.options = f.options;
    s->metaFields.push_back(std::move(m));
  }
  s->UseMetaFields = s->metaFields.empty() ? 0 : 1;
  s->DisplayMetaFields = config.displayMetaFields;
  s->MetaMoneyShowDec = config.moneyDecimals;
  s->MetaMoneyCurrency = config.currency;
  ApplyListCounts(s);

  if (!config.languageFile.empty() && !ReadLanguageFile(config.languageFile, s, error)) {
    return false;
  }
  for (const auto& [key, value] : config.rawSettings) {
    if (!SetRawSetting(key, value, s, error)) return false;
  }
  return true;
}

}  // namespace kerv
