#ifndef KERV_OUTPUT_TEMPLATE_STEP_H_
#define KERV_OUTPUT_TEMPLATE_STEP_H_

// The template step: the last output step of every run that gets that far.

#include <cstdio>

#include "engine.h"

namespace kerv {

// XML mode: closes the channel and the rss element.
// HTML mode: prints search_template.html from the data directory, replacing
// each marker by its buffer. When the template cannot be opened it prints
// "Error: Could not open template file." and nothing of the buffers.
void RunTemplateStep(SearchEngine& engine);

// The HTML merge on an open template stream (exposed for tests): reads
// `tmpl` line by line in pieces of at most 1023 characters and prints each
// piece with its markers replaced.
void MergeTemplate(SearchEngine& engine, std::FILE* tmpl);

}  // namespace kerv

#endif  // KERV_OUTPUT_TEMPLATE_STEP_H_
