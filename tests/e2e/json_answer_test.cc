// End-to-end: the JSON and suggestions answers of the built search.cgi on a
// fixture site. Every answer is read back with a real JSON parser (Python's
// json module, strict), and the JSON, HTML and RSS answers of one table of
// queries must agree on the total and the order of the results.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "support/cgi_runner.h"
#include "suggest/sound_alike.h"
#include "support/fixture_site.h"

namespace kerv {
namespace {

// Ends with the blank line that closes the headers, so an answer that starts with this text has no
// further header.
const char kJsonHeader[] = "Content-type: application/json; charset=utf-8\n\n";
constexpr int32_t kDate = 1236434709;  // Sat, 07 Mar 2009 14:05:09 UTC

// Runs python3 with `script` on `input` (standard input); returns what it
// printed, or "PYTHON FAILED: ..." with its error output.
std::string Python(const std::string& script, const std::string& input) {
  // Holds the script and its input, so it has to live until pclose has waited for the program to
  // end.
  kerv::test::TempDir dir;
  const std::string program = dir.Write("check.py", script);
  const std::string in = dir.Write("in", input);
  // Error output joins standard output, so a failed assertion or a traceback ends up in the
  // returned text and is shown by the test that compares it.
  const std::string command = "python3 '" + program + "' < '" + in + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "PYTHON FAILED: popen";
  std::string out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = pclose(pipe);
  // An exception, a failed assert and a missing python3 all end here with a non-zero status. The
  // prefix keeps such output from passing for a result.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "PYTHON FAILED: " + out;
  return out;
}

// The body after the CGI headers.
std::string Body(const std::string& response) {
  const std::size_t end = response.find("\n\n");
  // An answer without a blank line gives an empty body, which the JSON parser then rejects.
  return end == std::string::npos ? "" : response.substr(end + 2);
}

// Parses the body strictly (no NaN, no duplicate keys) and prints it again
// with every non-ASCII character escaped, sorted keys: a canonical text.
std::string Canonical(const std::string& body) {
  // Python's parser would take NaN and keep the last of two equal keys, so the two hooks turn both
  // into errors. The result is pure ASCII with sorted keys, whatever order the answer used.
  return Python(
      "import json, sys\n"
      "def pairs(p):\n"
      "    keys = [k for k, _ in p]\n"
      "    assert len(keys) == len(set(keys)), 'duplicate key'\n"
      "    return dict(p)\n"
      "def bad(x): raise ValueError('not JSON: ' + x)\n"
      "raw = sys.stdin.buffer.read()\n"
      "text = raw.decode('utf-8')\n"  // strict: invalid UTF-8 fails here
      "doc = json.loads(text, object_pairs_hook=pairs, parse_constant=bad)\n"
      "print(json.dumps(doc, sort_keys=True, ensure_ascii=True))\n",
      body);
}

// total, then one result link per line.
std::string JsonSummary(const std::string& body) {
  // The three summaries have the same form, the total on the first line and then the links in
  // order, so that plain string comparison is enough.
  return Python(
      "import json, sys\n"
      "doc = json.loads(sys.stdin.buffer.read().decode('utf-8'))\n"
      "print(doc['total'])\n"
      "for r in doc['results']: print(r['link'])\n",
      body);
}

// The page's count phrases added up ("2 results found containing all search
// terms. 1 result found containing some search terms."), then its links.
std::string HtmlSummary(const std::string& page) {
  std::string out;
  std::smatch m;
  static const std::regex summary("<div class=\"summary\">\n([^\n]*)<br />\n</div>");
  if (std::regex_search(page, m, summary)) {
    const std::string counts = m[1].str();
    static const std::regex count("(\\d+) results?");
    long total = 0;
    // The page splits the total by how many terms matched: "2 results" and "1 result" add up to 3,
    // the single total that JSON and RSS state.
    for (auto it = std::sregex_iterator(counts.begin(), counts.end(), count);
         it != std::sregex_iterator(); ++it) {
      total += std::stol((*it)[1].str());
    }
    out += std::to_string(total);
  } else {
    // A page without the summary gives "?", which no numeric total can equal, so changed markup
    // fails the comparison.
    out += "?";
  }
  out += "\n";
  static const std::regex link("<div class=\"result_title\"><a href=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), link); it != std::sregex_iterator();
       ++it) {
    // The page has links in HTML form; undoing &amp; makes pie.html?v=2&amp;w=1 equal to the plain
    // link in the JSON answer.
    out += std::regex_replace((*it)[1].str(), std::regex("&amp;"), "&") + "\n";
  }
  return out;
}

std::string RssSummary(const std::string& rss) {
  std::string out;
  std::smatch m;
  static const std::regex total("<opensearch:totalResults>(\\d+)<");
  out += std::regex_search(rss, m, total) ? m[1].str() : "?";
  out += "\n";
  // Starting the match at <item> leaves out the link of the channel itself. The image element is
  // optional, as a result may come without one.
  static const std::regex link("<item>\n(?:<kerv-imageURL>[^<]*</kerv-imageURL>)?<title>[^<]*</title>\n<link>([^<]*)</link>");
  for (auto it = std::sregex_iterator(rss.begin(), rss.end(), link); it != std::sregex_iterator();
       ++it) {
    out += std::regex_replace((*it)[1].str(), std::regex("&amp;"), "&") + "\n";
  }
  return out;
}

class JsonAnswerTest : public ::testing::Test {
 protected:
  // Sets up a site of four pages in memory. Nothing is written yet, so a test can still add pages
  // or change settings before its first Get.
  JsonAnswerTest() {
    SettingsInput& s = site.settings;
    s.LinkBackURL = "search.cgi";
    s.UseUTF8 = 1;
    s.DisplayTitle = 1;
    s.DisplayMetaDesc = 1;
    s.DisplayDate = 1;
    s.DisplayContext = 1;
    s.ContextSize = 12;
    s.MaxContextKeywords = 2;
    s.Highlighting = 1;
    s.AllowExactPhrase = 1;
    s.DefaultToAnd = 1;
    s.UseCats = 1;
    s.DisplayCatSummary = 1;
    s.catNames = {"Fruit", "Recipes"};
    s.UseMetaFields = 1;
    s.DisplayMetaFields = 1;
    s.metaFields = {{.type = kMetaDropdown, .name = "season", .displayName = "Season",
                     .formLabel = "Season", .options = {"Spring", "Autumn"}},
                    {.type = kMetaNumeric, .name = "rating", .displayName = "Rating",
                     .formLabel = "Rating", .searchMethod = 0}};
    s.Spelling = 1;
    s.SpellingWhenLessThan = 1;
    s.NumSpellings = 1;
    char key[kSoundAlikeKeySize];
    // The spelling table is looked up by sound, so the key is computed from the misspelt word with
    // the program's own function and leads to "apples".
    EXPECT_TRUE(SoundAlikeKey("aples", key));
    site.spelling = {{key, {"apples"}}};
    site.commonWords = {"the"};
    // The values go by position and must stay in the order of metaFields above: season first, as
    // an option index, then the rating.
    auto meta = [](uint8_t season, uint32_t rating) {
      return std::vector<MetaValueInput>{{.option = season}, {.number = rating}};
    };
    // Each page is one day newer than the one before, so an order by date has no ties.
    site.AddPage({.url = "apples.html", .title = "Red apples", .description = "All about red apples",
                  .date = kDate, .size = 3000, .categories = {0}, .meta = meta(1, 4),
                  .body = "The red apples are sweet. Red apples keep all winter."});
    site.AddPage({.url = "pie.html?v=2&w=1", .title = "Apple pie",
                  .description = "Bake a pie with green apples", .date = kDate + 86400,
                  .size = 500, .categories = {0, 1}, .meta = meta(0, 5),
                  .body = "green apples, flour and butter make a pie. apples apples"});
    site.AddPage({.url = "pears.html", .title = "Pears", .date = kDate + 2 * 86400,
                  .categories = {0}, .meta = meta(1, 3), .body = "pears are green or red"});
    // "applesauce" is a word of its own here; it gives app* and the suggestions a second match
    // beside "apples".
    site.AddPage({.url = "jam.html", .title = "Jam", .date = kDate + 3 * 86400,
                  .categories = {1}, .meta = meta(0, 2),
                  .body = "red jam from apples and pears, applesauce"});
  }

  kerv::test::CgiResult Get(const std::string& query) {
    // The site is written once, at the first request. A test that changes it later has to call
    // WriteTo itself, and a file that a test removes after that stays removed.
    if (!written_) {
      std::string error;
      EXPECT_TRUE(site.WriteTo(dir.path(), &error)) << error;
      written_ = true;
    }
    return kerv::test::RunGet(dir.path(), query);
  }

  FixtureSite site;
  kerv::test::TempDir dir;

 private:
  bool written_ = false;
};

TEST_F(JsonAnswerTest, JsonHtmlAndRssAgreeOnTotalsAndOrder) {
  // The queries cover both match modes, a phrase, a wildcard, an excluded word, sorting, paging, a
  // category, a meta field, a skipped word and no match. In the paging case the total is compared
  // together with the links of that one page.
  const char* const queries[] = {
      "kerv_query=apples",
      "kerv_query=red+apples",
      "kerv_query=red+apples&kerv_and=0",
      "kerv_query=%22red+apples%22",
      "kerv_query=app*",
      "kerv_query=apples+-green",
      "kerv_query=apples&kerv_sort=1",
      "kerv_query=apples&kerv_per_page=1&kerv_page=2",
      "kerv_query=apples&kerv_cat=1",
      "kerv_query=red&season=1",
      "kerv_query=the+apples",
      "kerv_query=nothinghere",
  };
  for (const char* q : queries) {
    SCOPED_TRACE(q);
    const std::string html = HtmlSummary(Get(q).out);
    const std::string rss = RssSummary(Get(std::string(q) + "&kerv_xml=1").out);
    kerv::test::CgiResult json = Get(std::string(q) + "&kerv_format=json");
    // rfind with position 0 can match at the start and nowhere else, which makes this a "starts
    // with" test.
    ASSERT_EQ(json.out.rfind(kJsonHeader, 0), 0u) << json.out;
    EXPECT_EQ(json.exitStatus, 0);
    const std::string fromJson = JsonSummary(Body(json.out));
    EXPECT_EQ(fromJson, rss);
    EXPECT_EQ(fromJson, html);
    EXPECT_NE(fromJson.find('\n'), std::string::npos);
  }
  // The table means something: some queries find several pages.
  EXPECT_EQ(JsonSummary(Body(Get("kerv_query=apples&kerv_format=json").out)),
            "3\npie.html?v=2&w=1\napples.html\njam.html\n");
}

TEST_F(JsonAnswerTest, DocumentHoldsEveryPartOfTheAnswer) {
  const std::string body = Body(Get("kerv_query=the+red+apples&kerv_and=0&kerv_format=json").out);
  // Goes through the strict parser first. If that fails, the text is no longer JSON and the script
  // below fails too.
  const std::string doc = Canonical(body);
  // The parts in one reading: the canonical text sorts keys.
  const std::string check = Python(
      "import json, sys\n"
      "d = json.loads(sys.stdin.read())\n"
      "print(d['query'], '|', d['searched'], '|', d['match'], d['sort'], d['total'],\n"
      "      d['all_terms'], d['cut_short'], d['page'], d['per_page'], d['page_count'],\n"
      "      d['ranked'])\n"
      "print(d['skipped_words'], d['spelling'])\n"
      "print([(c['name'], c['count']) for c in d['categories']])\n"
      "print([(v['value'], v['count']) for v in d['facets']['season']['values']],\n"
      "      d['facets']['season']['label'])\n"
      "r = d['results'][0]\n"
      "print(r['position'], r['url'], r['title'], '|', r['description'], '|', r['date'],\n"
      "      r['size'], r['categories'], r['fields'])\n"
      "print(repr(r['snippet']))\n"
      "print([(p['text'], p['match']) for p in r['snippet_pieces']])\n"
      "assert ''.join(p['text'] for p in r['snippet_pieces']) == r['snippet']\n"
      "assert all(isinstance(x['score'], int) for x in d['results'])\n",
      doc);
  // The numbers follow from the pages. "the" is skipped, and the four pages have red or apples,
  // but just apples.html and jam.html have both, hence 4 and 2. Fruit holds apples, pie and pears,
  // and Recipes holds pie and jam. Spring is season 0 (pie and jam), and Autumn is season 1
  // (apples and pears).
  EXPECT_EQ(check,
            "the red apples | the red apples | any relevance 4 2 False 1 10 1 4\n"
            "['the'] None\n"
            "[('Fruit', 3), ('Recipes', 2)]\n"
            "[('Spring', 2), ('Autumn', 2)] Season\n"
            "1 apples.html Red apples | All about red apples | 2009-03-07T14:05:09Z 3000 "
            "['Fruit'] {'rating': 4, 'season': 'Autumn'}\n"
            "'... red apples are sweet. Red ... keep all winter. ...'\n"
            "[('... ', False), ('red', True), (' ', False), ('apples', True), "
            "(' are sweet. ', False), ('Red', True), (' ... keep all winter. ...', False)]\n");
  // A word found nowhere: the spelling suggestion.
  EXPECT_EQ(Python("import json, sys\nprint(json.load(sys.stdin)['spelling'])\n",
                   Body(Get("kerv_query=aples&kerv_format=json").out)),
            "{'suggestion': 'apples', 'alternatives': []}\n");
}

TEST_F(JsonAnswerTest, HostileTextsGiveValidJson) {
  // In order: two bytes that UTF-8 never uses, a two-byte character without its second byte, an
  // encoded surrogate, a three-byte character cut short, control bytes, references to characters
  // that can't be shown, and markup with quotes and a backslash.
  const std::string junk = std::string("bad \xff\xfe utf8 \xc3( \xed\xa0\x80 surrogate \xe2\x82 cut") +
                           std::string("\x01\x02\x1f\x7f ctl") + " &#55296; &#0; &#x110000; <b>\"q\"\\";
  // The 5,000 letters put the bad bytes far into the description, and option 7 lies beyond the two
  // seasons. The page is added before the first Get, so it is written with the others.
  site.AddPage({.url = "junk\xff.html", .title = junk, .description = std::string(5000, 'd') + junk,
                .categories = {0}, .meta = {{.option = 7}, {}}, .body = "junk words here " + junk});
  const std::string long_query(10000, 'q');
  // After decoding, the queries hold the same kinds of trouble: broken UTF-8, a NUL inside a word,
  // control characters, surrogate halves, a character reference, 10,000 letters and a tag.
  const std::string queries[] = {
      "kerv_query=junk",
      "kerv_query=%FF%FE%C3%28",
      "kerv_query=a%00b",
      "kerv_query=%01%02%1F%7F%0A%0D%09",
      "kerv_query=%ED%A0%80+%ED%B0%80",
      "kerv_query=%26%2355296%3B",
      "kerv_query=" + long_query,
      "kerv_query=%22junk+words%22+%3Cscript%3E",
  };
  for (const std::string& q : queries) {
    for (const char* format : {"json", "suggest"}) {
      // The trace is cut because one of the queries has 10,000 letters.
      SCOPED_TRACE(q.substr(0, 60) + " " + format);
      kerv::test::CgiResult r = Get(q + "&kerv_format=" + format);
      EXPECT_EQ(r.exitStatus, 0);
      ASSERT_EQ(r.out.rfind(kJsonHeader, 0), 0u) << r.out.substr(0, 200);
      const std::string doc = Canonical(Body(r.out));
      EXPECT_EQ(doc.rfind("PYTHON FAILED", 0), std::string::npos) << doc << Body(r.out).substr(0, 400);
      // Nothing of the markup of the other answers leaks in.
      EXPECT_EQ(Body(r.out).find('<'), std::string::npos);
    }
  }
  // The page's texts: bad bytes become U+FFFD, references their characters
  // (a reference to a surrogate or NUL is U+FFFD too), control bytes stay
  // as escapes.
  const std::string title = Python(
      "import json, sys\n"
      "d = json.loads(sys.stdin.read())\n"
      "print(ascii(d['results'][0]['title']), ascii(d['results'][0]['url']))\n",
      Body(Get("kerv_query=junk&kerv_format=json").out));
  // There is one U+FFFD for each bad byte: the surrogate's three bytes give three, and the cut
  // character's two give two. After \xc3 the "(" is kept, because it is a character of its own.
  // The three references give one each.
  EXPECT_EQ(title,
            "'bad \\ufffd\\ufffd utf8 \\ufffd( \\ufffd\\ufffd\\ufffd surrogate \\ufffd\\ufffd cut"
            "\\x01\\x02\\x1f\\x7f ctl \\ufffd \\ufffd \\ufffd <b>\"q\"\\\\' 'junk\\ufffd.html'\n");
}

TEST_F(JsonAnswerTest, ErrorsAreJsonWithAStatus) {
  struct Case {
    const char* query;
    const char* status;  // the first header line
    const char* error;
  };
  ASSERT_TRUE(site.WriteTo(dir.path()));
  // With ten results a page, page 101 would begin at result 1,001, just past the limit of 1,000.
  kerv::test::CgiResult beyond = Get("kerv_query=apples&kerv_page=101&kerv_format=json");
  // Compares the whole output, so the order is fixed too: the Status line comes before the content
  // type.
  EXPECT_EQ(beyond.out,
            "Status: 400 Bad Request\n" + std::string(kJsonHeader) +
                "{\"error\":\"Only the first 1000 results can be shown. Please refine your search.\","
                "\"status\":400}\n");
  // The same for a page number that is not one.
  EXPECT_EQ(Get("kerv_query=apples&kerv_page=0&kerv_format=json").out, beyond.out);

  // A damaged index: the word map is gone.
  ASSERT_EQ(std::remove(dir.File("kerv_wordmap.kdat").c_str()), 0);
  for (const char* format : {"json", "suggest"}) {
    kerv::test::CgiResult r = Get(std::string("kerv_query=apples&kerv_format=") + format);
    // The program ends normally even when the answer is an error; the failure is told by the
    // Status line and the body.
    EXPECT_EQ(r.exitStatus, 0);
    ASSERT_EQ(r.out.rfind("Status: 500 Internal Server Error\n" + std::string(kJsonHeader), 0), 0u)
        << r.out;
    // Canonical prints a space after the colon, which the raw body does not have; hence the
    // different spelling from the checks on whole answers.
    EXPECT_NE(Canonical(Body(r.out)).find("\"error\": \"Can not find one or more of the Kerv index files."), std::string::npos)
        << r.out;
  }
  // No settings at all.
  ASSERT_EQ(std::remove(dir.File("settings.kdat").c_str()), 0);
  // The word map is still missing as well, so this also shows that the settings are reported
  // first.
  EXPECT_EQ(Get("kerv_query=apples&kerv_format=json").out,
            "Status: 500 Internal Server Error\n" + std::string(kJsonHeader) +
                "{\"error\":\"Unable to open settings.kdat.\",\"status\":500}\n");
}

TEST_F(JsonAnswerTest, OtherFormatValuesKeepThePageAnswers) {
  for (const char* q : {"kerv_query=apples", "kerv_query=apples&kerv_xml=1"}) {
    const std::string plain = Get(q).out;
    // An empty value, one in capitals and an unknown one all count as not asking for JSON, and the
    // output must stay the same to the byte.
    for (const char* other : {"&kerv_format=", "&kerv_format=JSON", "&kerv_format=html"}) {
      EXPECT_EQ(Get(std::string(q) + other).out, plain) << q << other;
    }
  }
  // kerv_format=json asks for JSON whatever kerv_xml says.
  EXPECT_EQ(Get("kerv_query=apples&kerv_xml=1&kerv_format=json").out,
            Get("kerv_query=apples&kerv_format=json").out);
}

TEST_F(JsonAnswerTest, AllowOriginSettingAddsTheHeader) {
  // Without the setting, the blank line must follow the content type directly. This request also
  // writes the site for the first time.
  EXPECT_EQ(Get("kerv_query=apples&kerv_format=json").out.rfind(kJsonHeader, 0), 0u);
  site.settings.AccessControlAllowOrigin = "https://www.example.org";
  // Get does not write the site twice, so the changed setting needs its own write to reach the
  // program.
  ASSERT_TRUE(site.WriteTo(dir.path()));
  for (const char* format : {"json", "suggest"}) {
    EXPECT_EQ(Get(std::string("kerv_query=apples&kerv_format=") + format)
                  .out.rfind("Content-type: application/json; charset=utf-8\n"
                             "Access-Control-Allow-Origin: https://www.example.org\n\n",
                             0),
              0u);
  }
  // The page answers are as they were.
  EXPECT_EQ(Get("kerv_query=apples").out.find("Access-Control"), std::string::npos);
}

TEST_F(JsonAnswerTest, SuggestionsCompleteTheLastWordMostFrequentFirst) {
  // "apples" is on four pages, "applesauce" on one.
  EXPECT_EQ(Get("kerv_query=red+APP&kerv_format=suggest").out,
            std::string(kJsonHeader) + "[\"red APP\",[\"red apples\",\"red applesauce\"]]\n");
  // "pears" comes first because it is on two pages, pears.html and jam.html, and "pie" is on one.
  EXPECT_EQ(Body(Get("kerv_query=p&kerv_format=suggest").out),
            "[\"p\",[\"pears\",\"pie\"]]\n");
  EXPECT_EQ(Body(Get("kerv_query=zzz&kerv_format=suggest").out), "[\"zzz\",[]]\n");
  // The plus sign decodes to a space, which is echoed as it is. There is no last word to complete,
  // so the list is empty and not the whole vocabulary.
  EXPECT_EQ(Body(Get("kerv_query=+&kerv_format=suggest").out), "[\" \",[]]\n");
}

}  // namespace
}  // namespace kerv
