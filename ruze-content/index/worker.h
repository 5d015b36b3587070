// The extraction workers turn pending documents into text for the writer. Several run at once.
#pragma once

#include <string>

#include "ruze-content/index/shared.h"

namespace ruze::content::indexer {

// Returns when the job channel is closed and empty.
void worker_main(Shared& shared);

// Extracts the document with this key, if it is still pending.
void run_job(Shared& shared, const std::string& key);

}  // namespace ruze::content::indexer
