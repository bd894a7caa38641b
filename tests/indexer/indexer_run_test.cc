// Whole runs of the indexer over small sites written by the tests, and
// searches through the built search.cgi on what it wrote.

#include "indexer_run.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include "captured_run.h"
#include "indexer_config.h"
#include "support/cgi_runner.h"

namespace kerv {
namespace {

using test::ReadFile;
using test::RunGet;
using test::TempDir;

// Title, head and body are inserted as they are, without escaping, so a test can pass markup,
// entities or broken text in any of them.
std::string Page(const std::string& title, const std::string& body, const std::string& head = "") {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title>" + head +
         "</head><body>" + body + "</body></html>\n";
}

// What one run gave back. The status is 0 for success, also when there were warnings; the tests
// below see 1 when the output folder is refused and 2 for a configuration mistake.
struct IndexRun {
  int status;
  std::string out;
  std::string err;
};

// Takes the configuration as it stands at the call, so a test can change config_ and run again
// over the same site and output folder.
IndexRun Index(const IndexerConfig& config) {
  RunSummary summary;
  IndexRun run;
  run.status = test::RunIndexerCaptured(config, &run.out, &run.err, &summary);
  return run;
}

// Reads one value from the text of settings.kdat, whose lines end in CR LF. A key that is not
// there gives a readable marker, so a failed comparison shows the cause.
std::string Setting(const std::string& settings, const std::string& key) {
  const std::string at = "\r\n" + key + " = ";
  // The line break in front of the key keeps "Size" from matching inside "PageInfoSize". Putting
  // one before the whole text as well lets the first line match.
  std::size_t p = ("\r\n" + settings).find(at);
  if (p == std::string::npos) return "<missing>";
  // The match was found in a text two characters longer, hence the - 2. For "NumPages = 3" on the
  // first line, at has 13 characters, p goes from 0 to 11, and the value starts there.
  p += at.size() - 2;
  return settings.substr(p, settings.find("\r\n", p) - p);
}

// GoogleTest makes a new fixture object for each test, so each one starts with an empty site and a
// temporary folder of its own.
class IndexerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    site_ = tmp_.MakeDir("site");
    // Only the path is set; the folder is left for the run to create. Tests of failed runs depend
    // on this when they check that it does not exist.
    out_ = tmp_.File("data");
    config_.siteDir = site_;
    config_.outputDir = out_;
    config_.quiet = true;
  }
  void Write(const std::string& rel, const std::string& bytes) { tmp_.Write("site/" + rel, bytes); }

  TempDir tmp_;
  std::string site_, out_;
  IndexerConfig config_;
};

TEST_F(IndexerRun, WritesACompleteDataDirectory) {
  Write("index.html", Page("Home | Orchard", "<h1>Welcome</h1><p>Red apples, green pears.</p>",
                           "<meta name=\"description\" content=\"Fruit &amp; more\">"));
  Write("b/plums.htm", Page("Plums", "<p>Victoria plums.</p>"));
  Write("notes.txt", "Orchard notes\n\nPlums ripen in August.\n");
  // One of three files that must stay out: this page asks for it in its robots field, in capitals,
  // the next lies in a hidden folder, and the image has an extension that is not listed.
  Write("draft.html", Page("Draft", "<p>secret</p>", "<meta name=\"robots\" content=\"NOINDEX\">"));
  Write(".hidden/x.html", Page("Hidden", "<p>hidden</p>"));
  Write("image.png", "not a page");
  config_.extensions = {".html", ".htm", ".txt"};
  IndexRun run = Index(config_);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Indexed 3 pages"), std::string::npos) << run.out;

  for (const char* f : {"settings.kdat", "search_template.html", "kerv_pagedata.kdat",
                        "kerv_pageinfo.kdat", "kerv_dictionary.kdat", "kerv_wordmap.kdat",
                        "kerv_pagetext.kdat", "kerv_spelling.kdat"}) {
    EXPECT_TRUE(std::filesystem::exists(out_ + "/" + f)) << f;
  }
  const std::string settings = ReadFile(out_ + "/settings.kdat");
  EXPECT_EQ(Setting(settings, "NumPages"), "3");
  EXPECT_EQ(Setting(settings, "UseUTF8"), "1");
  // The size noted in the settings has to agree with the file itself, to the byte.
  EXPECT_EQ(Setting(settings, "PageInfoSize"),
            std::to_string(std::filesystem::file_size(out_ + "/kerv_pageinfo.kdat")));
  // Pages in path order; texts escaped; '|' cannot break the line apart.
  const std::string pageData = ReadFile(out_ + "/kerv_pagedata.kdat");
  // A line has the URL, title and description and ends in two more bars. The title of a text file
  // is its first line. The entity in the description is decoded first and then written in numeric
  // form, so "&amp;" becomes "&#38;".
  EXPECT_EQ(pageData,
            "/b/plums.htm|Plums|||\n"
            "/index.html|Home &#124; Orchard|Fruit &#38; more||\n"
            "/notes.txt|Orchard notes|||\n");
  // The page text ends in at least 128 bytes of end-of-page breaks.
  const std::string text = ReadFile(out_ + "/kerv_pagetext.kdat");
  ASSERT_GE(text.size(), 128u);
  EXPECT_EQ(text.substr(text.size() - 128), std::string(128, '\0'));
}

TEST_F(IndexerRun, SearchCgiFindsTheWordsAndSuggestsSpellings) {
  Write("a.html", Page("Pruning", "<p>Winter pruning of apples.</p>"));
  Write("b.html", Page("Cider", "<p>Cider is fermented apple juice.</p>"));
  Write("keywords.txt", "cider,perry b.html\npears missing.html\n");
  // The keywords file lies inside the site, but text files are not indexed by default, so it does
  // not become a page.
  config_.recommendedFile = site_ + "/keywords.txt";
  config_.stemmingAlgo = 2;
  IndexRun run = Index(config_);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("keywords.txt:2: no indexed page has the URL 'missing.html'"),
            std::string::npos)
      << run.err;
  // The URL is replaced by the page number, 1 for b.html as the second page in path order. The
  // line with the unknown page is dropped with a warning and does not fail the run.
  EXPECT_EQ(ReadFile(out_ + "/kerv_recommended.kdat"), "cider,perry 1\n");

  // "perry" stands on no page, so this link can come only from the recommendations.
  test::CgiResult r = RunGet(out_, "kerv_query=perry");
  EXPECT_NE(r.out.find("<div class=\"recommend_title\"><a href=\"/b.html\" >Cider</a></div>"),
            std::string::npos)
      << r.out;
  // The misspelt word is in no page. The suggestion must be a spelling that a page uses, not the
  // stem the dictionary is built on.
  r = RunGet(out_, "kerv_query=prunning");
  // The body's spelling is the word's first form: the title comes last.
  EXPECT_NE(r.out.find("Did you mean: <a href=\"search.cgi?kerv_query=pruning&amp;"),
            std::string::npos)
      << r.out;
}

TEST_F(IndexerRun, HostileFilesAreIndexedOrReportedNeverACrash) {
  std::string binary;
  // The factor is odd, so the low byte runs through all 256 values, zero included, 16 times in
  // 4096 steps.
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 7919) & 0xFF);
  Write("binary.html", binary);
  Write("nested.html", std::string(20000, '<') + "div>" + std::string(5000, 'x'));
  std::string deep;
  // Opens 10,000 elements, none of which is closed, to test the depth that the parser and the tree
  // walk can bear.
  for (int i = 0; i < 5000; ++i) deep += "<div><span>";
  Write("deep.html", deep + "deep words" + "</body>");
  Write("longword.html", Page("Long", "<p>" + std::string(300000, 'a') + " tail</p>"));
  static const char kNul[] = "<p>a\0b</p>\0\0<title>t\0</title>";
  // The length is given because a string made from the bare pointer would end at the first zero
  // byte. The - 1 leaves out the terminator the compiler adds.
  Write("nul.html", std::string(kNul, sizeof kNul - 1));
  // Three kinds of broken UTF-8: a lead byte without its second byte, two bytes that UTF-8 does
  // not use at all, and a three-byte sequence cut short after two.
  Write("badutf8.html", "<p>caf\xc3 \xff\xfe \xe2\x82 end</p>");
  Write("latin1.txt", "Caf\xe9 cr\xe8me\n\nna\xefve\n");
  Write("name with spaces \xc3\xa9.html", Page("Spaces", "<p>ok</p>"));
  Write("pipes.html", Page("a|b|c\r\nd", "<p>x</p>",
                           "<meta name=\"description\" content=\"1|2\n3\">"));
  Write("empty.html", "");
  Write("notes.txt", "");
  config_.extensions = {".html", ".htm", ".txt"};
  // Unfolded, the dictionary holds the decoded spelling itself.
  config_.accentFolding = 0;
  IndexRun run = Index(config_);
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string pageData = ReadFile(out_ + "/kerv_pagedata.kdat");
  // One line per page, four fields each, whatever the titles held.
  std::size_t lines = 0;
  for (std::size_t start = 0; start < pageData.size();) {
    const std::size_t end = pageData.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    const std::string line = pageData.substr(start, end - start);
    // The bars are counted because one let through from a title would shift the later fields. Four
    // is the number in a plain line such as "/b/plums.htm|Plums|||".
    EXPECT_EQ(std::count(line.begin(), line.end(), '|'), 4) << line;
    start = end + 1;
    ++lines;
  }
  // Eleven files were written and two are empty. The nine others must be pages; whether the empty
  // ones are is left open.
  EXPECT_GE(lines, 9u);
  EXPECT_NE(pageData.find("/name%20with%20spaces%20%C3%A9.html|Spaces|"), std::string::npos);
  // A CR LF pair in the title shrinks to a single space, and so does the newline in the
  // description, so neither can end the line early.
  EXPECT_NE(pageData.find("|a&#124;b&#124;c d|1&#124;2 3|"), std::string::npos);
  // This spelling comes from latin1.txt: its single byte E9 has to be recognised as Latin-1 and
  // stored as the UTF-8 pair C3 A9.
  EXPECT_NE(ReadFile(out_ + "/kerv_dictionary.kdat").find("\ncaf\xc3\xa9 "), std::string::npos);
  // search.cgi loads what was written.
  test::CgiResult r = RunGet(out_, "kerv_query=tail");
  // The exit status alone would not do, since a page with an error message could still end
  // normally; the output is searched as well.
  EXPECT_EQ(r.exitStatus, 0);
  EXPECT_EQ(r.out.find("Error"), std::string::npos) << r.out;
}

// Lines of `text` holding `part`.
std::vector<std::string> LinesWith(const std::string& text, const std::string& part) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // Text after the last newline still counts as a line, while a newline at the very end adds no
    // empty line.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (line.find(part) != std::string::npos) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

TEST_F(IndexerRun, FilesThatAreNoPagesAreReportedOnceByName) {
  Write("ok.html", Page("Fine", "<p>fine words</p>"));
  // Bytes the declared character set cannot convert: the parser's messages
  // come as one warning naming the file, never as lines of their own.
  Write("encoded.html", "<html><head><meta charset=\"iso-2022-jp\"></head><body>\x1b$B\xff\xfe"
                        " text</body></html>");
  // Opening a FIFO for reading waits until someone writes to it, so the run must tell by the file
  // type and leave it unopened, or it would hang here.
  ASSERT_EQ(mkfifo((site_ + "/pipe.html").c_str(), 0644), 0);
  std::filesystem::create_symlink("missing.html", site_ + "/dangling.html");
  // The two links point at each other, so following either never ends at a file. Each is reported
  // under its own name.
  std::filesystem::create_symlink("loop-b.html", site_ + "/loop-a.html");
  std::filesystem::create_symlink("loop-a.html", site_ + "/loop-b.html");
  // A sparse file above the limit: skipped without being read.
  std::filesystem::resize_file(tmp_.Write("site/huge.html", "<p>"), 2u << 20);
  // The sparse file has 2 << 20 = 2,097,152 bytes, twice this limit.
  config_.maxPageSizeMb = 1;
  IndexRun run = Index(config_);
  ASSERT_EQ(run.status, 0) << run.err;
  for (const std::string& line : LinesWith(run.err, "")) {
    // rfind with position 0 can match only at the start, so this asks whether the line begins with
    // the prefix. A message printed directly by the parser would fail it.
    EXPECT_EQ(line.rfind("kerv-index: warning: ", 0), 0u) << line;
  }
  const std::vector<std::string> expected = {
      site_ + "/dangling.html: the symbolic link leads to nothing; passed over",
      site_ + "/encoded.html: the HTML parser reported: ",
      site_ + "/huge.html: 2,097,152 bytes, more than max_page_size (1 MB); page skipped",
      site_ + "/loop-a.html: the symbolic link leads back to itself; passed over",
      site_ + "/loop-b.html: the symbolic link leads back to itself; passed over",
      site_ + "/pipe.html: not a regular file (a FIFO, socket or device); passed over",
  };
  for (const std::string& warning : expected) {
    // Exactly one line for each: none means the file was passed over in silence, more than one
    // that it was reported again.
    EXPECT_EQ(LinesWith(run.err, warning).size(), 1u) << warning << "\n" << run.err;
  }
  // Stricter than the check in the loop: however many messages the parser had for this file, its
  // name may appear in one line only.
  EXPECT_EQ(LinesWith(run.err, "encoded.html").size(), 1u) << run.err;
  EXPECT_NE(run.out.find("1 larger than max_page_size (1 MB), left unread\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("Passed over: 0 unreadable folders, 1 FIFOs or other special files, 2 "
                         "looping links, 1 dangling links\n"),
            std::string::npos)
      << run.out;
  // The two pages are ok.html and encoded.html, which is indexed in spite of its warning.
  EXPECT_EQ(Setting(ReadFile(out_ + "/settings.kdat"), "NumPages"), "2");
}

TEST_F(IndexerRun, GeneratedCopiesAndPlainTextAreLeftOutUnlessAsked) {
  Write("guide.html", Page("Guide", "<p>Sorting lists.</p>"));
  Write("_sources/guide.txt", "Guide\n\n****\n\nSorting lists.\n");
  Write("_sources/guide.html", Page("Guide", "<p>Sorting lists.</p>"));
  Write("api/_modules/sorting.html", Page("sorting", "<p>def sort(): pass</p>"));
  Write("node_modules/pkg/readme.html", Page("readme", "<p>sort</p>"));
  Write("notes.txt", "Notes\n\nSorting.\n");
  IndexRun run = Index(config_);
  ASSERT_EQ(run.status, 0) << run.err;
  // With the defaults only the plain HTML page is left. The text files go by their extension, the
  // others by the folders _sources, _modules and node_modules.
  EXPECT_EQ(ReadFile(out_ + "/kerv_pagedata.kdat"), "/guide.html|Guide|||\n");

  std::string error;
  // The value replaces the default list instead of adding to it, which is why _sources and
  // _modules are indexed afterwards. In the extensions the leading dot may be left out.
  ASSERT_TRUE(ApplyConfigValue("skip_folders", "node_modules", "", &config_, &error)) << error;
  ASSERT_TRUE(ApplyConfigValue("extensions", ".html txt", "", &config_, &error)) << error;
  run = Index(config_);
  ASSERT_EQ(run.status, 0) << run.err;
  // Pages are sorted by the bytes of their paths, so "_" (5F) comes before "a" (61).
  EXPECT_EQ(ReadFile(out_ + "/kerv_pagedata.kdat"),
            "/_sources/guide.html|Guide|||\n"
            "/_sources/guide.txt|Guide|||\n"
            "/api/_modules/sorting.html|sorting|||\n"
            "/guide.html|Guide|||\n"
            "/notes.txt|Notes|||\n");
}

TEST_F(IndexerRun, ListingsRankBelowThePagesTheyLinkTo) {
  // A table of contents: all its text is links (an anchor without href is
  // not a link, and the skipped navigation does not count).
  Write("contents.html",
        Page("Contents", "<nav><a href=\"/\">Home</a></nav><a name=\"top\"></a><ul>"
                         "<li><a href=\"work.html\">Pruning apple trees</a></li>"
                         "<li><a href=\"work.html#plums\">Pruning plums</a></li>"
                         "<li><a href=\"work.html#pears\">Pruning pears</a></li>"
                         "<li><a href=\"work.html#cherries\">Pruning cherries</a></li>"
                         "<li><a href=\"work.html#figs\">Pruning figs</a></li></ul>"));
  Write("work.html", Page("Orchard work", "<p>Pruning apple trees, plums, pears, cherries "
                                             "and figs.</p>"));
  // Half links.
  Write("news.html",
        Page("News", "<p>New trees arrive</p><p><a href=\"work.html\">on pruning</a></p>",
             "<meta name=\"kerv-boost\" content=\"2.0\">"));
  // Reads the boost byte of each page in path order. Records are 17 bytes long here because no
  // categories or meta fields are configured; either would lengthen them and break the step.
  auto boosts = [&] {
    const std::string info = ReadFile(out_ + "/kerv_pageinfo.kdat");
    std::vector<int> b;
    for (std::size_t at = 0; at + 17 <= info.size(); at += 17) b.push_back(info[at + 15]);
    return b;
  };
  IndexRun run = Index(config_);
  ASSERT_EQ(run.status, 0) << run.err;
  // Boosts are stored times ten, and 0 means none. The listing gets 5, or 0.5. The page that is
  // partly links keeps most of its own boost: 2.0 falls to 1.8, stored as 18.
  EXPECT_EQ(boosts(), (std::vector<int>{5, 18, 0}));  // contents, news, work
  test::CgiResult r = RunGet(out_, "kerv_query=pruning&kerv_xml=1");
  EXPECT_LT(r.out.find("<link>/work.html</link>"), r.out.find("<link>/contents.html</link>"))
      << r.out;

  std::string error;
  ASSERT_TRUE(ApplyConfigValue("listing_boost", "1", "", &config_, &error)) << error;
  run = Index(config_);
  ASSERT_EQ(run.status, 0) << run.err;
  // A listing_boost of 1 turns the lowering off: the listing has no boost, and the news page has
  // its full 2.0.
  EXPECT_EQ(boosts(), (std::vector<int>{0, 20, 0}));
  r = RunGet(out_, "kerv_query=pruning&kerv_xml=1");
  // The order is now reversed, since the contents page says "pruning" five times and the article
  // once. This shows that the earlier order came from the lowered boost.
  EXPECT_GT(r.out.find("<link>/work.html</link>"), r.out.find("<link>/contents.html</link>"))
      << r.out;
  for (const char* bad : {"0.4", "1.5", "x", ""}) {
    EXPECT_FALSE(ApplyConfigValue("listing_boost", bad, "", &config_, &error)) << bad;
  }
}

TEST_F(IndexerRun, APhraseIsFoundAtALateOccurrenceOfItsFirstWord) {
  // "alpha" stands 150 times before the phrase, far more than its weight
  // on the page, and "beta" also stands before the first "alpha", so the
  // check starts at the first "alpha" and must go through every one.
  std::string body = "<p>beta.</p><p>";
  for (int i = 0; i < 150; ++i) body += "alpha gamma ";
  Write("late.html", Page("Late", body + "alpha beta</p>"));
  // These pages hold both words but never side by side, so they must not count as results for the
  // phrase.
  for (int i = 0; i < 5; ++i) {
    Write("other" + std::to_string(i) + ".html", Page("Other", "<p>alpha and beta</p>"));
  }
  IndexRun run = Index(config_);
  ASSERT_EQ(run.status, 0) << run.err;
  // %22 is the quotation mark that makes the query a phrase, and + is the space inside it.
  test::CgiResult r = RunGet(out_, "kerv_query=%22alpha+beta%22&kerv_xml=1");
  EXPECT_NE(r.out.find("<link>/late.html</link>"), std::string::npos) << r.out;
  // The closing "<" is part of the search so that 1 does not also match 10 or 15.
  EXPECT_NE(r.out.find("<opensearch:totalResults>1<"), std::string::npos) << r.out;

  // The index asks for every occurrence to be examined: without that, the
  // weight would stop the check long before the phrase.
  const std::string settings = ReadFile(out_ + "/settings.kdat");
  EXPECT_EQ(Setting(settings, "PhraseAllOccurrences"), "1");
  std::string without = settings;
  // Removes the whole line: 20 characters of key, 4 of " = 1" and 2 of CR LF make 26. The settings
  // of the finished index are then overwritten, so the same data is searched without the option.
  without.erase(without.find("PhraseAllOccurrences = 1\r\n"), 26);
  tmp_.Write("data/settings.kdat", without);
  r = RunGet(out_, "kerv_query=%22alpha+beta%22&kerv_xml=1");
  EXPECT_NE(r.out.find("<opensearch:totalResults>0<"), std::string::npos) << r.out;
}

TEST_F(IndexerRun, ReplacesAnEarlierIndexOnlyWhenTheRunSucceeds) {
  Write("a.html", Page("First", "<p>first text</p>"));
  ASSERT_EQ(Index(config_).status, 0);
  // The dictionary serves as a fingerprint of the index, because the two versions of the page hold
  // different words.
  const std::string before = ReadFile(out_ + "/kerv_dictionary.kdat");

  // A run that fails at the end (its keywords file is missing) leaves the
  // old index as it was, and nothing of its own beside it.
  Write("a.html", Page("Second", "<p>second text</p>"));
  config_.recommendedFile = site_ + "/none.txt";
  IndexRun failed = Index(config_);
  EXPECT_NE(failed.status, 0);
  EXPECT_NE(failed.err.find("none.txt"), std::string::npos) << failed.err;
  // Compares contents and not just existence: an index half replaced by the failed run would show
  // here.
  EXPECT_EQ(ReadFile(out_ + "/kerv_dictionary.kdat"), before);
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(tmp_.path())) {
    (void)e;
    ++entries;
  }
  // The data folder's parent is counted because work in progress left beside the output would
  // appear there as a third entry.
  EXPECT_EQ(entries, 2);  // site and data

  config_.recommendedFile.clear();
  ASSERT_EQ(Index(config_).status, 0);
  EXPECT_NE(ReadFile(out_ + "/kerv_dictionary.kdat"), before);
  EXPECT_NE(ReadFile(out_ + "/kerv_pagedata.kdat").find("Second"), std::string::npos);
}

TEST_F(IndexerRun, AnInterruptedRunLeavesNothingBehind) {
  Write("a.html", Page("A", "<p>a</p>"));
  // The flag is set before the run starts, so the result does not depend on when a signal arrives.
  // Its type is the one a signal handler may write to.
  volatile std::sig_atomic_t interrupted = 1;
  std::FILE* devnull = std::fopen("/dev/null", "w");
  RunSummary summary;
  // 130 follows the shell's convention for a program ended by an interrupt, 128 plus signal number
  // 2.
  EXPECT_EQ(RunIndexer(config_, devnull, devnull, &summary, &interrupted), 130);
  std::fclose(devnull);
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(tmp_.path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);  // only the site
}

TEST_F(IndexerRun, RefusesToWriteIntoTheSiteFolder) {
  Write("a.html", Page("A", "<p>a</p>"));
  config_.outputDir = site_;  // a typo that names the site itself
  IndexRun run = Index(config_);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("is the site folder"), std::string::npos) << run.err;
  EXPECT_TRUE(std::filesystem::exists(site_ + "/a.html"));
  // The page is still there and no index file has joined it, so the refusal came before anything
  // was written.
  EXPECT_FALSE(std::filesystem::exists(site_ + "/settings.kdat"));
}

TEST_F(IndexerRun, TheSitesAddressMakesFeedLinksFull) {
  Write("a.html", Page("Apples", "<p>apples</p>"));
  IndexRun run = Index(config_);
  ASSERT_EQ(run.status, 0);
  // A warning only: the run succeeds, and searching within the site works with paths.
  EXPECT_NE(run.err.find("warning: the page URLs are paths (base_url = /), so the links of the "
                         "RSS results are too"),
            std::string::npos)
      << run.err;

  // With a site address the warning goes away, and the feed gives full links both for the results
  // and for the site itself.
  config_.siteUrl = "https://orchard.example/";
  run = Index(config_);
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.err.find("RSS"), std::string::npos) << run.err;
  const std::string feed = RunGet(out_, "kerv_query=apples&kerv_xml=1").out;
  EXPECT_NE(feed.find("<link>https://orchard.example/a.html</link>"), std::string::npos) << feed;
  EXPECT_NE(feed.find("<link>https://orchard.example/</link>"), std::string::npos) << feed;

  // A full base URL needs no address; a site address must be one.
  config_.siteUrl.clear();
  // Here the page URLs are full addresses already, so the warning must not appear although
  // site_url is empty.
  config_.baseUrl = "https://orchard.example/fruit/";
  EXPECT_EQ(Index(config_).err.find("RSS"), std::string::npos);
  config_.siteUrl = "orchard.example";
  config_.baseUrl = "/";
  run = Index(config_);
  // The value lacks a scheme, which counts as a configuration mistake and gives 2.
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("site_url 'orchard.example' is not a full address"), std::string::npos);
}

TEST_F(IndexerRun, ReadsMetaFieldsCategoriesDatesAndBoosts) {
  Write("news/a.html",
        Page("A", "<p>a</p>",
             "<meta name=\"date\" content=\"2024-03-15T10:30:00Z\">"
             "<meta name=\"kerv-boost\" content=\"2.5\">"
             "<meta name=\"Season\" content=\"autumn\">"
             "<meta name=\"price\" content=\"12.34\">"));
  // This page carries values that cannot be used, a date in an unknown form and a season outside
  // the list. Both lead to warnings that name the problem, and the page is still indexed.
  Write("b.html", Page("B", "<p>b</p>",
                       "<meta name=\"date\" content=\"15/03/2024\">"
                       "<meta name=\"season\" content=\"monsoon\">"));
  std::string error;
  // Categories are numbered in the order they are given, so News is 0 and All is 1. A page may
  // belong to several.
  ASSERT_TRUE(ApplyConfigValue("category", "News | news/*", "", &config_, &error)) << error;
  ASSERT_TRUE(ApplyConfigValue("category", "All | *", "", &config_, &error)) << error;
  // The field name is matched without regard to case: one page writes "Season" and the other
  // "season", and both are read.
  ASSERT_TRUE(ApplyConfigValue("meta_field", "season | dropdown | Season | Season | = | Spring, Autumn",
                               "", &config_, &error))
      << error;
  ASSERT_TRUE(ApplyConfigValue("meta_field", "price | money | Price | Price up to | <=", "",
                               &config_, &error))
      << error;
  IndexRun run = Index(config_);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("b.html: cannot read the date '15/03/2024'"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("'monsoon' is not one of the options of meta field season"),
            std::string::npos)
      << run.err;
  const std::string info = ReadFile(out_ + "/kerv_pageinfo.kdat");
  // Records: 17 fixed bytes, one category byte, option byte, money u32.
  ASSERT_EQ(info.size(), 2u * (17 + 1 + 1 + 4));
  // Unsigned bytes are needed here: with plain char, 0xFF could read as -1 and the shifts below
  // would spread its sign.
  const auto* rec = reinterpret_cast<const unsigned char*>(info.data());
  // Page 0 is b.html (path order): undated by its meta, so the file's time.
  EXPECT_EQ(rec[17], 0x02);      // category 1 only
  EXPECT_EQ(rec[18], 0xFF);      // no season
  // The second record starts after 17 + 1 + 1 + 4 = 23 bytes and belongs to news/a.html.
  const unsigned char* a = rec + 23;
  // The date takes bytes 11 to 14, lowest byte first, and counts seconds since the Unix epoch. The
  // price further down is stored in the same byte order.
  const int32_t date = a[11] | a[12] << 8 | a[13] << 16 | a[14] << 24;
  EXPECT_EQ(date, 1710498600);   // 2024-03-15 10:30 UTC
  EXPECT_EQ(a[15], 25);          // boost 2.5
  // One bit for each category: bit 0 for News and bit 1 for All make 3, while b.html has bit 1
  // alone and so 2.
  EXPECT_EQ(a[17], 0x03);        // categories 0 and 1
  EXPECT_EQ(a[18], 1);           // Autumn
  EXPECT_EQ(a[19] | a[20] << 8 | a[21] << 16 | a[22] << 24, 1234);  // cents
  const std::string settings = ReadFile(out_ + "/settings.kdat");
  // The names must follow the order of the category bits, since the position in this list is all
  // that links a bit to its name.
  EXPECT_NE(settings.find("\r\ncatnames\r\nNews\r\nAll\r\n"), std::string::npos);
}

TEST_F(IndexerRun, ConfigurationMistakesAreReportedBeforeAnythingIsWritten) {
  // A configuration of its own keeps these trial values out of config_, which is used for the real
  // run at the end.
  IndexerConfig config;
  std::string error;
  EXPECT_FALSE(ApplyConfigValue("langauge", "english", "", &config, &error));
  EXPECT_EQ(error, "unknown key 'langauge'");
  EXPECT_FALSE(ApplyConfigValue("language", "klingon", "", &config, &error));
  EXPECT_FALSE(ApplyConfigValue("context_size", "0", "", &config, &error));
  // The cases that follow are refused for their form: a field name with a space in it, then a
  // dropdown without options.
  EXPECT_FALSE(ApplyConfigValue("meta_field", "bad name | text", "", &config, &error));
  EXPECT_FALSE(ApplyConfigValue("meta_field", "size | dropdown", "", &config, &error));
  EXPECT_FALSE(ApplyConfigValue("accent", "e ee", "", &config, &error));
  // A key written like those in settings.kdat is accepted too.
  EXPECT_TRUE(ApplyConfigValue("WeightProximity", "5", "", &config, &error));

  tmp_.Write("bad.conf", "site = site\n# a comment\ncontext_size = lots\n");
  EXPECT_FALSE(ReadConfigFile(tmp_.File("bad.conf"), &config, &error));
  EXPECT_EQ(error, tmp_.File("bad.conf") + ":3: context_size must be a number from 1 to 200");

  // Set directly, past ApplyConfigValue, so it is the run itself that must refuse it. The indexer
  // works out NumPages, and a value from outside would contradict the files.
  config_.rawSettings = {{"NumPages", "7"}};
  Write("a.html", Page("A", "<p>a</p>"));
  IndexRun run = Index(config_);
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("NumPages describes the index"), std::string::npos) << run.err;
  // Refused before the output folder was even created.
  EXPECT_FALSE(std::filesystem::exists(out_));
}

TEST_F(IndexerRun, CommandLineOverridesTheConfigFile) {
  tmp_.Write("k.conf", "site = site\noutput = out\nlanguage = english\ncontext_size = 30\n");
  const std::string conf = tmp_.File("k.conf");
  // Each option here competes with a line of the file: language, context_size and output. The site
  // is given only in the file, to show that its value is kept.
  std::vector<std::string> args = {"--config", conf, "-l", "none", "--set", "context_size=40",
                                   "-o", "/x/y"};
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so that vector must not be changed until parsing
  // is done. No program name is put in front; the parser gets the options alone.
  for (std::string& a : args) argv.push_back(a.data());
  IndexerConfig config;
  CommandAction action;
  std::string error;
  ASSERT_TRUE(ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &config, &action, &error))
      << error;
  EXPECT_EQ(action, CommandAction::kIndex);
  // The path is resolved against the folder of the config file, not the current one, so a run
  // gives the same result wherever it is started.
  EXPECT_EQ(config.siteDir, tmp_.path() + "/site");  // relative to the config file
  EXPECT_EQ(config.outputDir, "/x/y");
  // "none" is stored as -1, in place of the English stemming set in the file.
  EXPECT_EQ(config.stemmingAlgo, -1);
  EXPECT_EQ(config.contextSize, 40);
  // Held in a string because the parser takes char*, to which a string literal does not convert.
  std::vector<std::string> bad = {"--frobnicate"};
  char* badArgv[] = {bad[0].data()};
  EXPECT_FALSE(ParseCommandLine(1, badArgv, &config, &action, &error));
  EXPECT_EQ(error, "unknown option --frobnicate (see --help)");
}

}  // namespace
}  // namespace kerv
