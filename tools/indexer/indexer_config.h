#ifndef KERV_INDEXER_INDEXER_CONFIG_H_
#define KERV_INDEXER_INDEXER_CONFIG_H_

// The indexer's configuration: a small file of "key = value" lines and the
// command line, which can override any key. Every key is described in the
// README ("Indexing a site").

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace kerv {

struct CategoryConfig {
  std::string name;
  std::vector<std::string> patterns;  // URL patterns, * and ? as wildcards
};

struct MetaFieldConfig {
  std::string name;
  int32_t type = 1;  // 0 numeric, 1 text, 2 drop-down, 3 multiple choice, 4 money
  std::string displayName;
  std::string formLabel;
  int32_t searchMethod = 0;
  std::vector<std::string> options;
};

// The lowest listing boost, in tenths: search.cgi rounds a boosted weight,
// and below half a word of weight 1 would earn nothing, so a listing would
// drop out of the results instead of ranking lower.
inline constexpr int32_t kMinListingBoost = 5;

struct IndexerConfig {
  // Where things are. Relative paths of a config file are taken from the
  // file's folder, those of the command line from the working directory.
  std::string siteDir;
  std::string outputDir;
  std::string baseUrl = "/";
  // The site's address (https://example.org/): put before a base_url that
  // is a path, so that page URLs, RSS item links among them, are full.
  std::string siteUrl;
  std::vector<std::string> extensions = {".html", ".htm", ".pdf"};
  std::vector<std::string> excludes;      // path patterns of files left out
  // Folders never entered, by name: the copies and assets that document
  // generators and tools leave beside the pages (plain-text sources of the
  // pages, highlighted source code, downloads, packages).
  std::vector<std::string> skipFolders = {"_sources", "_modules", "_static", "_images",
                                          "_downloads", "node_modules", "__pycache__"};
  // Elements whose text is left out: names, .class and #id selectors.
  std::vector<std::string> skipElements = {"nav", "form"};
  // A page that marks its main content (<main>, role="main", one
  // <article>) has only that as its text.
  int32_t mainContent = 1;
  std::string templateFile;               // empty: the built-in template
  std::string templateFrom;  // a page of the site to make the template from
  std::string languageFile;               // STR_ lines overriding the English texts
  std::string recommendedFile;

  // Words.
  int stemmingAlgo = -1;                  // -1 none, else 0..15
  std::vector<std::string> skipWords;
  std::string wordJoinChars;
  std::vector<std::pair<std::string, std::string>> accents;
  // Curly quotes typed in a query (phones type them): single ones read as
  // the apostrophe, double ones as spaces (the settings file cannot hold a
  // straight double quote as a replacement). Accent pairs added after the
  // configured ones.
  int32_t typographicQuotes = 1;
  // Accent folding (accent_folding.h): 1 on, 0 off, -1 as the language
  // suggests. The pairs follow the configured ones.
  int32_t accentFolding = -1;
  // Runs of Chinese, Japanese and Korean letters indexed as character pairs
  // (text/cjk_chars.h).
  int32_t cjkBigrams = 1;
  int32_t minWordLength = 1;
  // Larger page files are left out with a warning, unread: a stray disk
  // image or log named .html would otherwise cost its size in memory.
  int32_t maxPageSizeMb = 50;
  // The buffer of page list entries, in MB: fuller ones are sorted into
  // runs in scratch files of the output folder and merged at the end.
  int32_t indexMemoryMb = 256;
  // The boost, in tenths, of a page whose text is all links (an index, a
  // table of contents, a site map); pages that are partly links get a boost
  // between it and 10.
  int32_t listingBoost = 5;
  // PDF documents: the pages read of each, and the path patterns of the
  // ones that are publications, indexed page by page with a picture of
  // each page (thumbnailWidth pixels wide, 0 none) and, with
  // publicationCoordinates, where each line stands on its page.
  int32_t pdfMaxPages = 2000;
  std::vector<std::string> publications;
  int32_t thumbnailWidth = 150;
  int32_t publicationCoordinates = 1;
  // Words typed joined by punctuation (f-string, os.path.join, __init__)
  // are searched where they stand so joined (needs phrases).
  int32_t compoundWords = 1;
  // A run keeps a record of what it read (read_record.h), and the next run
  // parses only the files that changed; 0: every run reads every file and
  // keeps no record.
  int32_t incremental = 1;

  // Categories and custom meta fields, in number order.
  std::vector<CategoryConfig> categories;
  std::vector<MetaFieldConfig> metaFields;

  // What search.cgi shows. -1 = decided from the index.
  int32_t formFormat = 2;
  int32_t accessibleMarkup = 1;  // labelled controls, picture links out of the tab order
  int32_t displayTitle = 1;
  int32_t displayDescription = 1;
  int32_t displayContext = 1;
  int32_t contextSize = 24;
  int32_t contextKeywords = 3;
  int32_t highlighting = 1;
  int32_t gotoHighlight = 0;
  int32_t phrases = 1;
  int32_t spelling = 1;
  int32_t spellingThreshold = 2;
  int32_t displayDate = 1;
  int32_t displayUrl = 1;
  int32_t truncateUrl = 0;
  int32_t displayNumber = 0;
  int32_t displayScore = 0;
  int32_t displayTerms = 0;
  int32_t displayFilesize = 0;
  int32_t displayImages = -1;
  int32_t displayMetaFields = 1;
  int32_t categorySummary = 0;
  int32_t multiCategories = 0;
  int32_t matchAll = 1;
  int32_t substring = 0;
  int32_t timing = 1;
  int32_t logging = 0;
  std::string logFile;
  std::string linkBackUrl;
  std::string linkTarget;
  int32_t maxMatches = -1;
  int32_t maxContextSeeks = -1;
  int32_t maxSearchTime = 10;
  int32_t recommendedMax = 3;
  int32_t moneyDecimals = 1;
  std::string currency = "&#36;";
  std::string xmlTitle;
  std::string xmlDescription;
  std::string xmlUrl;
  // The Access-Control-Allow-Origin value of the JSON answers; none when empty.
  std::string allowOrigin;

  // settings.kdat keys given by their own names, applied last.
  std::vector<std::pair<std::string, std::string>> rawSettings;

  // The user the web server runs search.cgi as: it must be able to write
  // the search log (kerv-index gives it a log folder it creates when run
  // as root) and --check checks the data folder as this user.
  std::string webUser = "www-data";
  // --check DIR: the data folder to check instead of indexing.
  std::string checkDir;

  bool quiet = false;
  // --full: this run reads every file, whatever the record says.
  bool fullRun = false;
};

// The accent pairs a run uses: the configured ones, then the accent folding
// pairs when folding is on, then the curly quotes when typographicQuotes is
// on (a pair whose accented text came earlier is left out).
std::vector<std::pair<std::string, std::string>> EffectiveAccents(const IndexerConfig& config);

// Whether the run folds accents (accentFolding, or the language's default).
bool FoldsAccents(const IndexerConfig& config);

// The stemming language number of `name` ("english", "none", ...): 0..15, -1
// for "none", -2 when unknown.
int StemmingAlgoByName(const std::string& name);

// Calls `each` with the key and value of every setting of one number or one
// text (most keys; lists, categories, meta fields and the like are not
// among them), in a fixed order.
void ForEachTableSetting(const IndexerConfig& config,
                         const std::function<void(const char*, const std::string&)>& each);

// Applies one "key = value" setting. `baseDir` resolves relative paths.
// Returns false with `error` set for an unknown key or a bad value.
bool ApplyConfigValue(const std::string& key, const std::string& value,
                      const std::string& baseDir, IndexerConfig* config, std::string* error);

// Reads a config file. Errors name the file and line ("x.conf:12: ...").
bool ReadConfigFile(const std::string& path, IndexerConfig* config, std::string* error);

// What the command line asks for.
enum class CommandAction { kIndex, kCheck, kHelp, kVersion };

// Parses the arguments (after the program name): options first read the
// config file named by --config, then apply the other options over it.
bool ParseCommandLine(int argc, char** argv, IndexerConfig* config, CommandAction* action,
                      std::string* error);

// The --help text.
const char* UsageText();

}  // namespace kerv

#endif  // KERV_INDEXER_INDEXER_CONFIG_H_
