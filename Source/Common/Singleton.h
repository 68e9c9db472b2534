#pragma once
// Singleton<T>: a process-wide record of which exactly one instance may exist.
// A second instance is reported ("sSingleton == _null") and never replaces the
// first one.
#include "Common/Assert.h"

namespace Nivra {

template <typename T>
class Singleton {
 public:
  static T* Instance() { return sSingleton; }

 protected:
  Singleton() {
    if (NIVRA_CHECK(sSingleton == nullptr, "sSingleton == _null")) sSingleton = static_cast<T*>(this);
  }
  ~Singleton() {
    if (sSingleton == static_cast<T*>(this)) sSingleton = nullptr;
  }
  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;

 private:
  static inline T* sSingleton = nullptr;
};

}  // namespace Nivra
