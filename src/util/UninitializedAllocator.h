#pragma once

#include <memory>
#include <new>
#include <utility>

namespace qv {

// An allocator whose containers leave new elements uninitialised when they
// grow without a value (resize(n)), for buffers that are written in full
// right after they are sized: decoding into a fresh bitmap then costs one
// pass over its memory instead of two. Growing with a value (assign(n, 0))
// still fills.
template <class T>
struct TUninitializedAllocator : std::allocator<T> {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = TUninitializedAllocator<U>;
  };

  TUninitializedAllocator() noexcept = default;
  template <class U>
  TUninitializedAllocator(const TUninitializedAllocator<U>&) noexcept {}

  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    if constexpr (sizeof...(Args) == 0) {
      ::new (static_cast<void*>(p)) U;
    } else {
      ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
  }
};

}  // namespace qv
