// The record-store files of the running suite: its ".rs1" to ".rs3" files
// opened as random-access files, writing allowed only on files whose
// writing was enabled, and the suite's space quota of 10240 bytes for the
// three files together.
//
// Each open file is a node handed to Java as an int (the node's address,
// low memory, through the checked conversion). Nodes form one list in
// order of opening; every function first finds its handle in that list,
// so a closed or forged handle answers -1 and never reaches freed memory.
//
//   node: | file | name | name length | write enabled | size | counter | next |
//           ojfs   UTF-16 copy (low)   0 when opened   known  for Java
//
// Invariants: the remaining quota is never negative; a write or truncate
// that would grow the file beyond its known size by more than the
// remaining quota is refused before anything changes; the known size only
// grows while the node is open (a truncate sets it), and growth is charged
// once; bytes a truncate cuts off, or a create-always open empties, are
// given back at once (a deleted store's space is free in the same run).
// Only the VM thread calls these functions.
//
// The x86-64 port implements them over the file-system dispatcher; the
// armel test port answers as a device without record files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ce/substrate/vm_word.h"

struct RandomAccessFileNode {
  int32_t file;
  VmPtr<uint16_t> name;
  uint32_t nameLength;
  uint32_t writeEnabled;
  uint32_t size;
  int32_t counter;
  VmPtr<RandomAccessFileNode> next;
};
static_assert(sizeof(RandomAccessFileNode) == 28);
static_assert(offsetof(RandomAccessFileNode, size) == 16 && offsetof(RandomAccessFileNode, next) == 24);

// Open modes of Java: read an existing file, create or replace it for
// writing, read and write an existing file.
constexpr int32_t kRandomAccessFileRead = 0;
constexpr int32_t kRandomAccessFileCreate = 1;
constexpr int32_t kRandomAccessFileReadWrite = 2;

constexpr int32_t kRecordStoreQuota = 10240;
// The answer of JkRecordStoreGetSizeAvailable when the storage cannot say
// how much space it has left (still bounded by the quota).
constexpr int32_t kRecordStoreUnknownSpace = 30720;
constexpr int32_t kRandomAccessFileParam = 1024;

// The quota of the current suite from the sizes of its record files: the
// remaining quota becomes 10240 minus their sum (0 when negative); returns
// the unclamped difference, or the suite id when it is negative (then the
// quota is 0).
int32_t JkRandomAccessFileInitQuota();
void JkRandomAccessFileClearQuota();

// name: UTF-16 units of a storage URI; mode as above. The node or -1.
int32_t JkRandomAccessFileOpen(const uint16_t* name, int32_t length, int32_t mode);
// 0, or -1 when the handle is not an open node.
int32_t JkRandomAccessFileClose(int32_t handle);
// Bytes read, 0 at the end of the file, -1 on failure.
int32_t JkRandomAccessFileRead(int32_t handle, void* buffer, int32_t count);
// 0, -1 (quota, failure) or -2 (writing not enabled).
int32_t JkRandomAccessFileWrite(int32_t handle, const void* buffer, int32_t count);
// whence 0 start, 1 current, 2 end: the new position, or -1.
int32_t JkRandomAccessFileSeek(int32_t handle, int32_t offset, int32_t whence);
// 0, -1 (quota, failure) or -2 (writing not enabled).
int32_t JkRandomAccessFileTruncate(int32_t handle, int32_t length);
void JkRandomAccessFileAddCount(int32_t handle, int32_t n);
void JkRandomAccessFileSubCount(int32_t handle, int32_t n);

// The bytes the current suite may still add: the smaller of the storage's
// free space (30720 when unknown) and the remaining quota.
int32_t JkRecordStoreGetSizeAvailable();
// The URI of record file kind (0 to 2) of the suite named by vendor and
// name: with a null buffer its length in UTF-16 units, else 0 with the
// units and a terminating 0 in buffer; -1 for an unknown suite or kind.
int32_t JkRecordStoreGetFilePath(const uint16_t* vendor, int32_t vendorLength, const uint16_t* name,
                                 int32_t nameLength, int32_t kind, uint16_t* buffer);
// Sets or clears the write-enabled flag of the suite's open record files.
void JkRecordStoreEnableWrite(const uint16_t* vendor, int32_t vendorLength, const uint16_t* name,
                              int32_t nameLength);
void JkRecordStoreDisableWrite(const uint16_t* vendor, int32_t vendorLength, const uint16_t* name,
                               int32_t nameLength);

int32_t JkRandomAccessFileGetParamA();
int32_t JkRandomAccessFileGetParamB();
