// The compatibility-test installer (see tck_ota_installer.h).
#include "port/host/tck_ota_installer.h"

#include <cstring>
#include <string>

#include "ce/fs/file.h"
#include "ce/substrate/low_memory.h"
#include "port/host/net_downloader.h"
#include "port/host/ojms_list.h"
#include "port/host/tck_jad_rewrite.h"
#include "port/support/regread.h"
#include "port/support/strconv.h"
#include "port/support/tracefile.h"
#include "storage/bytebuf.h"
#include "storage/installer.h"
#include "storage/ojfs.h"
#include "storage/signer.h"
#include "storage/suitefiles.h"
#include "vm/services/descriptor/tck_agent.h"

namespace {

// installNextTestSuite writes the descriptor here and installFromJadFile reads it back; each
// install overwrites it.
constexpr WCHAR kJadPath[] = u"\\Temp\\tmp.jad";
constexpr uint32_t kBlockBytes = 4096;
// ojfs_seek origins.
constexpr int32_t kSeekStart = 0;
constexpr int32_t kSeekEnd = 2;

// A single allocation holds the VsTckInfo header followed by its four areas; the constructor
// points the header's buffers at them.
struct TckBlock {
  VsTckInfo header;
  uint8_t jar[kTckJarAreaBytes];
  uint8_t jad[kTckJadAreaBytes];
  char url[kTckUrlAreaBytes];
  char className[kTckClassAreaBytes];
};
// The 13-word header puts the JAR area at byte 52, as the block layout requires.
static_assert(offsetof(TckBlock, jar) == 13 * 4, "the areas follow the 13-word header");

void traceJad(const char* text, size_t length) {
  TraceStringA("cJTckOtaInstaller::installNextTestSuite(), jad=\n");
  TraceWriteCountedA(text, static_cast<uint32_t>(length));
  TraceStringA("\n");
}

// A low copy, or null.
uint8_t* lowCopy(const void* bytes, size_t length) {
  // The extra byte holds a terminator; the sizes passed on exclude it.
  auto* copy = static_cast<uint8_t*>(vsLow_alloc(length + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, bytes, length);
  copy[length] = 0;
  return copy;
}

// The whole file, at most limit bytes: false when it cannot be read or is
// longer.
bool readFile(const WCHAR* path, uint32_t limit, std::string* out) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const DWORD size = GetFileSize(file, nullptr);
  // A file longer than limit fails before any read; for the JAD the limit is the JAD area size.
  bool ok = size != INVALID_FILE_SIZE && size <= limit;
  if (ok) {
    out->assign(size, '\0');
    DWORD read = 0;
    // An empty file skips ReadFile and leaves out empty.
    ok = size == 0 || (ReadFile(file, out->data(), size, &read, nullptr) && read == size);
  }
  CloseHandle(file);
  return ok;
}

bool writeFile(const WCHAR* path, const void* bytes, uint32_t length) {
  // CREATE_ALWAYS truncates, so a shorter JAD leaves no bytes of the previous one.
  HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, bytes, length, &written, nullptr) && written == length;
  CloseHandle(file);
  return ok;
}

}  // namespace

cJTckOtaInstaller::cJTckOtaInstaller(uint32_t workSize, void* workArea)
    : workSize_(workSize), workArea_(workArea) {
  auto* block = static_cast<TckBlock*>(vsLow_alloc(sizeof(TckBlock)));
  // block_ stays null, so every installNextTestSuite returns -1.
  if (block == nullptr) return;
  VsTckInfo& h = block->header;
  h = {};
  h.jarBuffer = block->jar;
  h.jarSize = kTckJarAreaBytes;
  h.descriptorBuffer = block->jad;
  h.descriptorSize = kTckJadAreaBytes;
  h.jarUrlBuffer = block->url;
  h.jarUrlSize = kTckUrlAreaBytes;
  h.classNameBuffer = block->className;
  h.classNameSize = kTckClassAreaBytes;
  h.preloaded = 1;
  // The header is the block's first member, so freeing block_ frees the whole block.
  block_ = &h;
}

cJTckOtaInstaller::~cJTckOtaInstaller() {
  // Detaches the block from the last request before freeing it.
  if (request_ != nullptr) request_->tckInfo = nullptr;
  vsLow_free(block_);
}

void cJTckOtaInstaller::rewriteOnce(JKT_MIDP_Application* request) {
  // Only the first request that has a JAD is rewritten; later installs of the run keep their JAD
  // as it is.
  if (rewritten_ || !request->jadAddr) return;
  rewritten_ = true;
  const std::string jad(reinterpret_cast<const char*>(request->jadAddr.get()),
                        static_cast<size_t>(request->jadSize));
  traceJad(jad.data(), jad.size());
  const std::string server =
      WStringToUtf8(RegReadString(HKEY_CURRENT_USER, u"Software\\Vostel", u"Tck_Server"));
  const std::string rewritten = TckRewriteJad(jad, server);
  if (rewritten == jad) return;
  uint8_t* copy = lowCopy(rewritten.data(), rewritten.size());
  // If no copy can be made, the old JAD stays and rewritten_ is already set, so the rewrite is not
  // tried again.
  if (copy == nullptr) return;
  // The old JAD is freed only once the new copy exists; jadSize excludes the copy's terminator.
  vsLow_free(const_cast<uint8_t*>(request->jadAddr.get()));
  request->jadAddr = copy;
  request->jadSize = static_cast<int32_t>(rewritten.size());
  traceJad(rewritten.data(), rewritten.size());
}

int cJTckOtaInstaller::installNextTestSuite(JKT_MIDP_Application* request) {
  if (request == nullptr || block_ == nullptr) return -1;
  // The block is attached before the descriptor call, which fills the JAD area and
  // descriptorLength.
  request->tckInfo = block_;
  request_ = request;
  rewriteOnce(request);
  if (AmTckGetDescriptor(static_cast<int32_t>(workSize_), workArea_, request) < 0) return -1;
  const int32_t length = block_->descriptorLength;
  // The length is checked against the area size before writing, so the write cannot read past the
  // JAD area.
  if (length < 0 || length > block_->descriptorSize ||
      !writeFile(kJadPath, block_->descriptorBuffer.get(), static_cast<uint32_t>(length)))
    return -1;
  suiteId_ = installFromJadFile(kJadPath);
  if (suiteId_ < 0) return -1;
  // The list is rebuilt so that the new id can be found in it.
  cOjmsList::BuildMidletList();
  OjmsSuiteInfo info{};
  if (!cOjmsList::GetMidletById(suiteId_, &info) || !loadSuite() || !readJar()) {
    // Nothing else removes a suite whose test never ran.
    removeTestSuite();
    return -1;
  }
  block_->jarLength = static_cast<int32_t>(info.jarSize);
  return 0;
}

int32_t cJTckOtaInstaller::installFromJadFile(const WCHAR* path) {
  std::string jad;
  if (!readFile(path, kTckJadAreaBytes, &jad)) return -1;
  const std::string url =
      getJadAttributeValue(jad.data(), static_cast<int32_t>(jad.size()), "MIDlet-Jar-URL");
  TraceStringA("MIDlet-Jar-URL = ");
  TraceStringA(url.c_str());
  TraceStringA("\n");
  if (url.empty()) return -1;
  cByteBuf jar;
  NetBufferSink sink(&jar, kBlockBytes, kTckJarAreaBytes);
  NetDownloader downloader;
  const DWORD result = downloader.Download(Utf8ToWString(url).c_str(), sink, kBlockBytes);
  // The downloader is closed before the result is checked, on failure as well as success.
  downloader.Close();
  if (result != 0) {
    TracePrintfW(u"cJTckOtaInstaller: download failed, error %u\n", static_cast<unsigned>(result));
    return -1;
  }
  uint8_t* jadCopy = lowCopy(jad.data(), jad.size());
  uint8_t* jarCopy = lowCopy(jar.data, jar.size);
  int32_t id = -1;
  // If either copy failed, id stays -1 and nothing is installed; both copies are freed after this.
  if (jadCopy != nullptr && jarCopy != nullptr) {
    OjmsSource jadSource{};
    jadSource.kind = kOjmsSourceMemory;
    jadSource.size = static_cast<uint32_t>(jad.size());
    jadSource.data = vsWord_fromPointer(jadCopy);
    OjmsSource jarSource{};
    jarSource.kind = kOjmsSourceMemory;
    jarSource.size = jar.size;
    jarSource.data = vsWord_fromPointer(jarCopy);
    id = ojms_installDirect(&jadSource, &jarSource);
  }
  vsLow_free(jadCopy);
  vsLow_free(jarCopy);
  return id;
}

bool cJTckOtaInstaller::loadSuite() { return VmLoadSuitePermissions(suiteId_) != 0; }

bool cJTckOtaInstaller::readJar() {
  const OjfsHandle file = ojfs_open(ojms_getSuiteFilePath(suiteId_, OJMS_KIND_JAR), OJFS_READ_EXISTING);
  if (file < 0) return false;
  bool ok = false;
  // The size comes from seeking to the end; a JAR larger than the JAR area fails instead of being
  // read.
  if (ojfs_seek(file, 0, kSeekEnd) == 0) {
    const int32_t size = ojfs_tell(file);
    ok = size >= 0 && static_cast<uint32_t>(size) <= kTckJarAreaBytes &&
         ojfs_seek(file, 0, kSeekStart) == 0 && ojfs_read(file, block_->jarBuffer.get(), size) == size;
  }
  ojfs_close(file);
  return ok;
}

bool cJTckOtaInstaller::removeTestSuite() {
  if (suiteId_ < 0) return false;
  const bool removed = ojms_deleteSuiteFiles(suiteId_) == 0;
  // The id is cleared even when deletion fails, so a second call returns false.
  suiteId_ = -1;
  return removed;
}
