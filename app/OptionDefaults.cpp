/*
 * Resets process.options to a default-constructed UpdateOptions, discarding what it held.
 */
#include "app/OptionDefaults.h"

#include "core/ProcessState.h"

namespace tarvik {

void SetDefaultOptions() { process.options = UpdateOptions{}; }

}  // namespace tarvik
