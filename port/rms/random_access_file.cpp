// The record-store files of the running suite over the file-system
// dispatcher (see port/random_access_file.h).
#include "port/random_access_file.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "ce/substrate/low_memory.h"
#include "port/support/strconv.h"
#include "storage/ojfs.h"
#include "storage/suitefiles.h"
#include "storage/suitestore.h"

namespace {

// The index keeps at most 63 bytes of a suite's name and vendor.
constexpr size_t kSuiteTextBytes = 63;
// Keeps the record files the VM opens in a singly linked list of low-memory nodes, with gHead and
// gTail marking its ends, and one remaining-quota counter for the running suite. Open appends a
// node and returns its address as the handle. Every other call first walks the list with that
// handle, so only nodes still linked are acted on. Writes and truncates charge growth beyond a
// node's known size to gQuota through chargeGrowth and give shrinkage back through refund.
// JkRandomAccessFileInitQuota must run first to set gQuota from the suite's files on disk.
constexpr int32_t kRecordKinds[] = {OJMS_KIND_RS1, OJMS_KIND_RS2, OJMS_KIND_RS3};
// Returned instead of -1 when the file is open but writing to it has not been enabled.
constexpr int32_t kWriteDisabled = -2;

RandomAccessFileNode* gHead = nullptr;
RandomAccessFileNode* gTail = nullptr;
// The bytes the running suite may still add; 0 until JkRandomAccessFileInitQuota sets it, and 0
// again after JkRandomAccessFileClearQuota.
int32_t gQuota = 0;

// The open node of a handle, or null.
RandomAccessFileNode* findNode(int32_t handle) {
  // A linear walk compares each node's converted address with the handle, so a handle never
  // returned, or whose node was unlinked, matches nothing.
  for (RandomAccessFileNode* node = gHead; node != nullptr; node = node->next.get())
    if (vsWord_fromPointer(node) == static_cast<VmWord>(handle)) return node;
  return nullptr;
}

std::u16string units(const uint16_t* text, int32_t length) {
  if (text == nullptr || length <= 0) return std::u16string();
  return std::u16string(reinterpret_cast<const char16_t*>(text), static_cast<size_t>(length));
}

// Charges the growth of the file to position end; false (nothing charged)
// when it exceeds the remaining quota.
bool chargeGrowth(RandomAccessFileNode* node, int64_t end) {
  // Only the part past the known size counts: with size 500 and end 650, growth is 150, the quota
  // drops by 150 and size becomes 650, while an end at 450 charges nothing.
  const int64_t growth = std::max<int64_t>(0, end - node->size);
  if (growth > gQuota) return false;
  gQuota -= static_cast<int32_t>(growth);
  node->size += static_cast<uint32_t>(growth);
  return true;
}

// Gives back the bytes a file loses when it shrinks or is emptied; the
// quota never passes the suite's whole quota.
void refund(int64_t bytes) {
  // The sum is taken in 64 bits and capped at 10240, so a refund can never lift the quota past the
  // suite's whole quota.
  if (bytes > 0) gQuota = static_cast<int32_t>(std::min<int64_t>(int64_t{gQuota} + bytes, kRecordStoreQuota));
}

// The URI of a record file kind (0 to 2) of the suite named by vendor and
// name; empty when there is none.
std::string recordPath(const uint16_t* vendor, int32_t vendorLength, const uint16_t* name, int32_t nameLength,
                       int32_t kind) {
  // kind indexes kRecordKinds, so values outside 0 to 2 must be refused before the lookup.
  if (vendor == nullptr || name == nullptr || vendorLength < 0 || nameLength < 0 || kind < 0 || kind > 2)
    return std::string();
  const std::string vendorText = WStringToUtf8(units(vendor, vendorLength));
  const std::string nameText = WStringToUtf8(units(name, nameLength));
  // The limit counts UTF-8 bytes, not units: a 64-letter ASCII name is refused, and so is a
  // shorter name whose letters take several bytes.
  if (vendorText.size() > kSuiteTextBytes || nameText.size() > kSuiteTextBytes) return std::string();
  const int32_t id = ojms_findSuite(nameText.c_str(), vendorText.c_str());
  if (id < 0) return std::string();
  return ojms_getSuiteFilePath(id, kRecordKinds[kind]);
}

void setWriteEnabled(const uint16_t* vendor, int32_t vendorLength, const uint16_t* name, int32_t nameLength,
                     uint32_t enabled) {
  for (int32_t kind = 0; kind < 3; ++kind) {
    // Each of the three kinds is resolved on its own; a kind without a path is skipped.
    const std::u16string path = Utf8ToWString(recordPath(vendor, vendorLength, name, nameLength, kind));
    if (path.empty()) continue;
    // Nodes match by an exact comparison of their stored units with the index's path, so a file
    // opened under another spelling of its URI keeps its flag; every node open on the same path is
    // set.
    for (RandomAccessFileNode* node = gHead; node != nullptr; node = node->next.get())
      if (node->nameLength == path.size() &&
          std::memcmp(node->name.get(), path.data(), path.size() * sizeof(char16_t)) == 0)
        node->writeEnabled = enabled;
  }
}

void freeNode(RandomAccessFileNode* node) {
  // The name copy is freed before the node that points to it.
  vsLow_free(node->name.get());
  vsLow_free(node);
}

}  // namespace

int32_t JkRandomAccessFileInitQuota() {
  // Reset first so a missing current suite leaves no quota over from an earlier suite.
  gQuota = 0;
  const int32_t id = ojms_getCurrentSuite();
  if (id < 0) return id;
  int32_t used = 0;
  for (int32_t kind : kRecordKinds) {
    const std::string path = ojms_getSuiteFilePath(id, kind);
    OjfsStat status{};
    // A file that is absent or cannot be stat'ed counts as 0 bytes; the sum saturates at
    // INT32_MAX.
    if (!path.empty() && ojfs_stat(path.c_str(), &status) == 0)
      used = static_cast<int32_t>(std::min<int64_t>(int64_t{used} + status.size, INT32_MAX));
  }
  const int32_t remaining =
      static_cast<int32_t>(std::max<int64_t>(int64_t{kRecordStoreQuota} - used, INT32_MIN));
  // With 4000 and 7000 bytes used, remaining is -760: that value is returned while gQuota becomes
  // 0.
  gQuota = std::max(remaining, 0);
  return remaining;
}

void JkRandomAccessFileClearQuota() { gQuota = 0; }

int32_t JkRandomAccessFileOpen(const uint16_t* name, int32_t length, int32_t mode) {
  // Indexed by the Java mode, so the range check below must pass first.
  static constexpr OjfsOpenMode kModes[] = {OJFS_READ_EXISTING, OJFS_CREATE_WRITE, 0x4004};
  if (name == nullptr || length <= 0 || mode < 0 || mode > 2) return -1;
  const std::string path = WStringToUtf8(units(name, length));
  OjfsStat status{};
  const bool exists = ojfs_stat(path.c_str(), &status) == 0;
  // Only create may open a file that is not there; read and read-write answer -1.
  if (!exists && mode != kRandomAccessFileCreate) return -1;
  auto* node = static_cast<RandomAccessFileNode*>(vsLow_alloc(sizeof(RandomAccessFileNode)));
  auto* copy = static_cast<uint16_t*>(vsLow_alloc(static_cast<size_t>(length) * sizeof(uint16_t)));
  // Both blocks are allocated before the file is opened, so a failed allocation leaves no open
  // file behind.
  if (node == nullptr || copy == nullptr) {
    vsLow_free(copy);
    vsLow_free(node);
    return -1;
  }
  const int32_t file = ojfs_open(path.c_str(), kModes[mode]);
  // A failed open frees both blocks, and nothing is linked.
  if (file < 0) {
    vsLow_free(copy);
    vsLow_free(node);
    return -1;
  }
  std::memcpy(copy, name, static_cast<size_t>(length) * sizeof(uint16_t));
  node->file = file;
  node->name = copy;
  node->nameLength = static_cast<uint32_t>(length);
  // Create-always leaves an empty file whatever the stat found, and the
  // bytes it held are free again.
  node->size = exists && mode != kRandomAccessFileCreate ? status.size : 0;
  // An existing 500-byte file opened with create gets size 0, and the quota gains its 500 bytes,
  // capped at 10240.
  if (exists && mode == kRandomAccessFileCreate) refund(status.size);
  // New nodes go to the tail, keeping the list in order of opening.
  if (gTail == nullptr) {
    gHead = node;
  } else {
    gTail->next = node;
  }
  gTail = node;
  return static_cast<int32_t>(vsWord_fromPointer(node));
}

int32_t JkRandomAccessFileClose(int32_t handle) {
  RandomAccessFileNode* previous = nullptr;
  RandomAccessFileNode* node = gHead;
  // previous trails node so that the match can be unlinked from the singly linked list.
  while (node != nullptr && vsWord_fromPointer(node) != static_cast<VmWord>(handle)) {
    previous = node;
    node = node->next.get();
  }
  if (node == nullptr) return -1;
  if (previous == nullptr) {
    gHead = node->next.get();
  } else {
    previous->next = node->next.get();
  }
  // Closing the last node moves the tail back to its predecessor, which is null when the list
  // becomes empty, as gHead then is.
  if (gTail == node) gTail = previous;
  // The node is closed and freed only after it is unlinked, so no later walk can reach it.
  ojfs_close(node->file);
  freeNode(node);
  return 0;
}

int32_t JkRandomAccessFileRead(int32_t handle, void* buffer, int32_t count) {
  RandomAccessFileNode* node = findNode(handle);
  if (node == nullptr || buffer == nullptr || count < 0) return -1;
  const int32_t read = ojfs_read(node->file, buffer, count);
  // Any negative answer from ojfs becomes -1; 0 is passed on as the end of the file.
  return read < 0 ? -1 : read;
}

int32_t JkRandomAccessFileWrite(int32_t handle, const void* buffer, int32_t count) {
  RandomAccessFileNode* node = findNode(handle);
  if (node == nullptr || buffer == nullptr || count < 0) return -1;
  const int32_t at = ojfs_tell(node->file);
  if (at < 0) return -1;
  // The quota is checked before the write-enabled flag, so an over-quota write to a disabled file
  // answers -1, while truncate checks the flag first. With size 6240, quota 0, position 6200 and
  // 41 bytes, growth 1 exceeds 0.
  if (std::max<int64_t>(0, int64_t{at} + count - node->size) > gQuota) return -1;
  if (node->writeEnabled == 0) return kWriteDisabled;
  const int32_t written = ojfs_write(node->file, buffer, count);
  // Whatever reached the file is charged, a failed write's part too.
  const int32_t end = ojfs_tell(node->file);
  // Growth is measured from the position after the write, so a write that stays inside the file
  // charges nothing.
  if (end >= 0) chargeGrowth(node, end);
  // Success needs every byte written and a readable position afterwards.
  return written == count && end >= 0 ? 0 : -1;
}

int32_t JkRandomAccessFileSeek(int32_t handle, int32_t offset, int32_t whence) {
  RandomAccessFileNode* node = findNode(handle);
  if (node == nullptr || whence < 0 || whence > 2) return -1;
  // whence reaches ojfs unchanged once the range check has passed.
  if (ojfs_seek(node->file, offset, whence) != 0) return -1;
  const int32_t at = ojfs_tell(node->file);
  return at < 0 ? -1 : at;
}

int32_t JkRandomAccessFileTruncate(int32_t handle, int32_t length) {
  RandomAccessFileNode* node = findNode(handle);
  if (node == nullptr || length < 0) return -1;
  if (node->writeEnabled == 0) return kWriteDisabled;
  // Only growth past the known size needs quota; a shrinking truncate always passes this check.
  if (std::max<int64_t>(0, int64_t{length} - node->size) > gQuota) return -1;
  if (ojfs_truncate(node->file, length) != 0) return -1;
  // After chargeGrowth the size is at least length, so the refund below is exactly the bytes cut
  // off: 6240 cut to 100 refunds 6140, while 0 grown to 1000 charges 1000 and refunds 0.
  chargeGrowth(node, length);
  refund(int64_t{node->size} - length);
  node->size = static_cast<uint32_t>(length);
  return 0;
}

void JkRandomAccessFileAddCount(int32_t handle, int32_t n) {
  RandomAccessFileNode* node = findNode(handle);
  // Counts below 1 are ignored, and the sum saturates at INT32_MAX.
  if (node != nullptr && n >= 1)
    node->counter = static_cast<int32_t>(std::min<int64_t>(int64_t{node->counter} + n, INT32_MAX));
}

void JkRandomAccessFileSubCount(int32_t handle, int32_t n) {
  RandomAccessFileNode* node = findNode(handle);
  // The counter never falls below 0: 1 minus 5 gives 0.
  if (node != nullptr) node->counter = static_cast<int32_t>(std::max<int64_t>(int64_t{node->counter} - n, 0));
}

int32_t JkRecordStoreGetSizeAvailable() {
  const int32_t id = ojms_getCurrentSuite();
  const std::string directory = id < 0 ? std::string() : ojms_getSuiteFilePath(id, OJMS_KIND_DIRECTORY);
  // -1 stands for unknown space, whether the suite or its directory is missing or ojfs cannot
  // tell.
  const int32_t free = directory.empty() ? -1 : ojfs_getFreeSpace(directory.c_str());
  // Unknown space with a quota of 10240 answers 10240; any free space above the quota still
  // answers the quota.
  return std::min(free < 0 ? kRecordStoreUnknownSpace : free, gQuota);
}

int32_t JkRecordStoreGetFilePath(const uint16_t* vendor, int32_t vendorLength, const uint16_t* name,
                                 int32_t nameLength, int32_t kind, uint16_t* buffer) {
  const std::u16string path = Utf8ToWString(recordPath(vendor, vendorLength, name, nameLength, kind));
  if (path.empty()) return -1;
  // A non-null buffer must hold the path's length plus one unit for the terminating 0.
  if (buffer == nullptr) return static_cast<int32_t>(path.size());
  std::memcpy(buffer, path.data(), path.size() * sizeof(char16_t));
  buffer[path.size()] = 0;
  return 0;
}

void JkRecordStoreEnableWrite(const uint16_t* vendor, int32_t vendorLength, const uint16_t* name,
                              int32_t nameLength) {
  setWriteEnabled(vendor, vendorLength, name, nameLength, 1);
}

void JkRecordStoreDisableWrite(const uint16_t* vendor, int32_t vendorLength, const uint16_t* name,
                               int32_t nameLength) {
  setWriteEnabled(vendor, vendorLength, name, nameLength, 0);
}

// Both parameters answer the same constant of 1024.
int32_t JkRandomAccessFileGetParamA() { return kRandomAccessFileParam; }
int32_t JkRandomAccessFileGetParamB() { return kRandomAccessFileParam; }
