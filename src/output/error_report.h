#ifndef KERV_OUTPUT_ERROR_REPORT_H_
#define KERV_OUTPUT_ERROR_REPORT_H_

// Error reports of the run's steps (index files, query, search, suggestions).
// They go straight to the output, never into the template buffers, so in
// HTML mode they stand before the page; in XML mode they are wrapped in the
// error element.

#include "engine.h"

namespace kerv {

// The text shown when an index file is missing or unreadable.
inline constexpr char kMissingIndexFilesText[] =
    "Can not find one or more of the Kerv index files.<br />Please make sure the generated "
    "index files are uploaded to the same path as this search script.<br />Also check file "
    "permissions have been set to allow reading.<br />\n";

// The text shown when the settings describe an index the files cannot be:
// a width, count or limit outside what the files hold.
inline constexpr char kInvalidSettingsText[] =
    "Unable to load settings.kdat file.<br />The file appears to be invalid and may have been "
    "corrupted.";

// Prints a formatted report; in XML mode it is enclosed in "<kerv-error>" and
// "</kerv-error>\n". A report longer than kIndexErrorSize - 1 is cut. For a
// JSON answer the first report is noted instead (status 500) and nothing is
// printed.
void ReportIndexError(SearchEngine& engine, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Prints "Unable to open <name><br /><system text><br />Check file
// permissions and that file exists" as an error report, with the system's
// text for the current errno.
void ReportCannotOpen(SearchEngine& engine, const char* name);

}  // namespace kerv

#endif  // KERV_OUTPUT_ERROR_REPORT_H_
