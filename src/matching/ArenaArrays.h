#pragma once
#include <cstddef>
#include <new>
#include <type_traits>

#include "platform/OvMaquinaVirtualBase.h"

// Typed arrays in the platform arena. Sizes are rounded up to 16 bytes so
// every block stays aligned; a request the arena cannot serve throws, so that
// an engine is never built with a missing table.
template <typename T>
T* take_arena_array(OvMaquinaVirtualBase& platform, size_t count) {
  static_assert(std::is_trivially_destructible_v<T>, "arena blocks are returned, never destroyed");
  const size_t bytes = (count * sizeof(T) + 15) / 16 * 16;
  if (bytes == 0 || bytes > 0x7fffffff) throw std::bad_alloc();
  unsigned char* block = platform.alocaMemoria(static_cast<int>(bytes));
  if (!block) throw std::bad_alloc();
  return new (block) T[count];
}

template <typename T>
void return_arena_array(OvMaquinaVirtualBase& platform, T* array, size_t count) {
  if (array) platform.liberaMemoria(reinterpret_cast<unsigned char*>(array),
                                    static_cast<int>(count * sizeof(T)));
}
