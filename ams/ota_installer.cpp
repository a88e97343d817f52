// The over-the-air installer of Vostel_AMS (see ota_installer.h).
#include "ams/ota_installer.h"

#include <cstring>
#include <memory>

#include "ams/ams_resource_ids.h"
#include "ams/ams_strings.h"
#include "ams/ams_wnd.h"
#include "ams/installer_dialog.h"
#include "ce/substrate/low_memory.h"
#include "ce/sysinfo/sysinfo.h"
#include "port/host/ojms_list.h"
#include "port/host/param_file.h"
#include "port/host/vm_messages.h"
#include "port/support/strconv.h"
#include "port/support/tracefile.h"
#include "storage/bytebuf.h"
#include "storage/installer.h"

namespace {

// The JAD check parses the descriptor in a work area of this size.
constexpr uint32_t kJadLimit = 8192;

// The one live installer, set by the constructor and cleared by the destructor; the static answer
// and progress callbacks reach the installer only through it, and they do nothing or return 0
// while it is null.
std::atomic<cOtaInstThread*> gInstaller{nullptr};

// A copy of the bytes in a low block (a memory source's data is a VM
// word), freed with the object.
class LowCopy {
 public:
  // One byte more than the data is allocated so the copy ends with a zero. Example: 100 JAD bytes
  // take a 101-byte block whose byte 100 is 0. A failed allocation leaves block_ null, and Source
  // then reports no copy.
  LowCopy(const uint8_t* bytes, uint32_t size) : block_(static_cast<uint8_t*>(vsLow_alloc(size + 1))) {
    if (block_ == nullptr) return;
    // A zero size skips memcpy, so an empty buffer's data pointer is never read; the block still
    // gets its terminator.
    if (size != 0) std::memcpy(block_, bytes, size);
    block_[size] = 0;
  }
  ~LowCopy() { vsLow_free(block_); }
  LowCopy(const LowCopy&) = delete;
  LowCopy& operator=(const LowCopy&) = delete;

  // The memory source of the copy; false when there is no copy.
  bool Source(uint32_t size, OjmsSource* out) const {
    if (block_ == nullptr) return false;
    *out = {};
    // The source is zeroed first, so fields not set here start at 0; size is the data size without
    // the terminator.
    out->kind = kOjmsSourceMemory;
    out->size = size;
    // The source holds the block as a VM word, so it is only usable while this LowCopy lives.
    out->data = vsWord_fromPointer(block_);
    return true;
  }

 private:
  uint8_t* block_;
};

std::u16string lText(const char* field) {
  // At most kOjmsInfoText bytes are read, so a field that fills its array without a zero still
  // ends; the UTF-8 text becomes UTF-16.
  return Utf8ToWString(std::string(field, strnlen(field, kOjmsInfoText)));
}

// The whole JAD or JAR: downloaded when the location is a URL (with the
// start text and the progress texts), else read from the device. A failed
// download has been shown; its error is the answer (0 when got). A file
// that cannot be read leaves the buffer empty.
DWORD lFetch(const std::u16string& location, cOtaInstThread& installer, uint32_t limit, cByteBuf* out) {
  // A local path gets backslashes and always answers 0; when ReadWholeFile returns 0 the buffer is
  // freed, so the caller goes on with it empty.
  if (!OtaIsUrl(location)) {
    std::u16string path = location;
    for (char16_t& c : path)
      if (c == u'/') c = u'\\';
    if (ReadWholeFile(path.c_str(), out) == 0) out->Free();
    return 0;
  }
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  // The page size serves both as the sink's block and as the download chunk; a page size of 0
  // falls back to 4096 bytes.
  const uint32_t block = system.dwPageSize != 0 ? system.dwPageSize : 4096;
  InstDialogShowText(AmsLoadString(IDS_AMS_DOWNLOAD_START), kInstAnswerCancel);
  NetBufferSink sink(out, block, limit);
  // The installer is both the cancel query (ShouldCancel reads cancel_) and the status listener
  // (OnProgress, OnStatus).
  NetDownloader downloader(installer, installer);
  const DWORD result = downloader.Download(location.c_str(), sink, block);
  downloader.Close();
  // A failed download frees the partial buffer and shows its code with OK before returning it, so
  // the caller only has to stop.
  if (result != 0) {
    out->Free();
    InstDialogAsk(AmsFormatString(IDS_AMS_DOWNLOAD_FAILED, {static_cast<int32_t>(result)}), kInstAnswerOk);
  }
  return result;
}

// MIDlet-Jar-Size as the check read it; 0 when it is no number.
uint32_t lJarSize(const char* text) {
  // The value is kept in 64 bits so that passing 32 bits is caught after each digit. Example:
  // "12345" gives 12345, while "", "12a" and "4294967296" give 0.
  uint64_t value = 0;
  const size_t n = strnlen(text, kOjmsInfoText);
  if (n == 0) return 0;
  for (size_t i = 0; i < n; ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + static_cast<uint64_t>(text[i] - '0');
    if (value > 0xFFFFFFFFu) return 0;
  }
  return static_cast<uint32_t>(value);
}

}  // namespace

uint32_t OtaDownloadPercent(uint32_t received, uint32_t length) {
  if (length == 0) return 0;
  // The product is taken in 64 bits so that received × 100 cannot overflow, and more bytes than
  // length clamp to 100. Example: 3000 of 12000 bytes gives 25.
  const uint64_t percent = static_cast<uint64_t>(received) * 100 / length;
  return percent > 100 ? 100 : static_cast<uint32_t>(percent);
}

bool OtaIsUrl(const std::u16string& location) {
  for (const char16_t* prefix : {u"http://", u"https://", u"ftp://"}) {
    size_t i = 0;
    for (; prefix[i] != 0 && i < location.size(); ++i) {
      char16_t c = location[i];
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
      if (c != prefix[i]) break;
    }
    // prefix[i] is zero only when every letter of the prefix matched; a mismatch or the end of the
    // location leaves a nonzero letter.
    if (prefix[i] == 0) return true;
  }
  return false;
}

cOtaInstThread::cOtaInstThread(const std::u16string& jadPath)
    : OJThread(u"cOtaInstThread", false), m_wsJadPath(jadPath) {
  // Registering before the dialog opens lets OnAnswer find this installer from the first answer
  // on.
  gInstaller = this;
  InstDialogOpen(&cOtaInstThread::OnAnswer);
}

cOtaInstThread::~cOtaInstThread() {
  InstDialogClose();
  cOtaInstThread* self = this;
  // The compare-exchange clears the pointer only while it still points here.
  gInstaller.compare_exchange_strong(self, nullptr);
}

cOtaInstThread* cOtaInstThread::current() { return gInstaller.load(); }

void cOtaInstThread::OnAnswer(uint32_t answer) {
  cOtaInstThread* installer = gInstaller.load();
  if (installer == nullptr) return;
  // Cancel and No set the flag; any other answer resets it to 0, so a later OK or Yes clears an
  // earlier cancel.
  installer->cancel_ = (answer == kInstAnswerCancel || answer == kInstAnswerNo) ? 1 : 0;
}

void cOtaInstThread::OnProgress(uint32_t received, uint32_t length) {
  InstDialogShowText(AmsFormatString(IDS_AMS_DOWNLOAD_PROGRESS,
                                     {static_cast<int32_t>(OtaDownloadPercent(received, length))}),
                     kInstAnswerCancel);
}

void cOtaInstThread::OnStatus(uint32_t code) {
  TracePrintfW(u"InternetStatus = %s\n", InternetStatusName(code).c_str());
}

int32_t cOtaInstThread::CheckProgress(int32_t a, int32_t b, void*) {
  cOtaInstThread* installer = gInstaller.load();
  if (installer == nullptr || installer->cancel_.load() == 1) return 0;
  // An a of -1 asks to continue without a text; otherwise the check string gets b, then a.
  if (a == -1) return 1;
  InstDialogShowText(AmsFormatString(IDS_AMS_CHECK_PROGRESS, {b, a}), kInstAnswerCancel);
  return 1;
}

int32_t cOtaInstThread::InstallProgress(int32_t a, int32_t b, int32_t suite) {
  cOtaInstThread* installer = gInstaller.load();
  if (installer == nullptr) return 0;
  // A suite id is recorded before the cancel test, so one reported together with a cancel is kept,
  // and a later -1 keeps it too.
  if (suite != -1) installer->m_sInstalled_suiteID = suite;
  if (installer->cancel_.load() == 1) return 0;
  if (a == -1) return 1;
  InstDialogShowText(AmsFormatString(IDS_AMS_INSTALL_PROGRESS, {b, a}), kInstAnswerCancel);
  return 1;
}

void cOtaInstThread::run() {
  TracePrintfW(u"\n cOtaInstThread::InstInstallFunc() \n");
  TracePrintfW(u"m_wsJadPath = %s\n", m_wsJadPath.c_str());
  // These are reset on each run, so AMS_INST_COMPLETE reports only this run's suite and answer.
  m_sInstalled_suiteID = -1;
  runAfterInstall_ = 0;
  int result = 0;
  if (cOjmsList::Init() == 1) {
    result = Install();
    // The MIDlet list is rebuilt whatever Install returned, but only when the suite list
    // initialised.
    cOjmsList::BuildMidletList();
  }
  TracePrintfW(u"cOtaInstThread::InstInstallFunc() return by %d\n", result);
  TraceFlush();
  if (runAfterInstall_ != 0)
    AmsPostMessage(AMS_INST_COMPLETE, 1, static_cast<LPARAM>(m_sInstalled_suiteID.load() & 0xFFFF));
  else
    AmsPostMessage(AMS_INST_COMPLETE, 0, 0);
}

int cOtaInstThread::Install() {
  cByteBuf jad;
  // A nonzero result is a download failure that has already been shown.
  if (lFetch(m_wsJadPath, *this, kJadLimit, &jad) != 0) return 0;
  // A file's location is handed to the check with forward slashes, so a
  // relative JAR URL is joined against its directory.
  std::string jadUrl = WStringToUtf8(m_wsJadPath);
  for (char& c : jadUrl)
    if (c == '\\') c = '/';

  const LowCopy jadCopy(jad.data, jad.size);
  OjmsSource jadSource{};
  auto info = std::make_unique<OjmsInstallInfo>();
  std::memset(info.get(), 0, sizeof *info);
  const bool jadHeld = jadCopy.Source(jad.size, &jadSource);
  if (jadHeld) ojms_requestJadInstall(&jadSource, jadUrl.c_str(), info.get(), &cOtaInstThread::CheckProgress);
  // Without a low copy the check is never called, and the failure is shown as
  // OTA_INSUFFICIENT_MEMORY like any other failed check.
  const int32_t checked = jadHeld ? ojms_getLastStatus() : OTA_INSUFFICIENT_MEMORY;
  if (checked != OTA_SUCCESS) {
    InstDialogAsk(AmsFormatString(IDS_AMS_JAD_CHECK_FAILED, {checked}), kInstAnswerOk);
    return 0;
  }

  const std::u16string name = lText(info->name);
  const std::u16string vendor = lText(info->vendor);
  const std::u16string jarSize = lText(info->jarSize);
  std::u16string question;
  // installed == 1 means the suite is already present. The question then says whether the offered
  // version is newer, the same or older (versionComparison above, at or below 0) and gives both
  // versions.
  if (info->installed != 1) {
    question = AmsFormatString(IDS_AMS_INSTALL_CONFIRM, {name, vendor, jarSize});
  } else {
    const UINT word = info->versionComparison > 0    ? IDS_AMS_VERSION_NEWER
                      : info->versionComparison == 0 ? IDS_AMS_VERSION_SAME
                                                     : IDS_AMS_VERSION_OLDER;
    question = AmsFormatString(
        IDS_AMS_INSTALLED_CONFIRM,
        {AmsLoadString(word), lText(info->newVersion), lText(info->installedVersion), name, vendor, jarSize});
  }
  // Only a Yes goes on: an answer the question could not have (the dialog
  // gone, a stale key) installs nothing.
  if (InstDialogAsk(question, kInstYesNo) != kInstAnswerYes || info->jarUrl[0] == 0) return 0;

  cByteBuf jar;
  // The JAR's limit is MIDlet-Jar-Size as lJarSize parsed it.
  if (lFetch(lText(info->jarUrl), *this, lJarSize(info->jarSize), &jar) != 0) return 0;
  const LowCopy jarCopy(jar.data, jar.size);
  OjmsSource jarSource{};
  int32_t installed = OTA_INSUFFICIENT_MEMORY;
  if (jarCopy.Source(jar.size, &jarSource)) {
    // The JAD source goes in again with the JAR; InstallProgress stores the new suite id as the
    // storage reports it.
    ojms_requestJarInstall(0, &jadSource, nullptr, &jarSource, 1, &cOtaInstThread::InstallProgress);
    installed = ojms_getLastStatus();
  }
  if (installed != OTA_SUCCESS) {
    InstDialogAsk(AmsFormatString(IDS_AMS_INSTALL_FAILED, {installed}), kInstAnswerOk);
    return 0;
  }
  // Yes only marks the suite to run; run posts the request after the list is rebuilt, and 1 is
  // returned either way.
  if (InstDialogAsk(AmsFormatString(IDS_AMS_INSTALL_DONE_RUN, {name}), kInstYesNo) == kInstAnswerYes) {
    TracePrintfW(u"m_sInstalled_suiteID=%d\n", static_cast<int>(m_sInstalled_suiteID.load()));
    runAfterInstall_ = 1;
  }
  return 1;
}
