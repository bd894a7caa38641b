#ifndef KERV_INDEXER_RUN_FINGERPRINT_H_
#define KERV_INDEXER_RUN_FINGERPRINT_H_

// What a run's output depends on besides the files it reads: the
// configuration and the program itself. A record of an earlier run is used
// only when its fingerprint is this run's: any changed setting (or a new
// kerv-index) has every file read again.

#include <cstdint>
#include <string>

#include "indexer_config.h"

namespace kerv {

// `settingsBytes` is the settings file the configuration makes (it holds the
// texts of the language file too). The options that change only how a run
// goes (quiet, incremental, full_run, check, web_user, index_memory) are
// left out.
uint64_t RunFingerprint(const IndexerConfig& config, const std::string& settingsBytes);

}  // namespace kerv

#endif  // KERV_INDEXER_RUN_FINGERPRINT_H_
