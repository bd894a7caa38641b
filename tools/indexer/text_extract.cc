// Plain text documents.

#include "page_content.h"
#include "text_escape.h"

namespace kerv {

// Takes the first line with text as the title and gathers the following lines into paragraphs,
// which end at a blank line or at the end of the input. A title that fits in 200 bytes is not
// repeated in the blocks; empty input leaves both empty.
void ExtractPlainText(std::string_view bytes, PageContent* page) {
  *page = PageContent();
  if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
      static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF) {
    bytes.remove_prefix(3);
  }
  std::string converted;
  if (!IsValidUtf8(bytes)) {
    converted = Windows1252ToUtf8(bytes);
    // The view now points into the converted string, which therefore has to live as long as the
    // loop below.
    bytes = converted;
  }
  std::string paragraph;
  bool haveTitle = false;
  auto endParagraph = [&]() {
    std::string text = CollapseSpaces(paragraph);
    paragraph.clear();
    if (!text.empty()) page->blocks.push_back({BlockKind::kText, std::move(text)});
  };
  std::size_t pos = 0;
  // A last line without a line end sets pos to size + 1, which stops the loop.
  while (pos <= bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(pos, end - pos);
    const std::string trimmed = CollapseSpaces(line);
    if (!haveTitle) {
      if (!trimmed.empty()) {
        page->title = std::string(CutUtf8(trimmed, 200));
        haveTitle = true;
        // A first line too long for a title is a paragraph as well.
        if (page->title.size() < trimmed.size()) paragraph = trimmed + ' ';
      }
    } else if (trimmed.empty()) {
      endParagraph();
    } else {
      paragraph += trimmed;
      paragraph += ' ';
    }
    pos = end + 1;
  }
  endParagraph();
}

}  // namespace kerv
