/*
 * Turns a command line and the config files it names into the fields of an IndexerConfig.
 * ParseCommandLine reads the config files first and then the other options; both routes hand each
 * key and value to ApplyConfigValue, which looks the key up in the tables below, then among the
 * keys with rules of their own, and last among the settings.kdat keys. The first failure stops the
 * run of calls with false and a message, to which ReadConfigFile adds the path and line number.
 * FoldsAccents and EffectiveAccents work out the accent rules from several fields together, so
 * they give the final answer only once parsing is over.
 */
#include "indexer_config.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "accent_folding.h"
#include "content_rules.h"
#include "field_limits.h"

namespace kerv {
namespace {

// The position of a name here is the number StemmingAlgoByName returns for it (danish 0, english
// 2, turkish 15), so a name put in the middle would renumber those after it.
constexpr const char* kLanguages[] = {
    "danish", "dutch", "english", "finnish", "french", "german", "hungarian", "italian",
    "norwegian", "porter", "portuguese", "romanian", "russian", "spanish", "swedish", "turkish"};

// Besides blanks and tabs this drops '\r', so a config file with Windows line ends reads the same
// as one without. White space inside the text stays, and a text of nothing else comes back empty.
std::string Trim(const std::string& s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r' || s[a] == '\n')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r' || s[b - 1] == '\n')) --b;
  return s.substr(a, b - a);
}

// Empty parts are kept, because callers go by position: "a||b" gives "a", "", "b". There is always
// at least one part, even for an empty text, so parts[0] can be read without a check.
std::vector<std::string> SplitOn(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t at = s.find(sep, start);
    out.push_back(Trim(s.substr(start, at == std::string::npos ? std::string::npos : at - start)));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return out;
}

// Splits at runs of white space. Unlike SplitOn it never returns an empty item, which lets callers
// read the first character of an item without a test.
std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// Takes the whole text as one decimal number within lo..hi, both included. On false *out is left
// as it was, so the caller's field keeps its value.
bool ParseInt(const std::string& s, int32_t lo, int32_t hi, int32_t* out) {
  if (s.empty()) return false;
  // strtol reports an overflow only through errno and does not clear it on success, so a value
  // left by an earlier call would make a good number fail.
  errno = 0;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  // The test of *end refuses trailing text such as "30px". The range is compared while the value
  // is still a long, before the cast to 32 bits could cut it.
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

// The spellings are matched exactly, in lower case: "Yes" is refused. On false *out is not set.
bool ParseSwitch(const std::string& s, int32_t* out) {
  if (s == "1" || s == "yes" || s == "on" || s == "true") {
    *out = 1;
  } else if (s == "0" || s == "no" || s == "off" || s == "false") {
    *out = 0;
  } else {
    return false;
  }
  return true;
}

// An absolute path stays as given, and so does an empty one, so that a key set to nothing does not
// turn into the base folder. With an empty baseDir, as on the command line, a relative path stays
// relative to the current folder.
std::string ResolvePath(const std::string& baseDir, const std::string& path) {
  if (path.empty() || path[0] == '/' || baseDir.empty()) return path;
  return baseDir + "/" + path;
}

// A meta-field name is also a request parameter and part of CSS class names.
bool ValidFieldName(const std::string& name) {
  // The length must stay below kMetaNameSize: a name of exactly that many bytes is already
  // refused.
  if (name.empty() || name.size() >= kMetaNameSize) return false;
  for (char c : name) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
          c == '_' || c == '-')) {
      return false;
    }
  }
  return true;
}

// Reads name | type | display name | form label | search method | options, of which the first two
// are required. For example "price | money | Price | Highest price | <=" gives type 4 and search
// method 2. On false *f may be partly filled, so the caller parses into a local and adds it to the
// list only on success.
bool ParseMetaField(const std::string& value, MetaFieldConfig* f, std::string* error) {
  std::vector<std::string> parts = SplitOn(value, '|');
  if (parts.size() < 2) {
    *error = "a meta field needs at least: name | type";
    return false;
  }
  f->name = parts[0];
  if (!ValidFieldName(f->name)) {
    *error = "meta field name '" + f->name + "' must be letters, digits, '_' or '-'";
    return false;
  }
  // Each type may be given by name or by its number, and the number is what is stored.
  const std::string& type = parts[1];
  if (type == "numeric" || type == "number" || type == "0") {
    f->type = 0;
  } else if (type == "text" || type == "1") {
    f->type = 1;
  } else if (type == "dropdown" || type == "drop-down" || type == "2") {
    f->type = 2;
  } else if (type == "multi" || type == "multiple" || type == "3") {
    f->type = 3;
  } else if (type == "money" || type == "4") {
    f->type = 4;
  } else {
    *error = "unknown meta field type '" + type + "' (numeric, text, dropdown, multi, money)";
    return false;
  }
  // The two labels fall back in a chain: without a display name the field's name is used, and
  // without a form label the display name just settled. "size | numeric | Size" thus has "Size"
  // for both.
  f->displayName = parts.size() > 2 && !parts[2].empty() ? parts[2] : f->name;
  f->formLabel = parts.size() > 3 && !parts[3].empty() ? parts[3] : f->displayName;
  // An absent or empty method means an exact match, so a field can leave it blank and still give
  // options after it: "colour | dropdown | | | | Red, Blue".
  const std::string method = parts.size() > 4 ? parts[4] : "";
  if (method.empty() || method == "=" || method == "exact") {
    f->searchMethod = 0;
  } else if (method == "<") {
    f->searchMethod = 1;
  } else if (method == "<=") {
    f->searchMethod = 2;
  } else if (method == ">") {
    f->searchMethod = 3;
  } else if (method == ">=") {
    f->searchMethod = 4;
  } else if (method == "contains") {
    // The last branch also takes the method as its number, 0 to 5. Anything ParseInt refuses ends
    // in the message.
    f->searchMethod = 5;
  } else if (!ParseInt(method, 0, 5, &f->searchMethod)) {
    *error = "unknown search method '" + method + "' (=, <, <=, >, >=, contains)";
    return false;
  }
  f->options.clear();
  // Only types 2 and 3 use a list of options; for the others a sixth part is ignored and the list
  // stays empty.
  if (f->type == 2 || f->type == 3) {
    if (parts.size() < 6 || parts[5].empty()) {
      *error = "drop-down and multiple-choice fields need their options: ... | A, B, C";
      return false;
    }
    for (const std::string& o : SplitOn(parts[5], ',')) {
      // Skips what a doubled or trailing comma leaves behind: "A, B," gives two options. The limit
      // on their number below counts only the ones kept.
      if (o.empty()) continue;
      if (o.size() > kMaxOptionLen) {
        *error = "option '" + o + "' is longer than 64 characters";
        return false;
      }
      f->options.push_back(o);
    }
    if (f->options.size() > 254) {
      *error = "a meta field has at most 254 options";
      return false;
    }
  }
  return true;
}

// A number key and the field it sets. The range also picks the syntax: ApplyConfigValue reads a
// key with range 0 to 1 as a switch that takes words such as "yes" and "off", and any other as a
// decimal number.
struct SwitchKey {
  const char* name;
  int32_t IndexerConfig::*field;
  int32_t lo, hi;
};

// A new numeric key needs only a row here: ApplyConfigValue parses it and its error text is made
// from the range, and ForEachTableSetting reports it.
const SwitchKey kIntKeys[] = {
    {"display_title", &IndexerConfig::displayTitle, 0, 1},
    {"display_description", &IndexerConfig::displayDescription, 0, 1},
    {"display_context", &IndexerConfig::displayContext, 0, 1},
    {"context_size", &IndexerConfig::contextSize, 1, 200},
    {"context_keywords", &IndexerConfig::contextKeywords, 1, 3},
    {"highlighting", &IndexerConfig::highlighting, 0, 1},
    {"goto_highlight", &IndexerConfig::gotoHighlight, 0, 1},
    {"phrases", &IndexerConfig::phrases, 0, 1},
    {"spelling", &IndexerConfig::spelling, 0, 1},
    {"spelling_threshold", &IndexerConfig::spellingThreshold, 0, 1000000},
    {"display_date", &IndexerConfig::displayDate, 0, 1},
    {"display_url", &IndexerConfig::displayUrl, 0, 1},
    {"truncate_url", &IndexerConfig::truncateUrl, 0, 1},
    {"display_number", &IndexerConfig::displayNumber, 0, 1},
    {"display_score", &IndexerConfig::displayScore, 0, 1},
    {"display_terms", &IndexerConfig::displayTerms, 0, 1},
    {"display_filesize", &IndexerConfig::displayFilesize, 0, 1},
    {"display_images", &IndexerConfig::displayImages, 0, 1},
    {"display_meta_fields", &IndexerConfig::displayMetaFields, 0, 1},
    {"category_summary", &IndexerConfig::categorySummary, 0, 1},
    {"multi_categories", &IndexerConfig::multiCategories, 0, 1},
    {"match_all", &IndexerConfig::matchAll, 0, 1},
    {"substring", &IndexerConfig::substring, 0, 1},
    {"timing", &IndexerConfig::timing, 0, 1},
    {"logging", &IndexerConfig::logging, 0, 1},
    {"accessible_markup", &IndexerConfig::accessibleMarkup, 0, 1},
    {"max_matches", &IndexerConfig::maxMatches, 1, 1000000000},
    {"max_context_seeks", &IndexerConfig::maxContextSeeks, 0, 1000000000},
    {"max_search_time", &IndexerConfig::maxSearchTime, 1, 3600},
    {"recommended_max", &IndexerConfig::recommendedMax, 0, 1000},
    {"money_decimals", &IndexerConfig::moneyDecimals, 0, 1},
    {"min_word_length", &IndexerConfig::minWordLength, 0, 100},
    {"max_page_size", &IndexerConfig::maxPageSizeMb, 1, 4096},
    {"index_memory", &IndexerConfig::indexMemoryMb, 1, 65536},
    {"typographic_quotes", &IndexerConfig::typographicQuotes, 0, 1},
    {"main_content", &IndexerConfig::mainContent, 0, 1},
    {"compound_words", &IndexerConfig::compoundWords, 0, 1},
    {"cjk_bigrams", &IndexerConfig::cjkBigrams, 0, 1},
    {"pdf_max_pages", &IndexerConfig::pdfMaxPages, 1, 100000},
    {"thumbnail_width", &IndexerConfig::thumbnailWidth, 0, 1000},
    {"publication_coordinates", &IndexerConfig::publicationCoordinates, 0, 1},
    {"incremental", &IndexerConfig::incremental, 0, 1},
};

// A key whose value is stored as text, with no check of its content. Both tables below use this
// type; which of them a key is in decides whether ResolvePath is applied.
struct TextKey {
  const char* name;
  std::string IndexerConfig::*field;
};

const TextKey kTextKeys[] = {
    {"base_url", &IndexerConfig::baseUrl},
    {"site_url", &IndexerConfig::siteUrl},
    {"log_file", &IndexerConfig::logFile},
    {"link_back_url", &IndexerConfig::linkBackUrl},
    {"link_target", &IndexerConfig::linkTarget},
    {"currency", &IndexerConfig::currency},
    {"xml_title", &IndexerConfig::xmlTitle},
    {"xml_description", &IndexerConfig::xmlDescription},
    {"xml_url", &IndexerConfig::xmlUrl},
    {"allow_origin", &IndexerConfig::allowOrigin},
    {"word_join_chars", &IndexerConfig::wordJoinChars},
    {"web_user", &IndexerConfig::webUser},
    {"template_from", &IndexerConfig::templateFrom},
};

// Relative values of these keys count from the folder of the config file that holds them. A key
// such as log_file in the table above is stored as written.
const TextKey kPathKeys[] = {
    {"site", &IndexerConfig::siteDir},
    {"output", &IndexerConfig::outputDir},
    {"template", &IndexerConfig::templateFile},
    {"language_file", &IndexerConfig::languageFile},
    {"recommended", &IndexerConfig::recommendedFile},
};

// The settings.kdat keys, for lines that set one by its own name.
bool IsSettingsKey(const std::string& key) {
  // The .inc file is a list of macro calls. With each macro defined to give just the key's name as
  // a string, including it fills this array, so the list of names is kept in one place.
  static const char* const kKeys[] = {
#define KERV_INT_KEY(name, def) #name,
#define KERV_TEXT_KEY(name, width, def) #name,
#define KERV_WORD_KEY(name, width, def) #name,
#include "config/settings_keys.inc"
#undef KERV_INT_KEY
#undef KERV_TEXT_KEY
#undef KERV_WORD_KEY
  };
  for (const char* k : kKeys) {
    if (key == k) return true;
  }
  return false;
}

// Adds to the words already configured, so several files and skip_words lines build up one list. A
// line may hold several words; '#' starts a comment only as the first character of a line that is
// not blank.
bool ReadSkipWordsFile(const std::string& path, IndexerConfig* config, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read the skip words file " + path + ": " + std::strerror(errno);
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    for (const std::string& w : Words(line)) config->skipWords.push_back(w);
  }
  return true;
}

}  // namespace

// An accentFolding below 0 stands for "auto" and leaves the choice to the stemming language. That
// is why the answer can change if the language is set later.
bool FoldsAccents(const IndexerConfig& config) {
  return config.accentFolding >= 0 ? config.accentFolding == 1
                                   : FoldsAccentsByDefault(config.stemmingAlgo);
}

// The configured rules come first and win: a built-in rule is added only when no configured one
// has the same accented text. With "accent = é ee" given, the built-in rule for é is left out.
std::vector<std::pair<std::string, std::string>> EffectiveAccents(const IndexerConfig& config) {
  std::vector<std::pair<std::string, std::string>> accents = config.accents;
  if (FoldsAccents(config)) {
    // The count is taken before the loop appends, so each built-in fold is compared with the
    // configured rules alone and not with the folds already added.
    const std::size_t configured = accents.size();
    for (const AccentFold& fold : kAccentFolds) {
      bool given = false;
      for (std::size_t i = 0; i < configured && !given; ++i) given = accents[i].first == fold.accent;
      if (!given) accents.emplace_back(fold.accent, fold.plain);
    }
  }
  if (config.typographicQuotes == 1) {
    // The first two become an apostrophe and the last two a space. A space could not come from an
    // accent line, since its value is split at white space. Here the whole list is searched, so a
    // rule from either earlier step prevents a second one.
    for (const auto& pair : {std::pair<std::string, std::string>{"\xe2\x80\x98", "'"},
                             {"\xe2\x80\x99", "'"},
                             {"\xe2\x80\x9c", " "},
                             {"\xe2\x80\x9d", " "}}) {
      bool given = false;
      for (const auto& a : accents) given = given || a.first == pair.first;
      if (!given) accents.push_back(pair);
    }
  }
  return accents;
}

// Returns the place in kLanguages, -1 for no stemming (also for an empty name), or -2 for an
// unknown name. The two negative results must stay apart: -1 is stored as a setting, while -2 is
// an error. The loop's 16 is the length of kLanguages and has to change with it.
int StemmingAlgoByName(const std::string& name) {
  if (name == "none" || name.empty()) return -1;
  for (int i = 0; i < 16; ++i) {
    if (name == kLanguages[i]) return i;
  }
  return -2;
}

// Calls `each` with the settings of the three tables in table order, numbers as decimal text. Keys
// that have a branch of their own in ApplyConfigValue, such as language, accent or category, are
// not passed. The text of a number lives only during the call, so `each` must copy what it wants
// to keep.
void ForEachTableSetting(const IndexerConfig& config,
                         const std::function<void(const char*, const std::string&)>& each) {
  for (const SwitchKey& k : kIntKeys) each(k.name, std::to_string(config.*(k.field)));
  for (const TextKey& k : kTextKeys) each(k.name, config.*(k.field));
  for (const TextKey& k : kPathKeys) each(k.name, config.*(k.field));
}

// Sets one key from its text. The single-value keys, extensions, skip_folders and skip_elements
// replace what was there; exclude, publications, the skip words, accent, category, meta_field and
// the settings.kdat keys add to it. `baseDir` matters only to keys that hold a path.
bool ApplyConfigValue(const std::string& rawKey, const std::string& rawValue,
                      const std::string& baseDir, IndexerConfig* config, std::string* error) {
  const std::string key = Trim(rawKey);
  const std::string value = Trim(rawValue);
  for (const SwitchKey& k : kIntKeys) {
    if (key != k.name) continue;
    int32_t v;
    // With range 0 to 1 "on" is accepted and stored as 1. For context_size, with range 1 to 200,
    // the text "300" fails and the message reads "context_size must be a number from 1 to 200".
    const bool ok = (k.lo == 0 && k.hi == 1) ? ParseSwitch(value, &v) : ParseInt(value, k.lo, k.hi, &v);
    if (!ok) {
      *error = key + " must be " +
               ((k.lo == 0 && k.hi == 1) ? std::string("0 or 1")
                                         : "a number from " + std::to_string(k.lo) + " to " +
                                               std::to_string(k.hi));
      return false;
    }
    config->*(k.field) = v;
    return true;
  }
  for (const TextKey& k : kTextKeys) {
    if (key == k.name) {
      config->*(k.field) = value;
      return true;
    }
  }
  for (const TextKey& k : kPathKeys) {
    if (key == k.name) {
      config->*(k.field) = ResolvePath(baseDir, value);
      return true;
    }
  }
  if (key == "language") {
    int algo = StemmingAlgoByName(value);
    if (algo == -2) {
      *error = "unknown language '" + value + "' (danish, dutch, english, finnish, french, german, "
               "hungarian, italian, norwegian, porter, portuguese, romanian, russian, spanish, "
               "swedish, turkish or none)";
      return false;
    }
    config->stemmingAlgo = algo;
  } else if (key == "accent_folding") {
    int32_t on;
    if (value == "auto") {
      config->accentFolding = -1;
    } else if (ParseSwitch(value, &on)) {
      config->accentFolding = on;
    } else {
      *error = "accent_folding must be auto, 1 or 0";
      return false;
    }
  } else if (key == "form") {
    if (value == "none") {
      config->formFormat = 0;
    } else if (value == "basic") {
      config->formFormat = 1;
    } else if (value == "advanced") {
      config->formFormat = 2;
    } else {
      *error = "form must be none, basic or advanced";
      return false;
    }
  } else if (key == "extensions") {
    // The line replaces the whole list. Each extension is stored with its dot, so "html .txt"
    // gives ".html" and ".txt".
    config->extensions.clear();
    for (std::string w : Words(value)) {
      if (w[0] != '.') w = "." + w;
      config->extensions.push_back(w);
    }
  } else if (key == "skip_folders") {
    config->skipFolders = Words(value);
  } else if (key == "listing_boost") {
    char* end = nullptr;
    errno = 0;
    const double factor = std::strtod(value.c_str(), &end);
    // Written as !(factor >= ...) so that "nan", which strtod accepts, is refused too: every
    // comparison with it is false, and a plain "less than" test would let it through.
    if (value.empty() || errno != 0 || *end != '\0' || !(factor >= kMinListingBoost / 10.0) ||
        factor > 1.0) {
      *error = "listing_boost must be a factor from 0.5 to 1 (1: listings rank as other pages)";
      return false;
    }
    // Stored in tenths, rounded to the nearest: 0.75 becomes 7.5 and is kept as 8.
    config->listingBoost = static_cast<int32_t>(std::lround(factor * 10.0));
  } else if (key == "exclude") {
    for (const std::string& w : Words(value)) config->excludes.push_back(w);
  } else if (key == "publications") {
    for (const std::string& w : Words(value)) config->publications.push_back(w);
  } else if (key == "skip_elements") {
    config->skipElements.clear();
    // `check` is thrown away afterwards. It only lets AddSkipSelector refuse a bad selector now,
    // with its own message, while the config keeps the texts.
    SkipSelectors check;
    for (const std::string& w : Words(value)) {
      if (!AddSkipSelector(w, &check, error)) return false;
      config->skipElements.push_back(w);
    }
  } else if (key == "skip_words") {
    for (const std::string& w : Words(value)) config->skipWords.push_back(w);
  } else if (key == "skip_words_file") {
    return ReadSkipWordsFile(ResolvePath(baseDir, value), config, error);
  } else if (key == "accent") {
    std::vector<std::string> w = Words(value);
    // The limits count bytes, not characters: an accented letter in UTF-8 takes two or more.
    if (w.size() != 2 || w[0].size() > kMaxAccentItemLen || w[1].size() > kMaxNormalItemLen) {
      *error = "accent takes two texts: the accented one (at most 9 bytes) and its "
               "replacement (at most 4 bytes), e.g. accent = \xc3\xa9 e";
      return false;
    }
    // This also refuses a pair of equal texts, such as "e e".
    if (w[1].find(w[0]) != std::string::npos) {
      *error = "an accent replacement must not contain the accented text itself";
      return false;
    }
    config->accents.emplace_back(w[0], w[1]);
  } else if (key == "category") {
    std::vector<std::string> parts = SplitOn(value, '|');
    if (parts.size() != 2 || parts[0].empty() || Words(parts[1]).empty()) {
      *error = "category takes a name and URL patterns: category = News | news/*";
      return false;
    }
    config->categories.push_back({parts[0], Words(parts[1])});
  } else if (key == "meta_field") {
    MetaFieldConfig f;
    if (!ParseMetaField(value, &f, error)) return false;
    // Names are compared exactly, so "Price" and "price" count as two fields. As a repeated name
    // is an error, a field declared in the config file cannot be declared again with --set.
    for (const MetaFieldConfig& other : config->metaFields) {
      if (other.name == f.name) {
        *error = "meta field '" + f.name + "' is declared twice";
        return false;
      }
    }
    config->metaFields.push_back(std::move(f));
  } else if (IsSettingsKey(key)) {
    // The value is already trimmed, so quotes are the way to keep blanks at its ends. One pair is
    // removed, and the length test keeps a lone quote mark as it is. A repeated key is stored
    // again after the first, in the order given.
    std::string v = value;
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    config->rawSettings.emplace_back(key, v);
  } else {
    *error = "unknown key '" + key + "'";
    return false;
  }
  return true;
}

// Applies the lines from top to bottom and stops at the first bad one, with the lines before it
// already in `config`. A later line for a single-value key overrides an earlier one.
bool ReadConfigFile(const std::string& path, IndexerConfig* config, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = path + ": cannot read the config file: " + std::strerror(errno);
    return false;
  }
  // The folder for relative paths: "kerv.conf" gives ".", "/kerv.conf" gives "/", and
  // "/srv/kerv/kerv.conf" gives "/srv/kerv".
  std::string baseDir = ".";
  const std::size_t slash = path.rfind('/');
  if (slash != std::string::npos) baseDir = slash == 0 ? "/" : path.substr(0, slash);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Blank lines and comments count too, so that the number in a message is the one an editor
    // shows.
    ++number;
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    // Only the first '=' separates, so a value may hold more of them: "base_url = /view?page="
    // keeps its last one. A '#' within a value is likewise part of it.
    const std::size_t eq = trimmed.find('=');
    if (eq == std::string::npos) {
      *error = path + ":" + std::to_string(number) + ": expected 'key = value'";
      return false;
    }
    std::string message;
    if (!ApplyConfigValue(trimmed.substr(0, eq), trimmed.substr(eq + 1), baseDir, config,
                          &message)) {
      *error = path + ":" + std::to_string(number) + ": " + message;
      return false;
    }
  }
  return true;
}

// The options named here are the ones ParseCommandLine has branches for; a new option needs a
// change in both places.
const char* UsageText() {
  return "Usage: kerv-index [options] [SITE_FOLDER]\n"
         "\n"
         "Indexes the web pages (.html, .htm, .txt) of SITE_FOLDER into a data\n"
         "directory for search.cgi.\n"
         "\n"
         "Options:\n"
         "  -c, --config FILE     read settings from FILE (key = value lines)\n"
         "  -o, --output DIR      write the index into the data folder DIR (the index\n"
         "                        files are replaced when the run succeeds; the\n"
         "                        folder's other files are kept)\n"
         "  -u, --base-url URL    prefix of every page URL (default /)\n"
         "  -l, --language NAME   stemming language (english, french, ...) or none\n"
         "  -s, --set KEY=VALUE   any config key, e.g. --set context_size=30\n"
         "  -q, --quiet           no progress line\n"
         "      --full            read every file again, even those that have not\n"
         "                        changed since the last run\n"
         "      --template-from PAGE  make the results page from PAGE, a page of the\n"
         "                        site (its path there): its header, navigation and\n"
         "                        footer kept, its <main> content replaced by the results\n"
         "      --check DIR       check the data folder DIR as the web server sees it\n"
         "                        (as the user web_user, default www-data) and say what\n"
         "                        to fix\n"
         "  -h, --help            this text\n"
         "      --version         the program's version\n"
         "\n"
         "Options given on the command line win over the config file.\n";
}

// Expects the arguments without the program's name, since the loops start at 0 and the first
// argument that is not an option becomes the site folder. Goes over them twice: config files
// first, then everything else. *action is kIndex unless an option asks for something else.
bool ParseCommandLine(int argc, char** argv, IndexerConfig* config, CommandAction* action,
                      std::string* error) {
  *action = CommandAction::kIndex;
  // The config file first, so that every other option overrides it.
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string file;
    // A -c that is the last argument does not match here and is passed over; the second loop then
    // reports that it needs a value. Several config files are read in the order given.
    if ((arg == "-c" || arg == "--config") && i + 1 < argc) {
      file = argv[++i];
    } else if (arg.rfind("--config=", 0) == 0) {
      file = arg.substr(9);
    } else {
      continue;
    }
    if (!ReadConfigFile(file, config, error)) return false;
  }
  // Gets an option's value from after the '=' or from the next argument, moving `i` on so that the
  // loop does not see that argument again. The first '=' counts: "--set=context_size=30" gives
  // "context_size=30". Only long options take this form.
  auto needValue = [&](int& i, const std::string& arg, std::string* value) {
    const std::size_t eq = arg.find('=');
    if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      *value = arg.substr(eq + 1);
      return true;
    }
    if (i + 1 >= argc) {
      *error = "option " + arg + " needs a value";
      return false;
    }
    *value = argv[++i];
    return true;
  };
  // The '=' is part of the comparison, so "--outputs" is not taken for "--output". An option with
  // no short form passes its long name twice.
  auto is = [](const std::string& arg, const char* shortName, const char* longName) {
    const std::string l = longName;
    return arg == shortName || arg == l || arg.rfind(l + "=", 0) == 0;
  };
  bool haveSite = false;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string value;
    if (is(arg, "-c", "--config")) {
      // The file has been read by the first loop. Its name is still taken here, or it would be
      // seen as the site folder.
      if (!needValue(i, arg, &value)) return false;
    } else if (arg == "-h" || arg == "--help") {
      *action = CommandAction::kHelp;
      return true;
    } else if (arg == "--version") {
      *action = CommandAction::kVersion;
      return true;
    } else if (is(arg, "--template-from", "--template-from")) {
      if (!needValue(i, arg, &value) ||
          !ApplyConfigValue("template_from", value, "", config, error))
        return false;
    } else if (is(arg, "--check", "--check")) {
      if (!needValue(i, arg, &value)) return false;
      // Parsing goes on after --check, so a later option such as --set web_user=NAME still takes
      // effect.
      config->checkDir = value;
      *action = CommandAction::kCheck;
    } else if (arg == "-q" || arg == "--quiet") {
      config->quiet = true;
    } else if (arg == "--full") {
      config->fullRun = true;
    } else if (is(arg, "-o", "--output")) {
      // The empty base folder leaves a relative path counting from the current folder, not from
      // the config file's.
      if (!needValue(i, arg, &value) || !ApplyConfigValue("output", value, "", config, error))
        return false;
    } else if (is(arg, "-u", "--base-url")) {
      if (!needValue(i, arg, &value) || !ApplyConfigValue("base_url", value, "", config, error))
        return false;
    } else if (is(arg, "-l", "--language")) {
      if (!needValue(i, arg, &value) || !ApplyConfigValue("language", value, "", config, error))
        return false;
    } else if (is(arg, "-s", "--set")) {
      if (!needValue(i, arg, &value)) return false;
      const std::size_t eq = value.find('=');
      if (eq == std::string::npos) {
        *error = "--set takes KEY=VALUE";
        return false;
      }
      // A list key that adds, such as exclude, extends the config file's list here and does not
      // replace it.
      if (!ApplyConfigValue(value.substr(0, eq), value.substr(eq + 1), "", config, error))
        return false;
    } else if (!arg.empty() && arg[0] == '-') {
      *error = "unknown option " + arg + " (see --help)";
      return false;
    } else if (haveSite) {
      *error = "only one site folder can be indexed at a time";
      return false;
    } else {
      // Replaces a "site" key of the config file or of an earlier --set. `haveSite` notes only
      // folders given as plain arguments, so having both is no error.
      config->siteDir = arg;
      haveSite = true;
    }
  }
  return true;
}

}  // namespace kerv
