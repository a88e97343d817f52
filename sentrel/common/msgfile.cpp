// Message files and message records (see msgfile.h).
#include "sentrel/common/msgfile.h"

#include <bitset>
#include <cstring>

#include "ce/base/crt_printf.h"
#include "ce/base/lasterror.h"
#include "ce/fs/dirops.h"
#include "ce/fs/file.h"
#include "ce/fs/find.h"
#include "sentrel/common/errors.h"

namespace {

// Highest number a file may take; with numbering from 1 it fits the uint16_t numbers and still
// prints as five digits.
constexpr uint32_t kHighestNumber = 65534;
// A record file keeps image bytes 0-283 and then puts the payload length where the image holds its
// pointer, so a record file is 284 + 4 + payload bytes, 288 for an empty payload.
constexpr uint32_t kRecordHeadBytes = kWapMsgPayloadPointer;  // what precedes the length in a file

// Little-endian whatever the host order: 0x11223344 becomes the bytes 44 33 22 11.
void put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The uint32_t conversions keep byte 3 from being shifted into an int's sign bit.
uint32_t get32(const uint8_t* at) {
  return at[0] | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

// Writes all 64 units, including any after the terminator, so each address takes exactly 128 bytes
// of the record.
void putAddress(uint8_t* at, const WCHAR* address) {
  for (uint32_t i = 0; i < kWapAddressUnits; ++i) {
    at[2 * i] = static_cast<uint8_t>(address[i]);
    at[2 * i + 1] = static_cast<uint8_t>(address[i] >> 8);
  }
}

void getAddress(const uint8_t* at, WCHAR* address) {
  for (uint32_t i = 0; i < kWapAddressUnits; ++i)
    address[i] = static_cast<WCHAR>(at[2 * i] | at[2 * i + 1] << 8);
  // Forcing the last unit to 0 means an address read from any file is terminated, even when all 64
  // stored units are nonzero.
  address[kWapAddressUnits - 1] = 0;
}

// Marks in *present the numbers \Temp holds files of now (entries named by
// five digits), read in one listing: a creator tries the others from the
// lowest up.
void lNumbersPresent(std::bitset<kHighestNumber + 1>* present) {
  WIN32_FIND_DATAW data;
  // Lists every entry once; names that are not exactly five digits are ignored below.
  HANDLE find = FindFirstFileW(u"\\Temp\\*", &data);
  // A missing or unreadable \Temp marks nothing, and create then lets its own create call decide.
  if (find == INVALID_HANDLE_VALUE) return;
  do {
    uint32_t number = 0;
    size_t digits = 0;
    for (; digits < 5 && data.cFileName[digits] >= u'0' && data.cFileName[digits] <= u'9'; ++digits)
      number = number * 10 + static_cast<uint32_t>(data.cFileName[digits] - u'0');
    // cFileName[5] == 0 rejects longer names such as "000012"; "65535" or "99999" parse but exceed
    // kHighestNumber, and set() would be out of range for them.
    if (digits == 5 && data.cFileName[5] == 0 && number <= kHighestNumber) present->set(number);
  } while (FindNextFileW(find, &data));
  FindClose(find);
}

// Creates a file, lets `write` fill it and closes it: its number, or -17
// (the partial file deleted).
template <typename Write>
int lWriteFile(Write write) {
  SentrelMessageFile file;
  if (file.create() != 1) return SentrelError_TempFileStreamCannotGenerate;
  // Write errors are not checked here: they set the file's failed flag, which close reports below.
  write(file);
  const uint16_t number = file.number();
  // A failed write or flush shows up here, and the file is deleted by its number so no reader
  // finds a partial file.
  if (!file.close()) {
    DeleteFileW(SentrelMessageFile::path(number).c_str());
    return SentrelError_TempFileStreamCannotGenerate;
  }
  // A created file's number is 1 to 65534, so success is always positive and apart from the
  // negative error codes.
  return number;
}

}  // namespace

std::u16string SentrelMessageFile::path(uint16_t number) {
  WCHAR text[16];
  // %05u pads to five digits, so number 42 gives "\Temp\00042"; the 12 units needed (6 for the
  // prefix, 5 digits, the terminator) fit in 16.
  _snwprintf(text, 16, u"\\Temp\\%05u", static_cast<unsigned>(number));
  return text;
}

int SentrelMessageFile::create() {
  // Any file this object still holds is closed first, flushed if it was being written.
  close();
  // A created file stays after close; only a reader's open asks for deletion.
  deleteOnClose_ = false;
  std::bitset<kHighestNumber + 1> present;
  lNumbersPresent(&present);
  // Numbers the listing shows free are tried lowest first; CREATE_NEW with share mode 0 fails if
  // the name exists, so only one creator in any thread or process can win a number.
  for (uint32_t n = 1; n <= kHighestNumber; ++n) {
    if (present[n]) continue;
    const std::u16string name = path(static_cast<uint16_t>(n));
    HANDLE file =
        CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      file_ = file;
      number_ = static_cast<uint16_t>(n);
      writing_ = true;
      failed_ = false;
      return 1;
    }
    // Without this break a missing \Temp would cost up to 65534 failed create calls before giving
    // up.
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS)
      break;  // taken meanwhile: go on; anything else: no file can be made
  }
  // number_ 0 means no file; this is also reached when every number is present.
  number_ = 0;
  return SentrelError_TempFileStreamCannotGenerate;
}

int SentrelMessageFile::open(uint16_t number, bool deleteOnClose) {
  close();
  // These are set even if the open fails; with file_ still null, close then neither closes nor
  // deletes anything.
  number_ = number;
  deleteOnClose_ = deleteOnClose;
  // Share mode 0: while this handle is held no other open of the file succeeds.
  HANDLE file = CreateFileW(path(number).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return SentrelError_TempFileStreamCannotOpen;
  DWORD high = 0;
  const DWORD low = GetFileSize(file, &high);
  // INVALID_FILE_SIZE is also a valid low word of a size of 4 GB or more, so only a nonzero last
  // error counts as failure.
  if (low == INVALID_FILE_SIZE && GetLastError() != 0) {
    CloseHandle(file);
    return SentrelError_TempFileStreamCannotOpen;
  }
  file_ = file;
  writing_ = false;
  failed_ = false;
  // readBytes refuses any request above left_, so the size bounds every later read.
  left_ = uint64_t{high} << 32 | low;
  // The buffer is emptied so bytes left from a previous file are not served as this one's.
  bufferAt_ = 0;
  buffered_ = 0;
  return 1;
}

bool SentrelMessageFile::close() {
  if (file_ == nullptr) return true;
  // Only a written file is flushed; a failed flush counts like a failed write.
  if (writing_ && !FlushFileBuffers(file_)) failed_ = true;
  if (!CloseHandle(file_)) failed_ = true;
  file_ = nullptr;
  // The handle is closed before deleting because it was opened without sharing.
  if (deleteOnClose_) DeleteFileW(path(number_).c_str());
  // failed_ is not cleared here; create and open clear it.
  return !failed_;
}

void SentrelMessageFile::discard() {
  // Taken before close, which nulls file_; a reader's file is deleted only by its own
  // deleteOnClose_.
  const bool wasWriting = file_ != nullptr && writing_;
  close();
  if (wasWriting) DeleteFileW(path(number_).c_str());
}

void SentrelMessageFile::writeBytes(const void* data, size_t size) {
  DWORD written = 0;
  // No file, a reader's file, or a size a DWORD cannot hold marks failure without writing; a zero
  // size writes nothing and succeeds; a short write also counts as failure.
  if (file_ == nullptr || !writing_ || size > 0xFFFFFFFFu ||
      (size > 0 && (!WriteFile(file_, data, static_cast<DWORD>(size), &written, nullptr) || written != size)))
    failed_ = true;
}

void SentrelMessageFile::writeU32(uint32_t value) {
  uint8_t bytes[4];
  put32(bytes, value);
  writeBytes(bytes, 4);
}

void SentrelMessageFile::writeU64(uint64_t value) {
  // Low word first, the order readU64 expects.
  writeU32(static_cast<uint32_t>(value));
  writeU32(static_cast<uint32_t>(value >> 32));
}

void SentrelMessageFile::writeString(const WCHAR* text, uint32_t units) {
  // A null pointer writes as an empty string: count 0 and one zero unit, 6 bytes.
  if (text == nullptr) units = 0;
  writeU32(units);
  // One unit more than the text, zero-filled, so the last unit is the terminator: u"ab" gives
  // count 2, then 61 00 62 00 00 00.
  std::vector<uint8_t> bytes(2 * (size_t{units} + 1), 0);
  for (uint32_t i = 0; i < units; ++i) {
    bytes[2 * i] = static_cast<uint8_t>(text[i]);
    bytes[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
  }
  writeBytes(bytes.data(), bytes.size());
}

void SentrelMessageFile::writeString(const WCHAR* zeroTerminatedOrNull) {
  uint32_t units = 0;
  // Counts units up to the first 0.
  if (zeroTerminatedOrNull != nullptr)
    while (zeroTerminatedOrNull[units] != 0) ++units;
  writeString(zeroTerminatedOrNull, units);
}

bool SentrelMessageFile::readBytes(void* data, size_t size) {
  // A request larger than left_ fails before consuming anything, so the position is unchanged.
  if (file_ == nullptr || writing_ || size > left_) return false;
  auto* out = static_cast<uint8_t*>(data);
  // Buffered bytes are served first; when the request exceeds them they are all taken, so any rest
  // starts with an empty buffer.
  const size_t taken = size < buffered_ ? size : buffered_;
  if (taken > 0) std::memcpy(out, buffer_ + bufferAt_, taken);
  bufferAt_ += static_cast<uint32_t>(taken);
  buffered_ -= static_cast<uint32_t>(taken);
  const size_t rest = size - taken;
  DWORD read = 0;
  bool ok = true;
  if (rest >= sizeof buffer_) {
    // Too large for the buffer: straight into the caller's bytes.
    ok = rest <= 0xFFFFFFFFu && ReadFile(file_, out + taken, static_cast<DWORD>(rest), &read, nullptr) &&
         read == rest;
  } else if (rest > 0) {
    // The buffer was empty: refill it with as much of the file as is left.
    const uint64_t unbuffered = left_ - taken;
    const auto want = static_cast<DWORD>(unbuffered < sizeof buffer_ ? unbuffered : sizeof buffer_);
    // The read must cover rest, and extra bytes stay buffered. Example: left_ 1000 with 2 bytes
    // buffered at 510, asking 4: taken 2, rest 2, want 512; afterwards bufferAt_ is 2, buffered_
    // 510 and left_ 996.
    ok = ReadFile(file_, buffer_, want, &read, nullptr) && read >= rest;
    if (ok) {
      std::memcpy(out + taken, buffer_, rest);
      bufferAt_ = static_cast<uint32_t>(rest);
      buffered_ = static_cast<uint32_t>(read - rest);
    }
  }
  // Clearing left_ and buffered_ makes every later read on this file fail too.
  if (!ok) {
    left_ = 0;
    buffered_ = 0;
    return false;
  }
  // left_ also counts buffered bytes, so it drops by size whichever path served them.
  left_ -= size;
  return true;
}

bool SentrelMessageFile::readU32(uint32_t& value) {
  uint8_t bytes[4];
  if (!readBytes(bytes, 4)) return false;
  value = get32(bytes);
  return true;
}

bool SentrelMessageFile::readU64(uint64_t& value) {
  uint32_t low = 0, high = 0;
  if (!readU32(low) || !readU32(high)) return false;
  value = uint64_t{high} << 32 | low;
  return true;
}

bool SentrelMessageFile::readString(std::u16string& text) {
  uint32_t units = 0;
  if (!readU32(units)) return false;
  // Computed in 64 bits, so a count of 0xFFFFFFFF gives 8589934592 instead of wrapping, and fails
  // the next check before anything is allocated.
  const uint64_t bytes = 2 * (uint64_t{units} + 1);
  if (bytes > left_) return false;
  std::vector<uint8_t> raw(static_cast<size_t>(bytes));
  // The terminator unit is consumed with the text but not copied into it.
  if (!readBytes(raw.data(), raw.size())) return false;
  text.resize(units);
  for (uint32_t i = 0; i < units; ++i) text[i] = static_cast<WCHAR>(raw[2 * i] | raw[2 * i + 1] << 8);
  return true;
}

int WapMsg::writeToFile() const {
  return lWriteFile([this](SentrelMessageFile& file) {
    uint8_t head[kRecordHeadBytes + 4] = {};
    put32(head + kWapMsgType, type);
    put32(head + kWapMsgLayer, layer);
    put32(head + kWapMsgValidFields, validFields);
    put32(head + kWapMsgSourceType, sourceType);
    putAddress(head + kWapMsgSourceAddress, sourceAddress);
    put32(head + kWapMsgSourcePort, sourcePort);
    put32(head + kWapMsgDestinationType, destinationType);
    putAddress(head + kWapMsgDestinationAddress, destinationAddress);
    put32(head + kWapMsgDestinationPort, destinationPort);
    // The length goes at offset 284, where the in-memory image keeps the payload pointer.
    put32(head + kRecordHeadBytes, static_cast<uint32_t>(payload.size()));
    file.writeBytes(head, sizeof head);
    // An empty payload writes nothing, so the file is exactly 288 bytes.
    file.writeBytes(payload.data(), payload.size());
  });
}

bool WapMsg::readFromFile(SentrelMessageFile& file) {
  // Cleared first so a failed read never leaves an old payload; the other fields change only once
  // all 288 head bytes were read.
  payload.clear();
  uint8_t head[kRecordHeadBytes + 4];
  if (!file.readBytes(head, sizeof head)) return false;
  type = get32(head + kWapMsgType);
  layer = get32(head + kWapMsgLayer);
  validFields = get32(head + kWapMsgValidFields);
  sourceType = get32(head + kWapMsgSourceType);
  getAddress(head + kWapMsgSourceAddress, sourceAddress);
  sourcePort = get32(head + kWapMsgSourcePort);
  destinationType = get32(head + kWapMsgDestinationType);
  getAddress(head + kWapMsgDestinationAddress, destinationAddress);
  destinationPort = get32(head + kWapMsgDestinationPort);
  const uint32_t length = get32(head + kRecordHeadBytes);
  if (length > file.left()) return false;  // checked before anything that large is allocated
  payload.resize(length);
  if (!file.readBytes(payload.data(), length)) {
    payload.clear();
    return false;
  }
  return true;
}

int writePushRegistration(const PushRegistrationBody& body) {
  return lWriteFile([&body](SentrelMessageFile& file) {
    // Written in this order; readPushRegistration reads the same order.
    for (const std::u16string* text : {&body.module, &body.commandLine, &body.filter, &body.other})
      file.writeString(*text);
  });
}

bool readPushRegistration(SentrelMessageFile& file, PushRegistrationBody& body) {
  // && stops at the first failing string; later strings keep their previous contents.
  return file.readString(body.module) && file.readString(body.commandLine) && file.readString(body.filter) &&
         file.readString(body.other);
}

int writeAlarm(const AlarmBody& body) {
  return lWriteFile([&body](SentrelMessageFile& file) {
    // Eight bytes, low word first, before the strings, as readAlarm expects.
    file.writeU64(body.time);
    for (const std::u16string* text : {&body.module, &body.commandLine, &body.other}) file.writeString(*text);
  });
}

bool readAlarm(SentrelMessageFile& file, AlarmBody& body) {
  return file.readU64(body.time) && file.readString(body.module) && file.readString(body.commandLine) &&
         file.readString(body.other);
}

int writeLaunch(const LaunchBody& body) {
  return lWriteFile([&body](SentrelMessageFile& file) {
    // Four bytes, then module and commandLine, as readLaunch expects.
    file.writeU32(body.window);
    file.writeString(body.module);
    file.writeString(body.commandLine);
  });
}

bool readLaunch(SentrelMessageFile& file, LaunchBody& body) {
  return file.readU32(body.window) && file.readString(body.module) && file.readString(body.commandLine);
}

int writeStringList(const std::vector<std::u16string>& items) {
  return lWriteFile([&items](SentrelMessageFile& file) {
    // The count goes first so readStringList can check it against the file size before allocating.
    file.writeU32(static_cast<uint32_t>(items.size()));
    for (const std::u16string& item : items) file.writeString(item);
  });
}

bool readStringList(SentrelMessageFile& file, std::vector<std::u16string>& items) {
  uint32_t count = 0;
  items.clear();
  // For example a count of 0xFFFFFFFF needs at least 25769803770 bytes, so a short file fails here
  // before resize allocates that many strings.
  if (!file.readU32(count) || uint64_t{count} * 6 > file.left())  // a string takes at least 6 bytes
    return false;
  items.resize(count);
  for (std::u16string& item : items)
    if (!file.readString(item)) return false;
  return true;
}
