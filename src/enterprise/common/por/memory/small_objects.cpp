#include "enterprise/common/por/memory/small_objects.h"

#include <pthread.h>
#include <sanitizer/asan_interface.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <type_traits>

namespace Por::Detail {
namespace {

constexpr size_t ChunkSize = size_t{64} * 1024;
constexpr size_t Granule = 8;
constexpr size_t LargestSmallObject = 512;

// At the start of each chunk, which is aligned to its size, so that an object finds it from its own address.
struct alignas(64) Chunk {
  // The objects that a chunk could ever hold, and one more: what a chunk counts while a cursor still cuts from it.
  // Each free takes one off, and the cursor, as it moves on, takes off what it did not cut, so that the count
  // reaches zero with the last free and never before. Cutting leaves the count alone.
  static constexpr uint32_t Bias = ChunkSize / Granule + 1;

  explicit Chunk(uint32_t objects) : count(objects) {}

  std::atomic<uint32_t> count;
};
static_assert(sizeof(Chunk) < ChunkSize && LargestSmallObject < ChunkSize - sizeof(Chunk));

Chunk& ChunkOf(void* object) {
  const uintptr_t offset = reinterpret_cast<uintptr_t>(object) & (ChunkSize - 1);
  return *reinterpret_cast<Chunk*>(static_cast<char*>(object) - offset);
}

void Release(Chunk& chunk, uint32_t count) noexcept {
  if (chunk.count.fetch_sub(count, std::memory_order_acq_rel) != count)
    return;
  ASAN_UNPOISON_MEMORY_REGION(&chunk, ChunkSize);
  chunk.~Chunk();
  std::free(&chunk);
}

Chunk& NewChunk(uint32_t count) {
  void* memory = nullptr;
  if (posix_memalign(&memory, ChunkSize, ChunkSize) != 0)
    throw std::bad_alloc();
  auto* chunk = new (memory) Chunk(count);
  ASAN_POISON_MEMORY_REGION(chunk + 1, ChunkSize - sizeof(Chunk));
  return *chunk;
}

// What the threads cut from: a few cursors, each behind its own lock, each thread always at the same one. A cursor
// kept by each thread would need the end of the thread to give its chunk back, and a destructor per thread keeps a
// module loaded for as long as any thread that ran it lives.
struct Cursor {
  std::mutex lock;
  Chunk* chunk = nullptr;
  char* next = nullptr;
  char* end = nullptr;
  uint32_t cut = 0;
  bool closed = false; // Once the module's static objects end.

  void Retire() noexcept {
    if (chunk)
      Release(*chunk, Chunk::Bias - cut);
    chunk = nullptr;
    next = end = nullptr;
    cut = 0;
  }
};
// So that cursors serve every static destructor, in whatever order they run.
static_assert(std::is_trivially_destructible_v<Cursor>);

constexpr uint32_t CursorCount = 16;
constinit Cursor Cursors[CursorCount];

// By the thread's identity, spread by a multiplicative hash. The module keeps no thread-local variable: in a module
// that the host loads and unloads, the dynamic loader gives each thread its own at its first use, and ThreadSanitizer
// fails to follow that across repeated loads.
Cursor& CursorOfThisThread() noexcept {
  const auto identity = static_cast<uint64_t>(pthread_self());
  return Cursors[(identity * 0x9E3779B97F4A7C15u) >> 60];
}
static_assert(CursorCount == 16, "the hash keeps four bits");

// As the module is unloaded or the process ends, the cursors give their chunks back. Objects made afterwards, as other
// static objects end, take a chunk each.
struct CursorsCloser {
  constexpr CursorsCloser() noexcept = default;
  ~CursorsCloser() {
    for (Cursor& cursor : Cursors) {
      const std::lock_guard lock(cursor.lock);
      cursor.Retire();
      cursor.closed = true;
    }
  }
};
constinit CursorsCloser Closer;

void* Cut(Cursor& cursor, size_t size) noexcept {
  void* object = cursor.next;
  cursor.next += size;
  ++cursor.cut;
  ASAN_UNPOISON_MEMORY_REGION(object, size);
  return object;
}

[[gnu::noinline]] void* CutFromNewChunk(Cursor& cursor, size_t size) {
  if (cursor.closed) {
    void* alone = &NewChunk(1) + 1;
    ASAN_UNPOISON_MEMORY_REGION(alone, size);
    return alone;
  }
  Chunk& chunk = NewChunk(Chunk::Bias);
  cursor.Retire();
  cursor.chunk = &chunk;
  cursor.next = reinterpret_cast<char*>(&chunk + 1);
  cursor.end = reinterpret_cast<char*>(&chunk) + ChunkSize;
  return Cut(cursor, size);
}

} // namespace

void* AllocateSmallObject(size_t size) {
  if (size > LargestSmallObject)
    return ::operator new(size);
  size = (size + Granule - 1) & ~(Granule - 1);
  Cursor& cursor = CursorOfThisThread();
  const std::lock_guard lock(cursor.lock);
  if (static_cast<size_t>(cursor.end - cursor.next) < size)
    return CutFromNewChunk(cursor, size);
  return Cut(cursor, size);
}

void FreeSmallObject(void* object, size_t size) noexcept {
  if (!object)
    return;
  if (size > LargestSmallObject) {
    ::operator delete(object);
    return;
  }
  ASAN_POISON_MEMORY_REGION(object, (size + Granule - 1) & ~(Granule - 1));
  Release(ChunkOf(object), 1);
}

} // namespace Por::Detail
