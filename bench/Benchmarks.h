// Registers every benchmark on the generated logs.
#pragma once

#include "BenchLogs.h"

#include <vector>

namespace ridgel::bench {

// The logs must exist; each benchmark loads what it needs the first time it runs.
void registerBenchmarks(const std::vector<BenchLog>& logs);

} // namespace ridgel::bench
