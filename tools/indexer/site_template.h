#ifndef KERV_INDEXER_SITE_TEMPLATE_H_
#define KERV_INDEXER_SITE_TEMPLATE_H_

// A results page in the site's own look, made from one of its pages: the
// page's head, header, navigation and footer are kept, the content of its
// <main> element is replaced by the result sections, and the site's own
// search form (the form with a kerv_query field), when it has one, by the
// search form's sections, so the visitor finds the query where they typed
// it. Relative addresses are made absolute: the results page is served from
// search.cgi's address, not from the page's.

#include <string>

namespace kerv {

struct SiteTemplateInput {
  std::string page;  // the page's bytes
  std::string pagePath;  // its path in the site folder, "about/index.html"
  std::string baseUrl;  // put in front of a site path to make its URL
  std::string style;  // CSS for the result sections, put into the head
  bool options = true;  // the advanced form: its choices behind "Options"
};

// Removes the "Options" disclosure of the search form from `templ`: a
// basic form has no choices to put there.
void RemoveFormOptions(std::string* templ);

// Builds the template. False with `error` when the page has no <main>
// element (nothing says where its content is) or no <head>.
bool MakeSiteTemplate(const SiteTemplateInput& in, std::string* templ, std::string* error);

}  // namespace kerv

#endif  // KERV_INDEXER_SITE_TEMPLATE_H_
