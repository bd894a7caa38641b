/*
 * Renders the requested slice of the sorted results, one block at a time. WriteBlock loads a
 * page's stored texts into engine.render.block, derives the link and the target attribute from
 * them, and then the image, title, description, context and information steps write from those
 * same buffers. The steps share that state and some rewrite it, so their order matters: the link
 * must exist before the image and the title, and the title step may shorten b.title for what
 * follows. HTML collects in the results buffer, while XML is printed at once.
 */
#include "render/result_blocks.h"

#include <cstdio>
#include <cstring>

#include "index/index_files.h"
#include "index/page_data.h"
#include "index/page_info.h"
#include "navigation/categories.h"
#include "navigation/lang_text.h"
#include "navigation/page_links.h"
#include "navigation/query_string.h"
#include "output/error_report.h"
#include "output/writers.h"
#include "render/context.h"
#include "render/highlight.h"
#include "render/info_line.h"
#include "render/meta_fields.h"
#include "render/pdf_page_link.h"
#include "render/publication_issue.h"
#include "render/publication_links.h"
#include "render/publication_title.h"
#include "render/result_link.h"

namespace kerv {
namespace {

// Null bits mean the page is in no category, so callers can pass on what PageCategoryBits gave
// them without a test of their own.
bool InPageCategory(SearchEngine& engine, const uint8_t* bits, int32_t c) {
  return bits != nullptr && InCategory(engine, c, bits) != 0;
}

// A page can belong to several categories; each match gets its own element, in category number
// order.
void WriteXmlCategories(SearchEngine& engine, const uint8_t* bits) {
  for (int32_t c = 0; c < engine.settings.NumCats; ++c) {
    if (InPageCategory(engine, bits, c)) {
      Print(engine, "<category>%s</category>\n", CategoryName(engine, c));
    }
  }
}

// The shared end of the HTML title division.
void WriteTitleEnd(SearchEngine& engine, const uint8_t* bits) {
  // Closes the anchor and, further down, the division that the title code left open, so both HTML
  // title paths must end here exactly once.
  AppendResults(engine, "</a>");
  if (engine.settings.UseCats != 0) {
    AppendResults(engine, "<span class=\"category\">");
    for (int32_t c = 0; c < engine.settings.NumCats; ++c) {
      if (InPageCategory(engine, bits, c)) {
        AppendResults(engine, " [%s]", CategoryName(engine, c));
      }
    }
    AppendResults(engine, "</span>");
  }
  AppendResults(engine, "</div>\n");
}

// Expects b.image to be non-empty, which WriteBlock checks before the call.
void WriteImage(SearchEngine& engine, bool xml) {
  const ResultTexts& b = engine.render.block;
  if (xml) {
    Print(engine, "<kerv-imageURL>%s</kerv-imageURL>", b.image);
    return;
  }
  AppendResults(engine, "<div class=\"result_image\">");
  // The picture repeats the title's link: with AccessibleMarkup it is kept
  // out of the keyboard and reading order instead of being a nameless link.
  const char* link = engine.settings.AccessibleMarkup == 1
                         ? "<a href=\"%s\" %s aria-hidden=\"true\" tabindex=\"-1\">"
                         : "<a href=\"%s\" %s>";
  if (engine.request.useEmbeddedWordMap != 0) {
    // The whole-document address goes into a local buffer so that b.link stays as it is: the
    // publication title, written after the image, still has to take the page number out of it.
    char document[kResultLinkSize];
    WholeDocumentLink(b.link, document, sizeof(document));
    AppendResults(engine, link, document, b.target);
  } else {
    AppendResults(engine, link, b.link, b.target);
  }
  AppendResults(engine, "<img src=\"%s\" alt=\"\" class=\"result_image\" />",
                b.image);
  AppendResults(engine, "</a></div>");
}

// Takes one of three forms: XML elements without number or highlighting, the publication title, or
// the plain HTML title. Both HTML forms use the 0-based position i, so the result at position 10
// is numbered 11.
void WriteTitle(SearchEngine& engine, const SearchResult& result, int64_t i,
                const uint8_t* bits, bool xml) {
  const Settings& s = engine.settings;
  ResultTexts& b = engine.render.block;
  if (xml) {
    Print(engine, "<title>%s</title>\n", b.title);
    Print(engine, "<link>%s</link>\n", b.link);
    if (s.UseCats != 0) WriteXmlCategories(engine, bits);
    return;
  }
  if (engine.request.useEmbeddedWordMap != 0) {
    // Besides opening the division and the anchor, this call can cut b.title in place before " -
    // Page", and the context step later receives the shortened title.
    WritePublicationTitle(engine, result, i);
    WriteTitleEnd(engine, bits);
    return;
  }
  AppendResults(engine, "<div class=\"result_title\">");
  if (s.DisplayNumber == 1) {
    AppendResults(engine, "<b>%lld.</b>&nbsp;", static_cast<long long>(i + 1));
  }
  AppendResults(engine, "<a href=\"%s\" %s>", b.link, b.target);
  if (s.DisplayTitle == 1) {
    WriteHighlighted(engine, b.title);
  } else {
    AppendResults(engine, "%s", b.url);
  }
  WriteTitleEnd(engine, bits);
}

// The length test counts bytes, not characters, and applies to both formats; a description below
// the minimum leaves no empty element behind.
void WriteDescription(SearchEngine& engine, bool xml) {
  const ResultTexts& b = engine.render.block;
  if (engine.settings.DisplayMetaDesc != 1 ||
      std::strlen(b.description) < kMinDescriptionLen) {
    return;
  }
  if (xml) {
    Print(engine, "<description>%s</description>\n", b.description);
    return;
  }
  AppendResults(engine, "<div class=\"description\">");
  WriteHighlighted(engine, b.description);
  AppendResults(engine, "</div>\n");
}

// The information pieces (matched terms, score, date, size, URL...). XML
// prints each as an element; HTML joins them into the info line.
void BuildInfoPieces(SearchEngine& engine, const SearchResult& result,
                     bool xml) {
  const Settings& s = engine.settings;
  ResultTexts& b = engine.render.block;
  const int32_t page = static_cast<int32_t>(result.pageIndex);
  char piece[kInfoLineSize];
  // The buffer still holds the line of the previous result, and the pieces below are added to what
  // is there, so it has to be emptied first.
  b.infoLine[0] = '\0';

  if (s.DisplayTerms == 1) {
    if (xml) {
      Print(engine, "<kerv-termsMatched>%u</kerv-termsMatched>\n",
            result.termsMatched);
    } else {
      std::snprintf(piece, sizeof(piece), "%s %u",
                    LangText(engine, STR_RESULT_TERMS_MATCHED),
                    result.termsMatched);
      AddInfoPiece(b.infoLine, sizeof(b.infoLine), piece);
    }
  }
  if (s.DisplayScore == 1) {
    if (xml) {
      Print(engine, "<kerv-score>%u</kerv-score>\n", result.score);
    } else {
      std::snprintf(piece, sizeof(piece), "%s %u",
                    LangText(engine, STR_RESULT_SCORE), result.score);
      AddInfoPiece(b.infoLine, sizeof(b.infoLine), piece);
    }
  }
  // A time of zero or less counts as no date, and then neither format shows one.
  const int32_t modified = PageModifiedTime(engine, page);
  if (s.DisplayDate == 1 && modified > 0) {
    if (xml) {
      if (FormatPubDate(modified, piece, sizeof(piece))) {
        Print(engine, "<pubDate>%s</pubDate>\n", piece);
      }
      // The raw time is printed for a master node even when FormatPubDate fails, since this test
      // stands outside the formatting one.
      if (engine.request.masterNode != 0) {
        Print(engine, "<kerv-datetime>%d</kerv-datetime>\n", modified);
      }
    } else if (FormatShortDate(modified, piece, sizeof(piece))) {
      AddInfoPiece(b.infoLine, sizeof(b.infoLine), piece);
    }
  }
  if (s.DisplayFilesize == 1) {
    uint32_t k = FileSizeKb(PageFileSize(engine, page));
    if (xml) {
      Print(engine, "<kerv-fileSize>%uk</kerv-fileSize>\n", k);
    } else {
      std::snprintf(piece, sizeof(piece), "%uk", k);
      AddInfoPiece(b.infoLine, sizeof(b.infoLine), piece);
    }
  }
  // XML leaves the URL out here because the title step has already printed the link element.
  if (s.DisplayURL == 1 && !xml) {
    char shown[kPageFieldSize];
    // The shortening works on a copy, so b.url keeps the full address.
    std::snprintf(shown, sizeof(shown), "%s", b.url);
    ShortenShownUrl(shown, sizeof(shown), s.TruncateShowURL);
    std::snprintf(piece, sizeof(piece), "%s %s",
                  LangText(engine, STR_RESULT_URL), shown);
    AddInfoPiece(b.infoLine, sizeof(b.infoLine), piece);
  }
}

// One block for the result at position i of the ordered list. Returns false
// when the page's data line cannot be read.
bool WriteBlock(SearchEngine& engine, const SearchResult& result, int64_t i) {
  const Settings& s = engine.settings;
  const bool xml = XmlMode(engine);
  ResultTexts& b = engine.render.block;
  // A page index such as 4294967295 would turn negative in this cast. The range check below comes
  // first in its condition, so page is not used for reading until such values have been refused.
  const int32_t page = static_cast<int32_t>(result.pageIndex);

  // The page's stored texts; without them there is no block.
  if (result.pageIndex >= static_cast<uint32_t>(INT32_MAX) ||
      !ReadPageData(engine, page, b.url, b.title, b.description, b.image)) {
    // Nothing of the block has been written at this point, so a failed read leaves no half-open
    // item or division.
    return false;
  }
  // Document collections: the issue thumbnail and the viewer address.
  if (engine.request.useEmbeddedWordMap != 0) CorrectThumbnail(&b);
  // BuildBlockLink below overwrites b.link from b.url, so a step that is to change the block's
  // address must do it in b.url and before that call.
  if (s.SearchType == 1) BuildViewerLink(engine, result, &b);
  // The address the title links to.
  BuildBlockLink(engine, result, &b);

  // The block opens; HTML blocks alternate their class.
  if (xml) {
    Print(engine, "<item>\n");
  } else {
    // The class follows the position in the whole list, not on the page: at 5 results per page,
    // page 2 starts at position 5 and so with the alternate class.
    AppendResults(engine, i % 2 == 0 ? "<div class=\"result_block\">\n"
                                     : "<div class=\"result_altblock\">\n");
  }
  // The window the link opens in.
  BuildTargetAttribute(engine, PageNewWindow(engine, page) == 1, b.target,
                       sizeof(b.target));
  if (s.UseKervImage == 1 && b.image[0] != '\0') WriteImage(engine, xml);
  const uint8_t* bits = PageCategoryBits(engine, page);
  WriteTitle(engine, result, i, bits, xml);
  if (s.UseMetaFields == 1 && s.DisplayMetaFields == 1) WriteMetaFields(engine, page);
  WriteDescription(engine, xml);
  // The context snippets; a browse by meta fields alone has no words to show.
  if (s.DisplayContext == 1 && !engine.search.browseByMeta) {
    WriteContext(engine, result, b.title);
  }
  // In XML this call prints its elements straight away. In HTML it only fills b.infoLine, which
  // goes unused when the issue link is written instead.
  BuildInfoPieces(engine, result, xml);
  // The information line, unless the publication filters put the issue link
  // in its place.
  if (std::strstr(MetaParams(engine), "PDF_TYPE=") != nullptr) {
    WriteIssueLink(engine);
  } else if (!xml) {
    AppendResults(engine, "<div class=\"infoline\">%s</div>\n", b.infoLine);
  }
  if (xml) {
    Print(engine, "</item>\n");
  } else {
    AppendResults(engine, "</div>\n");
  }
  return true;
}

// Clearing the pointer makes a second call harmless, as closing the same stream twice is
// undefined.
void ClosePageFiles(SearchEngine& engine) {
  IndexState& index = engine.index;
  ClosePageText(engine);
  if (index.pageData != nullptr) {
    std::fclose(index.pageData);
    index.pageData = nullptr;
  }
}

}  // namespace

void BuildBlockLink(const SearchEngine& engine, const SearchResult& result, ResultTexts* block) {
  // This step writes block->link from scratch, so it has to run before the two PDF steps.
  BuildResultLink(engine, block->url, block->link, sizeof(block->link));
  ApplyPdfHighlight(engine, block);
  AddPdfPageFragment(engine, result, block);
}

RunStatus WriteResultBlocks(SearchEngine& engine, const SearchResult* results,
                            uint32_t resultCount) {
  const ResultWindow window =
      ResultWindowOf(engine.request.page, engine.request.perPage);
  // The loop ends at the window or the list, whichever is shorter: page 3 at 10 per page covers
  // positions 20 to 29, but with 25 results it stops after 24. A window wholly past the list
  // writes nothing and still counts as success.
  for (int64_t i = window.first; i < window.end && i < resultCount; ++i) {
    if (!WriteBlock(engine, results[i], i)) {
      ReportIndexError(engine, "%s", kCorruptIndexText);
      // RunSearch and RunSteps pass this status up, so page links, search time and log line are
      // skipped while the template step still runs.
      return RunStatus::kEndAfterTemplate;
    }
  }
  ClosePageFiles(engine);
  return RunStatus::kContinue;
}

}  // namespace kerv
