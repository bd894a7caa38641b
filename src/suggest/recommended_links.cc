#include "suggest/recommended_links.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "index/page_data.h"
#include "navigation/lang_text.h"
#include "output/error_report.h"
#include "output/html_text.h"
#include "output/writers.h"
#include "render/highlight.h"
#include "render/publication_links.h"
#include "search/contains_text.h"
#include "search/wildcard_match.h"
#include "text/lower_case.h"

namespace kerv {
namespace {

constexpr char kCorruptIndexText[] =
    "Error: Corrupted or invalid index files. Please re-index your site and make sure to "
    "re-upload all Required Files listed at the end of indexing.";

// The keyword against a query text without regard to case. The query text
// is already lower-cased on UTF-8 sites, so only the keyword is.
bool KeywordEquals(const SearchEngine& engine, const char* keyword, const char* text) {
  return EqualsLowered(engine, keyword, kRecommendedKeywordSize - 1, text);
}

bool HasWildcard(const char* text) { return std::strpbrk(text, "*?") != nullptr; }

bool TermMatches(const SearchEngine& engine, const char* keyword, int32_t t) {
  const Settings& s = engine.settings;
  const QueryTerms& qt = engine.query.qt;
  const char* term = qt.terms[t];
  const bool caseSensitive = s.ToLowerSearchWords == 0;
  bool matched;
  if (qt.isWildcard != nullptr ? qt.isWildcard[t] == 1 : HasWildcard(term)) {
    matched = WildcardMatch(keyword, term, caseSensitive);
  } else if (s.SearchAsSubstring == 1) {
    std::size_t keywordLength = std::strlen(keyword);
    matched = std::strlen(term) <= keywordLength &&
              ContainsText(engine, keyword, term, keywordLength) >= 0;
  } else {
    matched = KeywordEquals(engine, keyword, term);
  }
  if (!matched && HasWildcard(keyword)) matched = WildcardMatch(term, keyword, caseSensitive);
  return matched;
}

bool ContainsPdf(const SearchEngine& engine, const std::string& link) {
  return ContainsText(engine, link.c_str(), ".pdf", link.size()) >= 0;
}

// The document viewer address of a publication page: the page number is
// read from the URL after its last '_' (up to ".pdf"), the publication code
// from the description after its last '='.
std::string ViewerLink(const SearchEngine& engine, const char* url, const char* description) {
  std::string search(engine.nav.encodedQuery);
  for (std::size_t at = search.find("%22"); at != std::string::npos; at = search.find("%22", at)) {
    search.erase(at, 3);
  }
  return ViewerAddress(engine, url, description, search);
}

// The address a recommendation links to. `url` may be cut at its fragment.
std::string RecommendationLink(const SearchEngine& engine, std::string* url) {
  const Settings& s = engine.settings;
  std::string link = *url;
  if (s.GotoHighlight == 1) {
    std::string fragment;
    std::size_t hash = url->find('#');
    if (hash != std::string::npos) {
      fragment = url->substr(hash);
      url->resize(hash);
    }
    link = *url;
    link += url->find('?') != std::string::npos ? "&amp;" : "?";
    link += s.SearchAsSubstring == 1 ? "kerv_highlightsub=" : "kerv_highlight=";
    link += engine.nav.encodedQuery;
    link += fragment;
  }
  if (s.PdfHighlight == 1 && ContainsPdf(engine, link)) {
    std::string query(engine.query.searchQuery);
    std::erase(query, '"');
    // The query comes from the request: escaped, it cannot end the attribute
    // or the XML element the link is written in.
    std::string escaped(5 * query.size() + 1, '\0');
    escaped.resize(HtmlEscapeText(query.c_str(), escaped.data(), escaped.size()));
    link = *url + "#search=&quot;" + escaped + "&quot;";
  }
  return link;
}

// The texts of one page data line.
struct PageTexts {
  char url[kPageFieldSize];
  char title[kPageFieldSize];
  char description[kPageFieldSize];
  char image[kPageImageSize];
};

void WriteXmlRecommendation(SearchEngine& engine, const PageTexts& page,
                            const std::string& link) {
  Print(engine, "<kerv-recommended>\n");
  if (engine.settings.UseKervImage == 1 && page.image[0] != '\0') {
    Print(engine, "<kerv-imageURL>%s</kerv-imageURL>", page.image);
  }
  Print(engine, "<title>%s</title>\n", page.title);
  Print(engine, "<link>%s</link>\n", link.c_str());
  Print(engine, "<description>%s</description>\n", page.description);
  Print(engine, "</kerv-recommended>\n");
}

void WriteHtmlRecommendation(SearchEngine& engine, const PageTexts& page,
                             const std::string& url, const std::string& link) {
  const Section out = Section::kRecommended;
  const char* target = engine.choices.linkTargetAttr;
  AppendSection(engine, out, "<div class=\"recommend_block\">\n");
  if (engine.settings.UseKervImage == 1 && page.image[0] != '\0') {
    AppendSection(engine, out, "<div class=\"recommend_image\">");
    AppendSection(engine, out,
                  engine.settings.AccessibleMarkup == 1
                      ? "<a href=\"%s\" %s aria-hidden=\"true\" tabindex=\"-1\">"
                      : "<a href=\"%s\" %s>",
                  link.c_str(), target);
    AppendSection(engine, out, "<img src=\"%s\" alt=\"\" class=\"recommend_image\">", page.image);
    AppendSection(engine, out, "</a></div>");
  }
  AppendSection(engine, out, "<div class=\"recommend_title\">");
  AppendSection(engine, out, "<a href=\"%s\" %s>", link.c_str(), target);
  WriteHighlighted(engine, page.title[0] != '\0' ? page.title : url.c_str(), out);
  AppendSection(engine, out, "</a></div>\n");
  AppendSection(engine, out, "<div class=\"recommend_description\">");
  WriteHighlighted(engine, page.description, out);
  AppendSection(engine, out, "</div>\n");
  AppendSection(engine, out, "<div class=\"recommend_infoline\">%s</div>\n", url.c_str());
  AppendSection(engine, out, "</div>");
}

}  // namespace

bool MatchRecommendation(const SearchEngine& engine, const char* keyword) {
  const QueryTerms& qt = engine.query.qt;
  for (int32_t t = 0; t < qt.termCount; ++t) {
    if (TermMatches(engine, keyword, t)) return true;
  }
  // A keyword of several words can only match the query as a whole.
  return KeywordEquals(engine, keyword, engine.query.searchQuery);
}

int ShowRecommendation(SearchEngine& engine, const char* keyword, int64_t page) {
  if (!MatchRecommendation(engine, keyword)) return 0;
  const bool xml = engine.request.xml != 0;
  SuggestState& st = engine.suggest;
  // The first recommendation opens the block and its heading before its page
  // is read: when the data line cannot be read, the page shows the heading
  // above the failure report.
  if (st.shownRecommendations == 0 && !xml) {
    AppendSection(engine, Section::kRecommended, "<div class=\"recommended\">\n");
    AppendSection(engine, Section::kRecommended, "<div class=\"recommended_heading\">%s</div>\n",
                  LangText(engine, STR_RECOMMENDED));
  }
  PageTexts* texts = static_cast<PageTexts*>(std::malloc(sizeof(PageTexts)));
  if (texts == nullptr ||
      !ReadPageData(engine, static_cast<int32_t>(page), texts->url, texts->title,
                    texts->description, texts->image)) {
    std::free(texts);
    ReportIndexError(engine, "%s", kCorruptIndexText);
    return -1;
  }
  std::string url(texts->url);
  if (engine.settings.SearchType == 1) url = ViewerLink(engine, texts->url, texts->description);
  std::string link = RecommendationLink(engine, &url);
  if (engine.request.format == AnswerFormat::kJson) {
    engine.output.answer.recommended.push_back(
        RecommendedNote{texts->title[0] != '\0' ? texts->title : url, url, link,
                        texts->description});
  }
  if (xml) {
    WriteXmlRecommendation(engine, *texts, link);
  } else {
    WriteHtmlRecommendation(engine, *texts, url, link);
  }
  std::free(texts);
  ++st.shownRecommendations;
  return 1;
}

bool ShowRecommendations(SearchEngine& engine) {
  if (engine.settings.Recommended != 1) return true;
  SuggestState& st = engine.suggest;
  bool ok = true;
  for (int32_t i = 0; i < st.recommendedCount && ok; ++i) {
    if (st.shownRecommendations >= engine.settings.RecommendedMax) break;
    const RecommendedEntry& e = st.recommended[i];
    if (std::strchr(e.keyword, ',') == nullptr) {
      ok = ShowRecommendation(engine, e.keyword, e.pageNumber) >= 0;
      continue;
    }
    // Alternatives for the same page: the first that matches is shown.
    char piece[kRecommendedKeywordSize];
    for (const char* p = e.keyword; *p != '\0';) {
      std::size_t n = std::strcspn(p, ",");
      if (n > 0) {
        std::memcpy(piece, p, n);
        piece[n] = '\0';
        int shown = ShowRecommendation(engine, piece, e.pageNumber);
        if (shown != 0) {
          ok = shown > 0;
          break;
        }
      }
      p += n;
      if (*p == ',') ++p;
    }
  }
  // The block opened by the first recommendation is closed, also when a
  // later one failed.
  if (engine.request.xml == 0 && st.shownRecommendations > 0) {
    AppendSection(engine, Section::kRecommended, "</div>\n");
  }
  return ok;
}

}  // namespace kerv
