// Finds a function that only newer versions of Windows, or only an optional library, have.
#pragma once

#include <windows.h>

namespace ruze::platform {

// Null when the module or the function is missing. The cast goes through `void*` because GCC
// rightly warns about a cast between unrelated function types, and this one is meant.
template <class Function>
Function* find_function(HMODULE module, const char* name) {
  if (!module) return nullptr;
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace ruze::platform
