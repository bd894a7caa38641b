#include "pdf_extract.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <poppler-version.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "png_writer.h"
#include "text_escape.h"

namespace kerv {
namespace {

// A page picture is never taller than this many times its width (a strip
// of a page of absurd shape is drawn instead).
constexpr int32_t kMaxThumbnailAspect = 4;
constexpr std::size_t kMaxMessageBytes = 300;

std::string Utf8(const poppler::ustring& text) {
  const poppler::byte_array bytes = text.to_utf8();
  std::string out(bytes.begin(), bytes.end());
  // Text boxes end with a NUL on some documents.
  while (!out.empty() && out.back() == '\0') out.pop_back();
  return out;
}

int32_t Points(double v) {
  if (!std::isfinite(v)) return 0;
  return static_cast<int32_t>(std::clamp(std::lround(v), 0L, 1000000L));
}

// poppler's complaints about a damaged file, gathered for one warning.
void CollectMessage(const std::string& message, void* closure) {
  auto* messages = static_cast<std::string*>(closure);
  if (messages->size() >= kMaxMessageBytes) return;
  if (!messages->empty()) *messages += "; ";
  *messages += message.substr(0, kMaxMessageBytes - std::min(messages->size(), kMaxMessageBytes));
}

// The words of a page, grouped into lines: a word starts a new line when
// it stands below the line's middle or to the left of the line's last word.
void ReadLines(const poppler::page& page, PdfPage* out, bool keepBoxes) {
  std::vector<poppler::text_box> boxes = page.text_list();
  PdfLine line;
  bool open = false;
  double lastRight = 0;
  double middle = 0;
  auto close = [&]() {
    if (!open) return;
    // Runs of white space (tabs, line ends) in a text box read as one space.
    line.text = CollapseSpaces(line.text);
    out->text += line.text;
    out->text += '\n';
    if (keepBoxes) out->lines.push_back(std::move(line));
    line = PdfLine();
    open = false;
  };
  for (const poppler::text_box& box : boxes) {
    const std::string word = Utf8(box.text());
    if (word.empty()) continue;
    const poppler::rectf r = box.bbox();
    if (open && (r.top() > middle || r.left() + 0.5 < lastRight - 1.0)) close();
    if (!open) {
      open = true;
      line.left = Points(r.left());
      line.top = Points(r.top());
      line.right = Points(r.right());
      line.bottom = Points(r.bottom());
      middle = (r.top() + r.bottom()) / 2;
    } else {
      line.left = std::min(line.left, Points(r.left()));
      line.top = std::min(line.top, Points(r.top()));
      line.right = std::max(line.right, Points(r.right()));
      line.bottom = std::max(line.bottom, Points(r.bottom()));
    }
    line.text += word;
    if (box.has_space_after()) line.text += ' ';
    lastRight = r.right();
  }
  close();
}

void RenderThumbnail(const poppler::page& page, int32_t width, PdfPage* out) {
  const poppler::rectf rect = page.page_rect();
  if (!(rect.width() > 1 && rect.height() > 1)) return;
  const double dpi = 72.0 * width / rect.width();
  const int32_t height =
      std::min<int32_t>(kMaxThumbnailAspect * width,
                        std::max<int32_t>(1, static_cast<int32_t>(rect.height() * dpi / 72.0)));
  poppler::page_renderer renderer;
  renderer.set_render_hint(poppler::page_renderer::antialiasing, true);
  renderer.set_render_hint(poppler::page_renderer::text_antialiasing, true);
  renderer.set_image_format(poppler::image::format_argb32);
  poppler::image image = renderer.render_page(&page, dpi, dpi, 0, 0, width, height);
  if (!image.is_valid() || image.width() <= 0 || image.height() <= 0) return;
  const int32_t w = image.width();
  const int32_t h = image.height();
  const int stride = image.bytes_per_row();
  const auto* data = reinterpret_cast<const unsigned char*>(image.const_data());
  std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
  for (int32_t y = 0; y < h; ++y) {
    const unsigned char* row = data + static_cast<std::ptrdiff_t>(y) * stride;
    for (int32_t x = 0; x < w; ++x) {
      // argb32 is stored as 32-bit words 0xAARRGGBB, little-endian; the
      // paper is white and opaque.
      const unsigned char* px = row + 4 * x;
      unsigned char* o = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      o[0] = px[2];
      o[1] = px[1];
      o[2] = px[0];
    }
  }
  out->thumbnailPng = EncodePngRgb(rgb.data(), static_cast<uint32_t>(w), static_cast<uint32_t>(h));
}

}  // namespace

std::string PdfReaderVersion() { return poppler::version_string(); }

bool ExtractPdf(std::string_view bytes, const PdfOptions& options, PdfDocument* document,
                std::string* error) {
  *document = PdfDocument();
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    *error = "too large for the PDF reader";
    return false;
  }
  poppler::set_debug_error_function(CollectMessage, &document->messages);
  std::unique_ptr<poppler::document> doc(
      poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
  bool ok = true;
  if (doc == nullptr) {
    *error = "not a PDF document that can be read";
    ok = false;
  } else if (doc->is_locked()) {
    *error = "the PDF document is encrypted";
    ok = false;
  }
  if (ok) {
    for (const std::string& key : doc->info_keys()) {
      std::string value = Utf8(doc->info_key(key));
      if (!value.empty()) document->info.emplace(key, std::move(value));
    }
    const time_t modified = doc->get_modification_date_t();
    const time_t created = doc->get_creation_date_t();
    document->date = modified > 0 ? modified : created > 0 ? created : -1;
    document->pageCount = std::max(0, doc->pages());
    const int32_t n = std::min(document->pageCount, std::max(0, options.maxPages));
    document->pages.resize(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      std::unique_ptr<poppler::page> page(doc->create_page(i));
      if (page == nullptr) continue;
      ReadLines(*page, &document->pages[static_cast<std::size_t>(i)], options.lineBoxes);
      if (options.thumbnailWidth > 0) {
        RenderThumbnail(*page, options.thumbnailWidth,
                        &document->pages[static_cast<std::size_t>(i)]);
      }
    }
  }
  // The messages' string belongs to this call: later messages (poppler
  // writes some when the document is closed) go to a string of their own,
  // kept short by CollectMessage.
  static std::string discarded;
  discarded.clear();
  poppler::set_debug_error_function(CollectMessage, &discarded);
  return ok;
}

}  // namespace kerv

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KERV_PDF_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(KERV_PDF_SANITIZED)
// fontconfig, which poppler asks for the fonts a document names, keeps what
// it loaded for the life of the process; the sanitizer builds would report
// that as a leak at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
