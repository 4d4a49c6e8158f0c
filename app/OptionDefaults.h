#pragma once
// The built-in defaults of the update options, the lowest level of configuration.

namespace tarvik {

// Puts process.options back to the values every start begins with.
void SetDefaultOptions();

}  // namespace tarvik
