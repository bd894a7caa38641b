/*
 * Takes a request through decoding, path checks, preparation and search, printing an answer when
 * decoding, paths or selections fail. The steps share engine.request, where the answer format and
 * paths must be set before PrepareEngine uses them. From PrepareEngine on, control always reaches
 * the common clean-up at the end.
 */
#include "run/request_driver.h"

#include "cgi/program_paths.h"
#include "cgi/request_reader.h"
#include "output/json_text.h"
#include "output/page_frame.h"
#include "output/writers.h"
#include "run/engine_run.h"
#include "run/prepare_engine.h"

namespace kerv {
namespace {

void WriteRefusal(SearchEngine& engine, PathResult result) {
  const char* text =
      result == PathResult::kMissingBookcode
          ? "Error: The request names no collection (bookcode is missing)."
          : "Error: The collection path of the request is not valid (root and "
            "bookcode must name folders below the web site).";
  if (engine.request.format != AnswerFormat::kPage) {
    PrintJsonError(engine, 400, text);
    return;
  }
  WriteHtmlHeader(engine);
  Print(engine, "%s", text);
}

}  // namespace

int RunRequest(SearchEngine& engine, const char* program_path, const CgiRequest& request,
               const char* remote_addr) {
  FormData* form = DecodeForm(request);
  if (form == nullptr) {
    WriteHtmlHeader(engine);
    Print(engine, "<H3>%s</H3>%c", FormResultMessage(LastFormResult()), '\n');
    return 1;
  }
  RequestValues& params = engine.request;
  // Read before the paths, because WriteRefusal and the settings failure report choose between
  // JSON and HTML by it.
  params.format = ReadAnswerFormat(form);
  PathResult paths = SetProgramPaths(program_path, form, &params);
  if (paths != PathResult::kOk) {
    // Refused before any file is opened: no search, but a clear answer.
    WriteRefusal(engine, paths);
    // Only the form needs freeing here: the selections and output buffers are not made yet.
    FreeForm(form);
    return 0;
  }
  // A false result does not return at once: the later steps still run, RunEngine is skipped, and
  // the frees below happen on either outcome.
  const bool loaded = PrepareEngine(engine);
  ReadRequestValues(form, remote_addr, &params);
  SelectionResult selections = ReadSelections(form, engine.settings, &params);
  if (selections != SelectionResult::kOk && loaded && params.format != AnswerFormat::kPage) {
    PrintJsonError(engine, 500, "Error: Memory Allocation Error");
  } else if (selections != SelectionResult::kOk) {
    WriteHtmlHeader(engine);
    Print(engine, "Error: Memory Allocation Error");
  } else if (loaded) {
    RunEngine(engine);
  }
  FreeSelections(&params);
  FreeForm(form);
  ReleaseEngine(engine);
  return 0;
}

}  // namespace kerv
