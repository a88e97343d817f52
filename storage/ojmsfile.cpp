// Record field codec, last error and whole-file helpers of the suite
// storage (see ojmsfile.h).
#include "storage/ojmsfile.h"

#include <cstdio>
#include <cstring>

#include "storage/ojfs.h"

namespace {

// The storage layer's last-error word for the whole process; no function here clears it on
// success.
int32_t gLastError = OJMS_ERR_NONE;

// Byte count of the fixed-size types; 0 for the run.
constexpr int32_t kFieldBytes[] = {1, 1, 2, 4, 0};
// Indexed by field type, so there is one entry per type.
static_assert(sizeof(kFieldBytes) / sizeof(kFieldBytes[0]) == OJMS_FIELD_BYTES + 1);

// Compares bytes with length - offset so no sum can overflow. With length 10, offset 8 and bytes
// 4, the test 4 <= 2 fails.
bool fieldFits(int32_t length, int32_t offset, int32_t bytes) {
  return offset >= 0 && bytes >= 0 && offset <= length && bytes <= length - offset;
}

}  // namespace

int32_t ojms_getField(const uint8_t* buffer, int32_t length, int32_t offset, int32_t type, void* value,
                      int32_t count) {
  // The type is checked first, so kFieldBytes is indexed in range. For BYTES, count is the size,
  // and a negative count fails fieldFits.
  if (type < 0 || type > OJMS_FIELD_BYTES) return -2;
  const int32_t bytes = type == OJMS_FIELD_BYTES ? count : kFieldBytes[type];
  if (!fieldFits(length, offset, bytes)) return -1;
  const uint8_t* p = buffer + offset;
  switch (type) {
    case OJMS_FIELD_BOOL:
      *static_cast<uint32_t*>(value) = p[0] == 1 ? 1 : 0;
      break;
    case OJMS_FIELD_U8:
      *static_cast<uint32_t*>(value) = p[0];
      break;
    case OJMS_FIELD_U16:
      *static_cast<uint32_t*>(value) = static_cast<uint32_t>(p[0] | p[1] << 8);
      break;
    case OJMS_FIELD_I32:
      *static_cast<uint32_t*>(value) = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                       static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
      break;
    default:
      // Only BYTES reaches here; a count of 0 copies nothing and returns offset.
      if (bytes > 0) std::memcpy(value, p, static_cast<size_t>(bytes));
      break;
  }
  // An I32 at offset 6 returns 10, the next field's offset, so calls can be chained.
  return offset + bytes;
}

int32_t ojms_putField(uint8_t* buffer, int32_t length, int32_t offset, int32_t type, const void* value,
                      int32_t count) {
  if (type < 0 || type > OJMS_FIELD_BYTES) return -2;
  const int32_t bytes = type == OJMS_FIELD_BYTES ? count : kFieldBytes[type];
  if (!fieldFits(length, offset, bytes)) return -1;
  uint8_t* p = buffer + offset;
  if (type == OJMS_FIELD_BYTES) {
    if (bytes > 0) std::memcpy(p, value, static_cast<size_t>(bytes));
    return offset + bytes;
  }
  // Types 0 to 3 all read value as a 32-bit word. U8 and U16 keep only its low bytes: 0x12345 as
  // U16 stores 0x45, 0x23.
  const uint32_t v = *static_cast<const uint32_t*>(value);
  switch (type) {
    case OJMS_FIELD_BOOL:
      // Only a value of exactly 1 is stored as 1.
      p[0] = v == 1 ? 1 : 0;
      break;
    case OJMS_FIELD_U8:
      p[0] = static_cast<uint8_t>(v);
      break;
    case OJMS_FIELD_U16:
      p[0] = static_cast<uint8_t>(v);
      p[1] = static_cast<uint8_t>(v >> 8);
      break;
    default:
      // Only I32 reaches here; it is stored little-endian.
      for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
      break;
  }
  return offset + bytes;
}

int32_t ojms_getLastError() { return gLastError; }
void ojms_setLastError(int32_t code) { gLastError = code; }
// Lets a caller fail in one statement: return ojms_fail(code).
int32_t ojms_fail(int32_t code) {
  gLastError = code;
  return -1;
}

void ojms_copyTextField(char* out, const uint8_t* field, int32_t fieldBytes) {
  if (fieldBytes <= 0) return;
  // The whole field is copied and its last byte then forced to 0, so out is terminated even when
  // the field was full.
  std::memcpy(out, field, static_cast<size_t>(fieldBytes));
  out[fieldBytes - 1] = '\0';
}

void ojms_storeTextField(uint8_t* field, const char* text, int32_t fieldBytes) {
  if (fieldBytes <= 0) return;
  // Zero-filled first so the bytes after the text are 0. strnlen caps the copy at fieldBytes - 1,
  // so longer text is cut and the last byte stays 0.
  std::memset(field, 0, static_cast<size_t>(fieldBytes));
  const size_t n = strnlen(text, static_cast<size_t>(fieldBytes - 1));
  std::memcpy(field, text, n);
}

namespace {

// Reads up to capacity bytes from an open file's position and closes it. A
// read that comes short has reached the end (ojfs.h): no second read to be
// told so.
int32_t readAndClose(OjfsHandle h, uint8_t* buffer, int32_t capacity) {
  // A capacity of 0 gives 0 without a read. The handle is closed whatever the read answered.
  const int32_t n = capacity > 0 ? ojfs_read(h, buffer, capacity) : 0;
  ojfs_close(h);
  return n >= 0 ? n : ojms_fail(OJMS_ERR_FILE);
}

}  // namespace

int32_t ojms_readFileHead(const char* uri, uint8_t* buffer, int32_t capacity) {
  const OjfsHandle h = ojfs_open(uri, OJFS_READ_EXISTING);
  if (h < 0) return ojms_fail(OJMS_ERR_FILE);
  return readAndClose(h, buffer, capacity);
}

int32_t ojms_readOptionalFile(const char* uri, uint8_t* buffer, int32_t capacity) {
  const OjfsHandle h = ojfs_open(uri, OJFS_READ_EXISTING);
  if (h >= 0) return readAndClose(h, buffer, capacity);
  // The stat runs only after the open has failed, telling an absent file from one present but
  // unopenable.
  return ojms_fileSize(uri) < 0 ? kOjmsAbsent : ojms_fail(OJMS_ERR_FILE);
}

int32_t ojms_readBoundedFile(const char* uri, uint8_t* buffer, int32_t capacity) {
  const OjfsHandle h = ojfs_open(uri, OJFS_READ_EXISTING);
  if (h < 0) return ojms_fail(OJMS_ERR_FILE);
  OjfsStat status{};
  // The size comes from the open handle; a file larger than capacity fails before any read,
  // otherwise exactly its size is requested.
  if (ojfs_fstat(h, &status) != 0 || status.size > static_cast<uint32_t>(capacity)) {
    ojfs_close(h);
    return ojms_fail(OJMS_ERR_FILE);
  }
  return readAndClose(h, buffer, static_cast<int32_t>(status.size));
}

int32_t ojms_fileSize(const char* uri) {
  OjfsStat status{};
  if (ojfs_stat(uri, &status) != 0) return -1;
  // Sizes above the int32 range are reported as -1, the same as a failed stat.
  return status.size > 0x7fffffffu ? -1 : static_cast<int32_t>(status.size);
}

int32_t ojms_writeFlushedFile(const char* uri, const uint8_t* data, int32_t length) {
  const OjfsHandle h = ojfs_open(uri, OJFS_CREATE_WRITE);
  if (h < 0) return ojms_fail(OJMS_ERR_FILE);
  // Flushes only after a complete write; the close is attempted even when writing failed, and
  // success needs all three.
  const bool written = ojfs_write(h, data, length) == length && ojfs_flush(h) == 0;
  const bool closed = ojfs_close(h) == 0;
  return written && closed ? 0 : ojms_fail(OJMS_ERR_FILE);
}

int32_t ojms_writeWholeFile(const char* uri, const uint8_t* data, int32_t length) {
  char temp[kOjfsUriBytes];
  if (std::snprintf(temp, sizeof temp, "%s.tmp", uri) >= static_cast<int>(sizeof temp)) {
    return ojms_fail(OJMS_ERR_PARAMETER);
  }
  // The temporary is removed on either failure, and the target is not changed until the rename.
  if (ojms_writeFlushedFile(temp, data, length) != 0 || ojfs_rename(temp, uri) != 0) {
    ojfs_delete(temp);
    return ojms_fail(OJMS_ERR_FILE);
  }
  return 0;
}
