#ifndef KERV_LOG_SEARCH_LOG_H_
#define KERV_LOG_SEARCH_LOG_H_

// The search log: one line per completed search, appended to the file
// named by LogFileName (used as it is: a relative name is relative to the
// working directory of the process, never to a directory the request
// chooses). The line, fields separated by ", " and ended by CR LF:
//
//   2009-03-07, 14:05:09, 10.0.0.1, "red ""apples""", Matches = 3, AND,
//   PerPage = 10, PageNum = 0, "Cat = Fruit, Recipes", Time = 0.012, Rec = 1
//
// The date and time are local; the query is the normalised one with its
// double quotes doubled; PageNum is 0 when the request named no page; the
// categories field is "No cats" when categories are off and "Cat = All"
// (quoted) when all are searched.

#include <ctime>
#include <string>

#include "engine.h"

namespace kerv {

// The log line of the run for the local time `when`, CR LF included.
// Control characters (bytes below 32, and 127) of the client address and
// the query are written as spaces, so that a request cannot end the line
// or forge others.
std::string FormatLogLine(const SearchEngine& engine, const std::tm& when);

// The report text for the error code of a failed open of the log file,
// such as "No such file or directory. " for ENOENT, or
// "Unknown file error: N. ".
std::string LogOpenErrorText(int code);

// Appends the run's line to the log file with a single write to a file
// opened for appending (created when missing, never truncated), so that
// concurrent requests never mix their lines. When the file cannot be
// opened, prints the error text and the log-path message (inside
// kerv-error in XML mode); the search result is delivered all the same. A
// failed write after a successful open is not reported. The caller decides
// whether to log (Logging 1).
void WriteLogLine(SearchEngine& engine);

}  // namespace kerv

#endif  // KERV_LOG_SEARCH_LOG_H_
