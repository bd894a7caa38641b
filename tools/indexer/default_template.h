#ifndef KERV_INDEXER_DEFAULT_TEMPLATE_H_
#define KERV_INDEXER_DEFAULT_TEMPLATE_H_

// The default search_template.html that the indexer writes into a data
// directory when the configuration names no template of its own.

namespace kerv {

extern const char kDefaultSearchTemplate[];

// The style of the search form and the result sections (data/results.css),
// for a results page made from one of the site's own pages.
extern const char kResultsStyle[];

}  // namespace kerv

#endif  // KERV_INDEXER_DEFAULT_TEMPLATE_H_
