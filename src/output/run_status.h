#ifndef KERV_OUTPUT_RUN_STATUS_H_
#define KERV_OUTPUT_RUN_STATUS_H_

// How the run goes on after a step. The steps of every folder return it, and
// what it decides is how much of the page is still written, so it lives with
// the writers, below every step.

namespace kerv {

enum class RunStatus {
  // Go on with the next step.
  kContinue,
  // End the run, but still run the template step: the HTML page shows the
  // form and whatever was written so far; an XML document is closed. Used by
  // the early ends and by most index and search errors (their report has
  // already been printed).
  kEndAfterTemplate,
  // End the run at once, without the template step: the response is the
  // CGI header and what was printed so far (for errors after which no page
  // can be assembled).
  kEndNow,
};

}  // namespace kerv

#endif  // KERV_OUTPUT_RUN_STATUS_H_
