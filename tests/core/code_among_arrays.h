// Compiled-code blocks among int arrays: the heap with which the
// collector's tests check that compiled code keeps pages of its own
// (java_heap.h). An Object[] in a handle holds the slots; each round drops
// about a third of their objects and fills the empty slots again, a third
// of them with blocks (contents of less than a page, of exactly a page and
// of several pages), the rest with int arrays (every fourth one ending
// where the next page starts), garbage in front of half of them. Each
// object holds its slot's index in its first word of contents. A fixed
// seed lays the same heap in every run.
#pragma once

#include <cstdint>

#include "vm/core/model/handles.h"

class CodeAmongArrays {
 public:
  static constexpr int32_t kSlots = 80;

  CodeAmongArrays();
  ~CodeAmongArrays();
  CodeAmongArrays(const CodeAmongArrays&) = delete;
  CodeAmongArrays& operator=(const CodeAmongArrays&) = delete;

  // One round of drops and new objects (a failed allocation is a test
  // failure).
  void churn();
  // The slot's object, 0 when empty.
  VmRef at(int32_t slot) const;
  VmRef holder() const { return slots_.object; }

  static bool isBlock(VmRef object);
  // The slot index the object holds.
  static int32_t marker(VmRef object);

 private:
  uint32_t pick(uint32_t n);

  VmHandle slots_;
  uint32_t seed_ = 2024;
};
