#ifndef KERV_INDEXER_OPENSEARCH_DESCRIPTION_H_
#define KERV_INDEXER_OPENSEARCH_DESCRIPTION_H_

// opensearch.xml: the OpenSearch description document that lets a browser
// offer the site's search in its address bar, and tells other programs
// where the HTML, RSS, JSON and suggestions answers are.

#include <string>

namespace kerv {

struct OpenSearchInput {
  std::string name;        // the site's name (ShortName is cut to 16 characters)
  std::string searchUrl;   // the address of search.cgi
};

// The address of search.cgi as a visitor's browser reaches it: link_back_url
// when it is a full address; otherwise that path (default "/search.cgi")
// behind the site's address when one is known, else the path alone.
std::string SearchProgramAddress(const std::string& linkBackUrl, const std::string& siteUrl);

// The document's bytes.
std::string OpenSearchDescription(const OpenSearchInput& in);

}  // namespace kerv

#endif  // KERV_INDEXER_OPENSEARCH_DESCRIPTION_H_
