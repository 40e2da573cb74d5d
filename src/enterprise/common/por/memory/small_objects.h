#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace Por::Detail {

// Memory for the small objects of unit trees: units, properties and traits.
//
// A tree is mostly built in one go and freed in one go, and a general allocator spends as much on its millions of
// small blocks as the building does. Here objects are cut one after another from a chunk, each taking its size rounded
// up to eight bytes and no header; threads share a few chunks at a time, each thread always the same one. A chunk goes
// back to the system once it is full, or the module ends, and the last of its objects is freed, on whichever thread.
//
// The price: the room of a freed object is not used again, so an object that is kept keeps its chunk. That suits
// trees, which are freed whole, and the few units that live long.
//
// Larger objects go to the global operator new. Throws std::bad_alloc.
void* AllocateSmallObject(size_t size);
void FreeSmallObject(void* object, size_t size) noexcept;

// A class that derives from SmallObject<itself> takes its objects' memory from the small-object chunks.
template <typename Derived>
struct SmallObject {
  static void* operator new(size_t size) {
    static_assert(alignof(Derived) <= 8, "a chunk aligns objects to eight bytes");
    return AllocateSmallObject(size);
  }
  static void operator delete(void* object, size_t size) noexcept { FreeSmallObject(object, size); }
};

// For the holders' vectors, whose buffers live as long as their units. A buffer that a vector outgrew keeps its room
// until the chunk goes, so these suit vectors whose size is mostly known from the start.
template <typename T>
struct SmallObjectAllocator {
  using value_type = T;

  SmallObjectAllocator() noexcept = default;
  template <typename Other>
  SmallObjectAllocator(const SmallObjectAllocator<Other>&) noexcept {}

  T* allocate(size_t count) {
    static_assert(alignof(T) <= 8, "a chunk aligns objects to eight bytes");
    if (count > SIZE_MAX / sizeof(T))
      throw std::bad_array_new_length();
    return static_cast<T*>(AllocateSmallObject(count * sizeof(T)));
  }
  void deallocate(T* items, size_t count) noexcept { FreeSmallObject(items, count * sizeof(T)); }

  template <typename Other>
  bool operator==(const SmallObjectAllocator<Other>&) const noexcept {
    return true;
  }
};

template <typename T>
using SmallVector = std::vector<T, SmallObjectAllocator<T>>;

} // namespace Por::Detail
