// The dispatch thread turns requests into jobs for the workers and deletions for the writer. It
// alone decides whether a document needs extracting.
#pragma once

#include "ruze-content/index/shared.h"

namespace ruze::content::indexer {

// Returns when the inbox is closed, or at the first request after a stop.
void dispatch_main(Shared& shared);

void dispatch_request(Shared& shared, ContentRequest request);

}  // namespace ruze::content::indexer
