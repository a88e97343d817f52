// Natives of com.vostel.util.IntRingBuffer, the int ring through which
// event threads hand events of five ints to Java code.
//
//   buffer[0, length)      the ring's storage
//   currentFill            the ring size used for wrapping (<= length)
//   readIndex, writeIndex  the next int to read and to write, both below
//                          currentFill
//   dataCount              ints written and not yet read
//
// nInitialize() (static): looks the class and its five fields up once per
// run ("Could not get class %s." ends the VM when the class is missing, a
// missing field ends it as every field lookup does).
// nWrite(IntRingBuffer ring, int a, int b, int c, int d, int e) (static):
// appends the five ints in order, wrapping at currentFill, then
// dataCount += 5. A write that does not fit throws
// ArrayIndexOutOfBoundsException and changes nothing: currentFill <= 0, a
// write index below 0, fewer than five free ints (currentFill - dataCount),
// or a position at or past the buffer's length. A null ring or buffer
// throws NullPointerException.
// read() -> int: the int at readIndex, then readIndex wraps at currentFill
// and dataCount drops by one; IOException (no message) when dataCount is 0;
// ArrayIndexOutOfBoundsException, nothing changed, when readIndex lies
// outside the buffer or currentFill <= 0.
#pragma once

#include <cstdint>

inline constexpr int32_t kVsIntRingBuffer_eventInts = 5;

extern "C" void Java_com_vostel_util_IntRingBuffer_nInitialize();
extern "C" void Java_com_vostel_util_IntRingBuffer_nWrite();
extern "C" void Java_com_vostel_util_IntRingBuffer_read();
