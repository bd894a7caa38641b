#ifndef KERV_SEARCH_SEARCH_STATUS_H_
#define KERV_SEARCH_SEARCH_STATUS_H_

// How the run goes on after a search step.

namespace kerv {

enum class SearchStatus {
  kOk,             // go on
  kEndAfterFrame,  // the error is reported; complete the page frame and end
  kEndNow,         // the error is reported; end without a results page
};

}  // namespace kerv

#endif  // KERV_SEARCH_SEARCH_STATUS_H_
