// Finds a function that only newer versions of Windows, or only an optional library, have.
#pragma once

#include <windows.h>

#include <bit>

namespace ruze::platform {

// Null when the module or the function is missing. A bit cast, because GCC rightly warns about a
// cast between unrelated function types, and this one is meant.
template <class Function>
Function* find_function(HMODULE module, const char* name) {
  if (!module) return nullptr;
  return std::bit_cast<Function*>(GetProcAddress(module, name));
}

}  // namespace ruze::platform
