// What counts as a page's text, searched through the built search.cgi on
// small sites indexed by the indexer: main content, the site owner's
// exclusions, where a word's snippet is cut, compound words and numbers.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "indexer_config.h"
#include "indexer_run.h"
#include "support/cgi_runner.h"

namespace kerv {
namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

std::string Page(const std::string& title, const std::string& body) {
  return "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

// One indexed site in a temporary folder.
class Site {
 public:
  Site(const Lines& files, const Lines& settings) {
    for (const auto& [name, bytes] : files) tmp_.Write("site/" + name, bytes);
    IndexerConfig config;
    config.siteDir = tmp_.File("site");
    config.outputDir = tmp_.File("data");
    config.quiet = true;
    std::string error;
    for (const auto& [key, value] : Lines{{"form", "none"}, {"timing", "0"}}) {
      EXPECT_TRUE(ApplyConfigValue(key, value, "", &config, &error)) << error;
    }
    for (const auto& [key, value] : settings) {
      EXPECT_TRUE(ApplyConfigValue(key, value, "", &config, &error)) << error;
    }
    std::FILE* devnull = std::fopen("/dev/null", "w");
    RunSummary summary;
    EXPECT_EQ(RunIndexer(config, devnull, devnull, &summary), 0);
    std::fclose(devnull);
  }

  std::string Search(const std::string& query) const {
    test::CgiResult r = test::RunGet(tmp_.File("data"), query);
    EXPECT_EQ(r.exitStatus, 0);
    return r.out;
  }

  // The result URLs of a search, in result order.
  std::vector<std::string> Urls(const std::string& query) const {
    const std::string page = Search(query);
    std::vector<std::string> urls;
    const std::string open = "<div class=\"result_title\"><a href=\"";
    for (std::size_t at = page.find(open); at != std::string::npos; at = page.find(open, at + 1)) {
      const std::size_t start = at + open.size();
      urls.push_back(page.substr(start, page.find('"', start) - start));
    }
    return urls;
  }

  // Rewrites one line of the index's settings.kdat.
  void SetSetting(const std::string& line, const std::string& replacement) const {
    const std::string path = tmp_.File("data/settings.kdat");
    std::string settings = test::ReadFile(path);
    const std::size_t at = settings.find(line + "\r\n");
    ASSERT_NE(at, std::string::npos) << line;
    settings.replace(at, line.size(), replacement);
    test::WriteFile(path, settings);
  }

  // The snippets of the first result, between the context division's tags.
  std::string Context(const std::string& query) const {
    const std::string page = Search(query);
    const std::string open = "<div class=\"context\">\n";
    const std::size_t at = page.find(open);
    if (at == std::string::npos) return "(no context)";
    const std::size_t start = at + open.size();
    return page.substr(start, page.find("</div>", start) - start);
  }

 private:
  test::TempDir tmp_;
};

struct SearchCase {
  const char* query;
  std::vector<std::string> urls;
};

const Lines kRegionPages = {
    {"main.html", Page("Main", "<div class=\"menu\">Menu kumquat</div><main><p>Apricots "
                               "ripen.</p></main><footer>Footer quince</footer>")},
    {"role.html", Page("Role", "<div role=\"navigation main\"><p>Greengage</p></div>"
                               "<div>Outside rowan</div>")},
    {"article.html", Page("Article", "<header>Banner medlar</header><article><h2>Damsons</h2>"
                                     "<p>Damsons are small.</p></article><aside>Aside "
                                     "medlar</aside>")},
    {"two.html", Page("Two", "<p>Loquat list</p><article>First</article><article>Second"
                             "</article>")},
    // Main content filled in by a script: the page keeps all its text.
    {"empty.html", Page("Empty", "<main><script>fill()</script></main><p>Sloe gin</p>")},
};

TEST(PageText, APageThatMarksItsMainContentHasOnlyThatAsItsText) {
  Site site(kRegionPages, {});
  const SearchCase cases[] = {
      {"kerv_query=apricots", {"/main.html"}},   {"kerv_query=kumquat", {}},
      {"kerv_query=quince", {}},                 {"kerv_query=greengage", {"/role.html"}},
      {"kerv_query=rowan", {}},                  {"kerv_query=damsons", {"/article.html"}},
      {"kerv_query=medlar", {}},                 {"kerv_query=loquat", {"/two.html"}},
      {"kerv_query=second", {"/two.html"}},      {"kerv_query=sloe", {"/empty.html"}},
  };
  for (const SearchCase& c : cases) EXPECT_EQ(site.Urls(c.query), c.urls) << c.query;
}

TEST(PageText, TheMainContentRuleCanBeTurnedOff) {
  Site site(kRegionPages, {{"main_content", "0"}});
  const SearchCase cases[] = {
      {"kerv_query=kumquat", {"/main.html"}},
      {"kerv_query=rowan", {"/role.html"}},
      {"kerv_query=medlar", {"/article.html"}},
  };
  for (const SearchCase& c : cases) EXPECT_EQ(site.Urls(c.query), c.urls) << c.query;
}

TEST(PageText, TheSiteOwnerExcludesPartsByMarkerAndSelector) {
  Site site({{"a.html",
              Page("Marks", "<nav><img src=\"logo.png\" alt=\"Logo\"> Menu</nav>"
                            "<p>Plums follow the menu.</p>"
                            "<div data-kerv-ignore=\"\"><p>Ignored damson</p></div>"
                            "<p>Before<!--kerv:ignore--> hidden quince <b>and medlar</b>"
                            "<!-- /kerv:ignore -->after</p>"
                            "<div class=\"wide Sidebar\">Sidebar rowan</div>"
                            "<div class=\"sidebars\">Kept sloe</div>"
                            "<p id=\"foot\">Footer loquat</p>"
                            "<p><img data-kerv-ignore src=\"b.png\" alt=\"Badge\"> Pears</p>")}},
            {{"skip_elements", "nav .Sidebar #foot"}});
  const SearchCase cases[] = {
      // An image inside a skipped element does not hide the rest of the page.
      {"kerv_query=plums", {"/a.html"}},  {"kerv_query=logo", {}},
      {"kerv_query=damson", {}},          {"kerv_query=quince", {}},
      {"kerv_query=medlar", {}},          {"kerv_query=beforeafter", {"/a.html"}},
      {"kerv_query=rowan", {}},           {"kerv_query=sloe", {"/a.html"}},
      {"kerv_query=loquat", {}},          {"kerv_query=badge", {}},
      {"kerv_query=pears", {"/a.html"}},
  };
  for (const SearchCase& c : cases) EXPECT_EQ(site.Urls(c.query), c.urls) << c.query;
}

TEST(PageText, SkipElementsTakesOnlySimpleSelectors) {
  IndexerConfig config;
  std::string error;
  EXPECT_TRUE(ApplyConfigValue("skip_elements", "NAV .side-bar #Foot", "", &config, &error));
  EXPECT_EQ(config.skipElements, (std::vector<std::string>{"NAV", ".side-bar", "#Foot"}));
  for (const char* bad : {".", "#", "div.menu", "a[href]", "nav>ul", "*"}) {
    EXPECT_FALSE(ApplyConfigValue("skip_elements", bad, "", &config, &error)) << bad;
    EXPECT_EQ(error, "skip_elements takes element names, .class and #id selectors, not '" +
                         std::string(bad) + "'");
  }
}

TEST(PageText, AWordTheBodyHoldsIsShownFromTheBody) {
  Site site({{"a.html", Page("Pruning apple trees",
                             "<p>Cut back in winter.</p><p>An old apple tree needs care.</p>")}},
            {});
  // The first snippet is the body's sentence, not the title again (at the
  // start of the page text file a window begins at its match).
  EXPECT_EQ(site.Context("kerv_query=apple"),
            " <b>...</b> <span class=\"highlight\">apple</span> tree needs care. <b>...</b>");
  // A phrase that stands in the title alone is still found.
  EXPECT_EQ(site.Urls("kerv_query=%22pruning+apple%22"), (std::vector<std::string>{"/a.html"}));
  EXPECT_EQ(site.Urls("kerv_query=%22apple+trees%22"), (std::vector<std::string>{"/a.html"}));
}

const Lines kCompoundPages = {
    {"fstring.html", Page("Formatting", "<p>An f-string formats values: f\"{x}\".</p>")},
    // Every word of the compounds, on a page that holds none of them as
    // written, many times over so that it would rank first.
    {"words.html", Page("Words", "<p>A string f value; f string; f - string; f, string. "
                                 "String f string f. The os path: join it; join path os. "
                                 "Snake case. Init, init and init. Example com http.</p>")},
    {"paths.html", Page("The os.path.join function",
                        "<p>Use os.path.join(a, b); see http://example.com/x.</p>")},
    {"names.html", Page("Names", "<p>In snake_case, Python calls __init__() first.</p>")},
};

TEST(PageText, ACompoundWordFindsThePagesWhereItStandsAsWritten) {
  Site site(kCompoundPages, {{"language", "english"}});
  const SearchCase cases[] = {
      {"kerv_query=f-string", {"/fstring.html"}},
      {"kerv_query=F-Strings", {"/fstring.html"}},  // stemmed word by word
      {"kerv_query=os.path.join", {"/paths.html"}},
      {"kerv_query=path.join", {"/paths.html"}},
      {"kerv_query=snake_case", {"/names.html"}},
      {"kerv_query=__init__", {"/names.html"}},
      {"kerv_query=http://example.com", {"/paths.html"}},
      {"kerv_query=f-string+values", {"/fstring.html"}},
      {"kerv_query=os-path", {}},  // another joiner than the page's
      {"kerv_query=f.string", {}},
      {"kerv_query=value+-f-string", {"/words.html"}},
      // Typed apart or quoted, words are found as before.
      {"kerv_query=f+string", {"/words.html", "/fstring.html"}},
      {"kerv_query=%22f-string%22", {"/words.html", "/fstring.html"}},
      {"kerv_query=init", {"/words.html", "/names.html"}},
  };
  for (const SearchCase& c : cases) EXPECT_EQ(site.Urls(c.query), c.urls) << c.query;
  // Shown as typed, marked whole in the title and the snippet.
  EXPECT_NE(site.Search("kerv_query=f-string").find("<title>Search: f-string</title>"),
            std::string::npos);
  const std::string page = site.Search("kerv_query=os.path.join");
  EXPECT_NE(page.find(">The <span class=\"highlight\">os.path.join</span> function</a>"),
            std::string::npos)
      << page;
  EXPECT_EQ(site.Context("kerv_query=f-string"),
            " <b>...</b> <span class=\"highlight\">f-string</span> formats values: "
            "f&#34;{x}&#34;. <b>...</b>");
}

TEST(PageText, WithoutCompoundWordsAJoinedWordIsSplitAsBefore) {
  Site site(kCompoundPages, {{"language", "english"}, {"compound_words", "0"}});
  EXPECT_EQ(site.Urls("kerv_query=f-string"),
            (std::vector<std::string>{"/words.html", "/fstring.html"}));
  EXPECT_EQ(site.Urls("kerv_query=__init__"),
            (std::vector<std::string>{"/words.html", "/names.html"}));
}

// A page that uses a compound again and again ranks above a page that
// mentions it once among many mentions of its separate words; an index
// without CompoundWeights ranks by the words alone, as before.
TEST(PageText, ACompoundRanksByItsOwnOccurrences) {
  std::string words;
  for (int i = 0; i < 12; ++i) words += "the max size; open connections. ";
  const Lines pages = {
      {"words.html", Page("Limits", "<p>" + words + "Also max_connections.</p>")},
      {"setting.html", Page("Settings", "<p>max_connections sets how many; raise "
                                        "max_connections with care, as max_connections "
                                        "costs memory.</p>")},
      {"other.html", Page("Other", "<p>Nothing about it.</p>")},
      {"more.html", Page("More", "<p>Still nothing.</p>")},
  };
  Site site(pages, {{"language", "english"}});
  EXPECT_EQ(site.Urls("kerv_query=max_connections"),
            (std::vector<std::string>{"/setting.html", "/words.html"}));
  // Excluded, and beside another word, it still works on its pages.
  EXPECT_EQ(site.Urls("kerv_query=size+-max_connections"), (std::vector<std::string>{}));
  EXPECT_EQ(site.Urls("kerv_query=memory+max_connections"),
            (std::vector<std::string>{"/setting.html"}));
  // The joined forms are no words: a pattern does not match them.
  for (const char* pattern : {"kerv_query=max*", "kerv_query=*connections", "kerv_query=*"}) {
    EXPECT_EQ(site.Search(pattern).find("[max"), std::string::npos) << pattern;
  }
  site.SetSetting("CompoundWeights = 1", "CompoundWeights = 0");
  EXPECT_EQ(site.Urls("kerv_query=max_connections"),
            (std::vector<std::string>{"/words.html", "/setting.html"}));
}

// The term a definition list defines weighs as a heading: a reference page
// that defines a name ranks above a page that mentions it; it never becomes
// a page's title.
TEST(PageText, ADefinedTermWeighsAsAHeading) {
  Site site({{"text.html", Page("One", "<p>The widgets setting, about the limit.</p>")},
             {"zterm.html", Page("Two", "<dl><dt>widgets</dt><dd>The setting, about the limit."
                                       "</dd></dl>")},
             {"untitled.html", "<html><body><dl><dt>gadgets</dt><dd>x</dd></dl>"
                               "<h1>Real heading</h1><p>text</p></body></html>"}},
            {});
  EXPECT_EQ(site.Urls("kerv_query=widgets"),
            (std::vector<std::string>{"/zterm.html", "/text.html"}));
  EXPECT_NE(site.Search("kerv_query=gadgets").find(">Real heading</a>"), std::string::npos);
}

TEST(PageText, NumbersStayWholeInSnippets) {
  Site site({{"a.html", Page("Notes", "<p>Install the new version 3.11.2 today; the timer fires at "
                                      "10:30 sharp, eps is 1.5e-3 and the host is 192.168.0.1 "
                                      "for now. A well-known e-mail address.</p>")}},
            {{"context_size", "6"}, {"compound_words", "0"}});
  struct Case {
    const char* query;
    const char* context;  // with numbers kept whole
  } cases[] = {
      // The window's end would fall inside the number ...
      {"kerv_query=new", " <b>...</b> <span class=\"highlight\">new</span> version 3.11.2 <b>...</b>"},
      // ... or its start.
      {"kerv_query=today",
       " <b>...</b> 3.11.2 <span class=\"highlight\">today</span>; the <b>...</b>"},
      {"kerv_query=sharp",
       " <b>...</b> 10:30 <span class=\"highlight\">sharp</span>, eps <b>...</b>"},
      {"kerv_query=eps",
       " <b>...</b> 10:30 sharp, <span class=\"highlight\">eps</span> is 1.5e-3 <b>...</b>"},
      {"kerv_query=host",
       " <b>...</b> 1.5e-3 and the <span class=\"highlight\">host</span> is 192.168.0.1 "
       "<b>...</b>"},
      // Split into its words (compound_words is off), the number shows
      // whole in the first window.
      {"kerv_query=3.11.2",
       " <b>...</b> version <span class=\"highlight\">3</span>.<span class=\"highlight\">11"
       "</span>.<span class=\"highlight\">2</span> <b>...</b> ; the <b>...</b>  fires at <b>...</b>"},
  };
  std::vector<std::string> whole;
  for (const Case& c : cases) {
    whole.push_back(site.Context(c.query));
    EXPECT_EQ(whole.back(), c.context) << c.query;
  }
  // Other windows, and the search itself, are as on an index without the
  // setting; there the numbers are cut as the window's length falls.
  const char* others[] = {"kerv_query=timer", "kerv_query=mail", "kerv_query=address",
                          "kerv_query=nothing", "kerv_query=well+known"};
  std::vector<std::string> before;
  for (const char* q : others) before.push_back(site.Search(q));
  site.SetSetting("ContextWholeNumbers = 1", "ContextWholeNumbers = 0");
  for (std::size_t i = 0; i < std::size(others); ++i) {
    EXPECT_EQ(site.Search(others[i]), before[i]) << others[i];
  }
  EXPECT_EQ(site.Context("kerv_query=new"),
            " <b>...</b> <span class=\"highlight\">new</span> version 3.11. <b>...</b>");
  EXPECT_EQ(site.Context("kerv_query=host"),
            " <b>...</b> 3 and the <span class=\"highlight\">host</span> is 192 <b>...</b>");
}

}  // namespace
}  // namespace kerv
