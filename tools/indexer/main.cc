// kerv-index: builds the data directory of search.cgi from a site folder.

#include <csignal>
#include <cstdio>
#include <string>

#include "deploy_check.h"
#include "indexer_config.h"
#include "indexer_run.h"
#include "settings_output.h"

namespace {

// Set by SIGINT and SIGTERM: the run stops after the current page and
// removes its unfinished output.
volatile std::sig_atomic_t interrupted = 0;

void OnSignal(int) { interrupted = 1; }

}  // namespace

int main(int argc, char** argv) {
  kerv::IndexerConfig config;
  kerv::CommandAction action;
  std::string error;
  if (!kerv::ParseCommandLine(argc - 1, argv + 1, &config, &action, &error)) {
    std::fprintf(stderr, "kerv-index: error: %s\n", error.c_str());
    return 2;
  }
  if (action == kerv::CommandAction::kHelp) {
    std::fputs(kerv::UsageText(), stdout);
    return 0;
  }
  if (action == kerv::CommandAction::kVersion) {
    std::printf("kerv-index %s\n", kerv::kIndexerVersion);
    return 0;
  }
  if (action == kerv::CommandAction::kCheck) {
    return kerv::CheckDataFolder(config.checkDir, kerv::LookUpWebUser(config.webUser), stdout);
  }
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  kerv::RunSummary summary;
  return kerv::RunIndexer(config, stdout, stderr, &summary, &interrupted);
}
