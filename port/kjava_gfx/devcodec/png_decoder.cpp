// PNG decoder (see png_decoder.h).
#include "port/kjava_gfx/devcodec/png_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Chunk types, as their four bytes read big-endian.
constexpr uint32_t kChunkIHDR = 0x49484452;
constexpr uint32_t kChunkIDAT = 0x49444154;
constexpr uint32_t kChunkIEND = 0x49454E44;
constexpr uint32_t kChunkPLTE = 0x504C5445;
constexpr uint32_t kChunktRNS = 0x74524E53;
constexpr uint32_t kChunkgAMA = 0x67414D41;

// Largest chunk length and image dimension PNG allows.
constexpr uint32_t kPngMaxValue = 0x7FFFFFFF;
// Compressed image data goes to the inflater in pieces of at most this size.
constexpr uint32_t kFeedPiece = 1024;
// Starting sizes of the chunk buffer and of the inflater's input; readChunk grows the chunk buffer
// when a chunk needs more.
constexpr uint32_t kFirstChunkBuffer = 128;
constexpr uint32_t kFirstInputSize = 128;

// Signature, then IHDR as length, type, 13 bytes of data and CRC.
constexpr uint32_t kIhdrBytes = 25;
// readHeader reads these 33 bytes in a single read.
constexpr uint32_t kHeaderBytes = sizeof kSignature + kIhdrBytes;
static_assert(kHeaderBytes == 33);

// Each interlace pass's first column and first row, and its steps between columns and between
// rows.
struct Adam7Pass {
  uint8_t xStart, yStart, xStep, yStep;
};
constexpr Adam7Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                 {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

uint32_t lBe32(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// A chunk's CRC over its type and data (which follow each other at typeAndData).
bool lCrcMatches(const uint8_t* typeAndData, uint32_t dataLength) {
  // The CRC covers the four type bytes and the data, so dataLength + 4 bytes; the stored CRC
  // follows the data directly.
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), typeAndData, dataLength + 4);
  return crc == lBe32(typeAndData + 4 + dataLength);
}

// The IHDR chunk at `chunk` (25 bytes) if its type and CRC are right.
bool lReadIhdr(const uint8_t* chunk, PngHeader* header) {
  // The length field is not checked here: readHeader checks that it is 13, while png_probe accepts
  // any length.
  if (lBe32(chunk + 4) != kChunkIHDR || !lCrcMatches(chunk + 4, 13))
    return false;
  header->width = lBe32(chunk + 8);
  header->height = lBe32(chunk + 12);
  header->depth = chunk[16];
  header->colourType = chunk[17];
  header->compression = chunk[18];
  header->filter = chunk[19];
  header->interlace = chunk[20];
  return true;
}

bool lDimensionOk(uint32_t v) { return v != 0 && v <= kPngMaxValue; }

// Counts the positions start, start + step, ... that lie below size. Example: size 10, start 4,
// step 8 gives (10 - 4 + 7) / 8 = 1, and a size at or below start gives 0. The sum is worked out
// in 64 bits so it cannot wrap.
uint32_t lCount(uint32_t size, uint32_t start, uint32_t step) {
  return size > start ? static_cast<uint32_t>((uint64_t{size} - start + step - 1) / step) : 0;
}

// A chunk type is four ASCII letters; bit 5 of the first (lower case) marks
// an ancillary chunk, which a decoder may skip.
bool lTypeOk(const uint8_t type[4]) {
  // Each of the four bytes must be an ASCII letter of either case.
  for (int i = 0; i < 4; ++i)
    if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z')))
      return false;
  return true;
}

bool lCritical(const uint8_t type[4]) { return (type[0] & 0x20) == 0; }

bool lZlibHeaderOk(uint8_t cmf, uint8_t flg) {
  // The zlib header must give compression method 8 and no preset dictionary. Its two bytes, read
  // as one big-endian number, must be a multiple of 31: for example 0x78 0x9C is 30876 = 31 x 996.
  return (cmf & 0x0F) == 8 && (flg & 0x20) == 0 && (uint32_t{cmf} << 8 | flg) % 31 == 0;
}

}  // namespace

// Copies at most what remains and returns the count; callers treat a short count as truncated
// data.
uint32_t PngSource::read(uint8_t* to, uint32_t n) {
  const uint32_t count = std::min(n, remaining());
  std::memcpy(to, data + position, count);
  position += count;
  return count;
}

// True for any data that starts with the signature. The size is given only when a whole,
// CRC-checked IHDR with valid dimensions follows; otherwise it stays 0 x 0.
bool png_probe(const uint8_t* data, uint32_t size, uint32_t* width, uint32_t* height) {
  *width = *height = 0;
  if (data == nullptr || size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0)
    return false;
  PngHeader header;
  if (size >= kHeaderBytes && lReadIhdr(data + sizeof kSignature, &header) &&
      lDimensionOk(header.width) && lDimensionOk(header.height)) {
    *width = header.width;
    *height = header.height;
  }
  return true;
}

// Builds the decoder in a block from the given allocator. The caller keeps ownership of the source
// and the inflater, and the sink receives every decoded pixel together with the context.
PngDecoder* PngDecoder::create(const CodecAllocator& allocator, PngSource* source, PngInflater* inflater,
                               PngPixelSink sink, void* context) {
  void* block = allocator.alloc(sizeof(PngDecoder));
  if (block == nullptr)
    return nullptr;
  auto* d = new (block) PngDecoder();
  d->allocator_ = allocator;
  d->source_ = source;
  d->inflater_ = inflater;
  d->sink_ = sink;
  d->context_ = context;
  return d;
}

void PngDecoder::destroy(PngDecoder* decoder) {
  if (decoder == nullptr)
    return;
  decoder->freeBuffers();
  // The allocator is copied out first because the member is gone once the destructor has run.
  const CodecAllocator allocator = decoder->allocator_;
  decoder->~PngDecoder();
  allocator.free(decoder);
}

void PngDecoder::freeBuffers() {
  allocator_.free(prior_);
  allocator_.free(current_);
  allocator_.free(chunk_);
  allocator_.free(transparency_.table);
  // The pointers are cleared, so the second call, from destroy after decode, has nothing left to
  // release.
  prior_ = current_ = chunk_ = transparency_.table = nullptr;
  chunkSize_ = 0;
  transparency_.tableLength = 0;
}

// The first 33 bytes must be the signature and an IHDR of length 13 with a good CRC. Then the
// format must be one png_format knows, with valid dimensions, compression and filter method 0, and
// interlace 0 or 1.
bool PngDecoder::readHeader() {
  uint8_t head[kHeaderBytes];
  if (source_->read(head, kHeaderBytes) != kHeaderBytes || std::memcmp(head, kSignature, sizeof kSignature) != 0)
    return false;
  const uint8_t* ihdr = head + sizeof kSignature;
  if (lBe32(ihdr) != 13 || !lReadIhdr(ihdr, &header_))
    return false;
  const PngHeader& h = header_;
  format_ = png_format(h.colourType, h.depth);
  if (!lDimensionOk(h.width) || !lDimensionOk(h.height) || format_ == nullptr || h.compression != 0 ||
      h.filter != 0 || h.interlace > 1)
    return false;

  // Example: depth 8 with 3 samples gives 24 bits, 3 pixel bytes and 15 row bytes at width 5.
  // Depth 1 with 1 sample gives 1 bit, 1 pixel byte and 2 row bytes at width 10.
  bitsPerPixel_ = uint32_t{h.depth} * format_->samples;
  pixelBytes_ = (bitsPerPixel_ + 7) / 8;
  rowBytes_ = (uint64_t{h.width} * bitsPerPixel_ + 7) / 8;
  if (h.interlace == 0) {
    // A single pass over every row and column, ending after height rows.
    passes_[0] = {h.height, h.width, rowBytes_, h.height, 0, 0, 1, 1};
    passCount_ = 1;
    return true;
  }
  // Each pass's lastRow is the running total of rows up to and including that pass. row_ therefore
  // counts rows across all passes, and a pass ends when row_ reaches its lastRow.
  uint64_t lastRow = 0;
  for (uint32_t p = 0; p < 7; ++p) {
    const Adam7Pass& a = kAdam7[p];
    Pass& pass = passes_[p];
    pass.columns = lCount(h.width, a.xStart, a.xStep);
    // A pass without columns has no rows either: PNG stores nothing for it.
    pass.rows = pass.columns == 0 ? 0 : lCount(h.height, a.yStart, a.yStep);
    pass.rowBytes = (uint64_t{pass.columns} * bitsPerPixel_ + 7) / 8;
    lastRow += pass.rows;
    pass.lastRow = lastRow;
    pass.xStart = a.xStart;
    pass.yStart = a.yStart;
    pass.xStep = a.xStep;
    pass.yStep = a.yStep;
  }
  passCount_ = 7;
  return true;
}

bool PngDecoder::decode() {
  // Buffers are freed and the inflater ended on success and failure alike; the result needs both
  // the decode and the end to succeed.
  const bool ok = startRows() && chunkLoop();
  freeBuffers();
  const bool ended = inflater_->end();
  return ok && ended;
}

bool PngDecoder::startRows() {
  // A filtered row that the output buffer can never hold cannot be decoded.
  if (rowBytes_ + 1 > PngInflater::kOutputMax)
    return false;
  // The allocator's blocks are zero-filled, so prior_ starts as the all-zero row that filtering of
  // the first row refers to. current_ has one more byte, for the row's filter type.
  prior_ = static_cast<uint8_t*>(allocator_.alloc(rowBytes_));
  current_ = static_cast<uint8_t*>(allocator_.alloc(rowBytes_ + 1));
  if (prior_ == nullptr || current_ == nullptr)
    return false;
  // The inflater's output is sized to one filtered row, which the check above keeps within
  // kOutputMax.
  if (!inflater_->start(kFirstInputSize, rowBytes_ + 1))
    return false;
  chunk_ = static_cast<uint8_t*>(allocator_.alloc(kFirstChunkBuffer));
  if (chunk_ == nullptr)
    return false;
  chunkSize_ = kFirstChunkBuffer;
  row_ = 0;
  pass_ = 0;
  return true;
}

// Reads one 8-byte chunk head per turn until the data runs out. It succeeds only when the last
// chunk seen was IEND with the image complete; any chunk that follows an IEND clears endLast
// again.
bool PngDecoder::chunkLoop() {
  bool endLast = false;
  uint8_t head[8];
  while (source_->read(head, 8) == 8) {
    const uint32_t length = lBe32(head);
    const uint32_t type = lBe32(head + 4);
    if (!lTypeOk(head + 4) || length > kPngMaxValue)
      return false;
    endLast = type == kChunkIEND;
    // The first non-IDAT chunk after image data closes the run, and onImageData refuses any later
    // IDAT.
    if (type != kChunkIDAT && imageDataChunks_ != 0)
      imageDataRunEnded_ = true;
    // Nothing more of IEND is read: its CRC is what normally remains. The
    // image must be whole by then.
    if (endLast) {
      if (!imageComplete())
        return false;
      continue;
    }
    // The data and CRC must be present in full before the chunk is handled; IEND, handled above,
    // needs nothing beyond its head.
    if (uint64_t{length} + 4 > source_->remaining())
      return false;
    if (type == kChunkIDAT) {
      if (!onImageData(head, length))
        return false;
      continue;
    }
    bool ok = true;
    switch (type) {
      case kChunkPLTE: ok = onPalette(head, length); break;
      case kChunktRNS: ok = onTransparency(head, length); break;
      case kChunkgAMA: ok = onGamma(head, length); break;
      default:
        // A second IHDR, or a critical chunk that is not known here, leaves
        // the image undecodable; ancillary ones are skipped unread and
        // unchecked.
        if (type == kChunkIHDR || lCritical(head + 4))
          return false;
        // Skips the data and the four CRC bytes.
        source_->position += length + 4;
        break;
    }
    if (!ok)
      return false;
  }
  return endLast;
}

bool PngDecoder::imageComplete() const {
  // The image is complete when every row of the last pass has been taken and the inflater has
  // reached the end of the compressed stream.
  return row_ == passes_[passCount_ - 1].lastRow && inflater_->ended();
}

bool PngDecoder::readChunk(const uint8_t head[8], uint32_t length) {
  // need is the 8-byte head, the data and the 4-byte CRC. The buffer only grows, and chunkSize_ is
  // zeroed first so a failed allocation leaves no stale size.
  const uint64_t need = uint64_t{length} + 12;
  if (need > chunkSize_) {
    allocator_.free(chunk_);
    chunkSize_ = 0;
    chunk_ = static_cast<uint8_t*>(allocator_.alloc(need));
    if (chunk_ == nullptr)
      return false;
    chunkSize_ = need;
  }
  std::memcpy(chunk_, head, 8);
  if (source_->read(chunk_ + 8, length + 4) != length + 4)
    return false;
  return lCrcMatches(chunk_ + 4, length);
}

bool PngDecoder::onImageData(const uint8_t head[8], uint32_t length) {
  if (imageDataRunEnded_ || !readChunk(head, length))
    return false;
  // A palette image (colour type 3) must have had its PLTE before the first IDAT.
  if (imageDataChunks_++ == 0 && header_.colourType == 3 && paletteChunks_ == 0)
    return false;
  return decompress(chunk_ + 8, length);
}

bool PngDecoder::onPalette(const uint8_t head[8], uint32_t length) {
  if (!readChunk(head, length))
    return false;
  const uint32_t entries = length / 3;
  // At most 2^depth entries and never more than 256; depth 4 allows 16 entries, that is 48 bytes.
  const uint32_t most = std::min<uint32_t>(256, 1u << header_.depth);
  // Refused as a second PLTE, after image data, for grey images (types 0 and 4), or with a length
  // that is not whole entries.
  if (paletteChunks_ != 0 || imageDataChunks_ != 0 || header_.colourType == 0 || header_.colourType == 4 ||
      length % 3 != 0 || entries > most)
    return false;
  std::memcpy(palette_.rgb, chunk_ + 8, length);
  palette_.count = entries;
  ++paletteChunks_;
  return true;
}

bool PngDecoder::onTransparency(const uint8_t head[8], uint32_t length) {
  if (!readChunk(head, length))
    return false;
  const uint8_t type = header_.colourType;
  // Refused as a second tRNS, after image data, for types with their own alpha channel (4 and 6),
  // or for a palette image before its PLTE.
  if (transparencyChunks_ != 0 || imageDataChunks_ != 0 || type == 4 || type == 6 ||
      (type == 3 && paletteChunks_ == 0))
    return false;
  const uint8_t* data = chunk_ + 8;
  PngTransparency& t = transparency_;
  switch (type) {
    case 0:
      if (length != 2)
        return false;
      // A grey image's transparent value is one big-endian 16-bit sample; a colour image's (type
      // 2) is three.
      t.grey = static_cast<uint16_t>(data[0] << 8 | data[1]);
      break;
    case 2:
      if (length != 6)
        return false;
      for (int c = 0; c < 3; ++c)
        t.rgb[c] = static_cast<uint16_t>(data[2 * c] << 8 | data[2 * c + 1]);
      break;
    default:  // 3: an alpha table, possibly shorter than the palette
      // A table longer than the palette is ignored, as libpng does: the
      // image stays opaque.
      if (length > palette_.count) {
        ++transparencyChunks_;
        return true;
      }
      // An empty table marks the transparency as present without a table.
      if (length != 0) {
        t.table = static_cast<uint8_t*>(allocator_.alloc(length));
        if (t.table == nullptr)
          return false;
        std::memcpy(t.table, data, length);
        t.tableLength = length;
      }
      break;
  }
  t.present = true;
  ++transparencyChunks_;
  return true;
}

bool PngDecoder::onGamma(const uint8_t head[8], uint32_t length) {
  // The value has no effect on decoding.
  return readChunk(head, length) && length == 4;
}

// Feeds the data in pieces of at most kFeedPiece and takes every complete row after each feed.
// While the inflater reports its output full, it resumes once the rows have made room, until the
// inflater reports Ok and wants more input.
bool PngDecoder::decompress(const uint8_t* data, uint32_t n) {
  while (n > 0) {
    const uint32_t piece = std::min(n, kFeedPiece);
    // The zlib header is the first two bytes of the image data, whichever
    // chunks hold them.
    if (zlibHeaderBytes_ < 2) {
      // The two header bytes are gathered across pieces and chunks: an IDAT holding just one byte
      // leaves the second to the next.
      const uint32_t wanted = std::min(2 - zlibHeaderBytes_, piece);
      std::memcpy(zlibHeader_ + zlibHeaderBytes_, data, wanted);
      zlibHeaderBytes_ += wanted;
      if (zlibHeaderBytes_ == 2 && !lZlibHeaderOk(zlibHeader_[0], zlibHeader_[1]))
        return false;
    }
    PngInflater::Status status = inflater_->feed(data, piece);
    for (;;) {
      if (status == PngInflater::Status::Fail)
        return false;
      bool tookAny = false;
      if (!takeRows(&tookAny))
        return false;
      if (status == PngInflater::Status::Ok)
        break;
      // Full output with not one complete row in it: it can never be decoded.
      if (!tookAny && pass_ < passCount_)
        return false;
      status = inflater_->resume();
    }
    data += piece;
    n -= piece;
  }
  return true;
}

// Takes rows until the inflater holds no complete filtered row. That is not an error: more input
// brings more rows.
bool PngDecoder::takeRows(bool* tookAny) {
  for (;;) {
    // Entering a new pass resets prior_ to zeros, because the first row of each pass is filtered
    // against an empty row; rowBytes_ covers every pass's shorter rows.
    while (pass_ < passCount_ && row_ >= passes_[pass_].lastRow) {
      ++pass_;
      std::memset(prior_, 0, rowBytes_);
    }
    if (pass_ == passCount_) {
      // Every row is in: further data is ignored.
      inflater_->discard();
      return true;
    }
    const Pass& p = passes_[pass_];
    const auto bytes = static_cast<uint32_t>(p.rowBytes);
    if (!inflater_->take(current_, bytes + 1))
      return true;
    *tookAny = true;
    // current_ starts with the row's filter-type byte; pixelBytes_ is the byte distance to the
    // pixel on the left, at least 1.
    if (!png_unfilter(current_, prior_, bytes, pixelBytes_))
      return false;
    // The row's place within its pass, then its image row: in a pass starting at row 2 with step
    // 4, row index 3 lands at y 14.
    const uint64_t index = row_ - (p.lastRow - p.rows);
    const PngRow row{current_ + 1,
                     header_.depth,
                     p.columns,
                     static_cast<uint32_t>(p.yStart + p.yStep * index),
                     p.xStart,
                     p.xStep,
                     &palette_,
                     &transparency_,
                     sink_,
                     context_};
    if (!format_->convert(row))
      return false;
    // The unfiltered row becomes the reference for the next row of the pass.
    std::memcpy(prior_, current_ + 1, bytes);
    ++row_;
  }
}
