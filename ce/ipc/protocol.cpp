// Frame codec (see protocol.h).
#include "ce/ipc/protocol.h"

#include <cstring>
#include <utility>

namespace {

// Assembles the word from four bytes, lowest first, so the result is the same on any host byte
// order: bytes 01 02 00 00 give 0x0201.
uint32_t wordAt(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Writes a word at `at` and returns the byte after it.
uint8_t* putWord(uint8_t* at, uint32_t value) {
  // Stores the lowest byte first, so 0x12345678 goes out as 78 56 34 12, the order wordAt reads
  // back.
  for (int shift = 0; shift < 32; shift += 8)
    *at++ = static_cast<uint8_t>(value >> shift);
  return at;
}

// Rounds up to a multiple of four: 0 stays 0, 5 becomes 8, 8 stays 8.
size_t paddedToWord(size_t bytes) { return (bytes + 3) / 4 * 4; }

// The encoded size of a field; 0 when its count alone passes kMaxFrameBytes
// or a u field's number passes a word.
size_t fieldBytes(const FrameField& field) {
  // Each size is checked against kMaxFrameBytes before it is doubled or padded, so the sum cannot
  // overflow. A string of 3 units takes 4 + paddedToWord(6) = 12 bytes.
  switch (field.type) {
    case 'u':
      return field.number > 0xFFFFFFFFu ? 0 : 4;
    case 'q':
      return 8;
    case 's':
      return field.text.size() > kMaxFrameBytes ? 0 : 4 + paddedToWord(field.text.size() * 2);
    default:  // 'b'
      return field.bytes.size() > kMaxFrameBytes ? 0 : 4 + paddedToWord(field.bytes.size());
  }
}

}  // namespace

// The first field of a frame makes room for all its kind's fields.
void Frame::add(FrameField field) {
  // Only the first field reserves, with room for the kind's whole letter string; a kind with no
  // row just grows as fields are pushed.
  if (fields.empty()) {
    if (const FrameKindInfo* info = vsCeIpc_kindInfo(static_cast<uint32_t>(kind)); info != nullptr)
      fields.reserve(std::strlen(info->fields));
  }
  fields.push_back(std::move(field));
}

Frame& Frame::u32(uint32_t value) {
  add({'u', value, {}, {}});
  return *this;
}

Frame& Frame::i64(int64_t value) {
  add({'q', static_cast<uint64_t>(value), {}, {}});
  return *this;
}

Frame& Frame::str(std::u16string value) {
  add({'s', 0, std::move(value), {}});
  return *this;
}

Frame& Frame::bin(std::vector<uint8_t> value) {
  add({'b', 0, {}, std::move(value)});
  return *this;
}

// Kind k is row k - 1. The static_assert in the header keeps that true, and 0 or numbers past the
// table give null.
const FrameKindInfo* vsCeIpc_kindInfo(uint32_t kind) {
  if (kind == 0 || kind > kFrameKindCount)
    return nullptr;
  return &kFrameKinds[kind - 1];
}

std::vector<uint8_t> vsCeIpc_encode(const Frame& frame) {
  const FrameKindInfo* info = vsCeIpc_kindInfo(static_cast<uint32_t>(frame.kind));
  if (info == nullptr)
    return {};
  // The size first, so the frame is written into one buffer of its length.
  size_t length = kFrameHeaderBytes;
  // index walks the kind's letters and the frame's fields in step. A missing field or a wrong
  // letter gives an empty result.
  size_t index = 0;
  for (const char* f = info->fields; *f != 0; ++f, ++index) {
    if (index >= frame.fields.size() || frame.fields[index].type != *f)
      return {};
    const size_t bytes = fieldBytes(frame.fields[index]);
    if (bytes == 0)
      return {};
    length += bytes;
    // The total is checked after every field, so no partial sum passes kMaxFrameBytes.
    if (length > kMaxFrameBytes)
      return {};
  }
  // Fields beyond the kind's row are refused too, so the count must match exactly.
  if (index != frame.fields.size())
    return {};
  std::vector<uint8_t> out(length);  // zero: the padding
  uint8_t* at = out.data();
  at = putWord(at, kFrameMagic);
  at = putWord(at, kFrameVersion);
  at = putWord(at, static_cast<uint32_t>(frame.kind));
  at = putWord(at, frame.requestId);
  // The length word counts the whole frame, the 20-byte header included.
  at = putWord(at, static_cast<uint32_t>(length));
  for (const FrameField& field : frame.fields) {
    switch (field.type) {
      case 'u':
        at = putWord(at, static_cast<uint32_t>(field.number));
        break;
      case 'q':
        // The low word goes first, as the 'q' layout requires.
        at = putWord(at, static_cast<uint32_t>(field.number));
        at = putWord(at, static_cast<uint32_t>(field.number >> 32));
        break;
      case 's': {
        uint8_t* unit = putWord(at, static_cast<uint32_t>(field.text.size()));
        for (char16_t c : field.text) {
          *unit++ = static_cast<uint8_t>(c);
          *unit++ = static_cast<uint8_t>(c >> 8);
        }
        // Moves past the count, the units and the padding together. The padding bytes stay zero
        // from out's construction.
        at += fieldBytes(field);
        break;
      }
      default: {  // 'b'
        uint8_t* bytes = putWord(at, static_cast<uint32_t>(field.bytes.size()));
        if (!field.bytes.empty())
          std::memcpy(bytes, field.bytes.data(), field.bytes.size());
        at += fieldBytes(field);
        break;
      }
    }
  }
  return out;
}

bool vsCeIpc_decode(const uint8_t* data, size_t size, Frame* frame, const char** reason) {
  if (size < kFrameHeaderBytes) {
    *reason = "short header";
    return false;
  }
  if (size > kMaxFrameBytes) {
    *reason = "frame too long";
    return false;
  }
  if (wordAt(data) != kFrameMagic) {
    *reason = "bad magic";
    return false;
  }
  if (wordAt(data + 4) != kFrameVersion) {
    *reason = "bad version";
    return false;
  }
  const FrameKindInfo* info = vsCeIpc_kindInfo(wordAt(data + 8));
  if (info == nullptr) {
    *reason = "unknown kind";
    return false;
  }
  // The length word sits at byte 16, after the request id at 12. It must equal the datagram's
  // size, so a truncated or padded datagram is refused.
  if (wordAt(data + 16) != size) {
    *reason = "length disagrees with the datagram";
    return false;
  }
  frame->kind = info->kind;
  frame->requestId = wordAt(data + 12);
  frame->fields.clear();
  frame->fields.reserve(std::strlen(info->fields));
  size_t at = kFrameHeaderBytes;
  for (const char* f = info->fields; *f != 0; ++f) {
    FrameField field{*f, 0, {}, {}};
    // at never passes size, so the unsigned subtraction cannot wrap.
    if (size - at < 4) {
      *reason = "field past the frame";
      return false;
    }
    const uint32_t word = wordAt(data + at);
    at += 4;
    if (*f == 'u') {
      field.number = word;
    } else if (*f == 'q') {
      if (size - at < 4) {
        *reason = "field past the frame";
        return false;
      }
      field.number = word | static_cast<uint64_t>(wordAt(data + at)) << 32;
      at += 4;
    } else {
      // The arithmetic is 64-bit, so a count near 2^32 doubled for 's' cannot wrap. A count of 3
      // units gives 6 bytes, padded to 8.
      const uint64_t bytes = *f == 's' ? uint64_t{word} * 2 : word;
      const uint64_t padded = (bytes + 3) / 4 * 4;
      if (padded > size - at) {
        *reason = "string past the frame";
        return false;
      }
      // Nonzero padding is refused, so a decoded frame re-encodes to its own bytes.
      for (uint64_t i = bytes; i < padded; ++i) {
        if (data[at + i] != 0) {
          *reason = "padding not zero";
          return false;
        }
      }
      if (*f == 's') {
        field.text.resize(word);
        for (uint32_t i = 0; i < word; ++i)
          field.text[i] = static_cast<char16_t>(data[at + 2 * i] | data[at + 2 * i + 1] << 8);
      } else {
        field.bytes.assign(data + at, data + at + bytes);
      }
      at += padded;
    }
    frame->fields.push_back(std::move(field));
  }
  // Bytes left after the kind's last field are refused, even when every field decoded.
  if (at != size) {
    *reason = "bytes after the last field";
    return false;
  }
  return true;
}
