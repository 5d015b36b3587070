// References to COM objects, and memory that COM hands out.
#pragma once

#include <objbase.h>

#include <memory>

namespace ruze::desktop {

struct ReleaseObject {
  void operator()(IUnknown* object) const { object->Release(); }
};

template <class Interface>
using ComRef = std::unique_ptr<Interface, ReleaseObject>;

// A reference of our own to an object that is only lent.
template <class Interface>
ComRef<Interface> retain(Interface* object) {
  if (object) object->AddRef();
  return ComRef<Interface>(object);
}

struct FreeTaskMemory {
  void operator()(void* memory) const { CoTaskMemFree(memory); }
};

template <class T>
using TaskMemory = std::unique_ptr<T, FreeTaskMemory>;

inline bool enter_single_threaded_apartment() {
  return SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
}

}  // namespace ruze::desktop
