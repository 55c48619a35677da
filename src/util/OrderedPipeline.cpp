/*
 * Counts the threads a batch uses, one when processors are unknown.
 */
#include "util/OrderedPipeline.h"

#include <thread>

namespace qv {

int PipelineThreads() {
  const unsigned processors = std::thread::hardware_concurrency();
  return processors > 0 ? static_cast<int>(processors) : 1;
}

}  // namespace qv
