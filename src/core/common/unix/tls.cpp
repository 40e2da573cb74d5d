/*
 * Wraps the thread-specific data keys of pthreads as 32-bit numbers, checking each against the
 * invalid key before use.
 */
#include "core/common/unix/tls.h"

#include <pthread.h>

#include "core/common/source_file.h"

namespace Common::Tls {
namespace {

constexpr SourceFile Source{"tls_unix"};

// `line` tells the reports of the three callers apart. A false result keeps the key from reaching
// pthreads.
bool CheckKey(uint32_t key, int line) {
  return Source.Check(key != OUT_OF_INDEXES, "key != Common::Tls::OUT_OF_INDEXES", line);
}

} // namespace

uint32_t Alloc(void (*destructor)(void*)) {
  pthread_key_t key = 0;
  return pthread_key_create(&key, destructor) == 0 ? key : OUT_OF_INDEXES;
}

bool Free(uint32_t key) { return CheckKey(key, 29) && pthread_key_delete(key) == 0; }

void* GetValue(uint32_t key) { return CheckKey(key, 35) ? pthread_getspecific(key) : nullptr; }

bool SetValue(uint32_t key, void* value) { return CheckKey(key, 41) && pthread_setspecific(key, value) == 0; }

} // namespace Common::Tls
