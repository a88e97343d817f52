// The over-the-air installer of Vostel_AMS: cOtaInstThread installs one
// suite from a JAD (a device file, or an http, https or ftp URL) on its own
// thread, talking to the user through the installer dialog
// (installer_dialog.h), and reports its end to the main window with
// AMS_INST_COMPLETE (1 and the suite id when the user wants it run, else 0).
//
//   JAD (file or download) ─► JAD check ─► confirmation (Yes/No)
//   ─► JAR (download with progress, or a local file) ─► JAR step with
//   progress ─► "Установка завершена. Запустить %s?"
//
// Every failure is shown with OK and ends the install. The right key
// during a download or an install sets the cancel flag, which the next
// progress callback and the downloader's cancel query read.
//
// One installer object exists at a time (the process-wide pointer, which
// the storage's progress callbacks reach it through). The AMS makes it on
// the UI thread, which opens the dialog, starts it, and once it has posted
// AMS_INST_COMPLETE (its last act) waits for its thread and destroys it,
// which closes the dialog. The JAD and JAR bytes are handed to the storage
// in low blocks: a memory source's data is a VM word.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "port/host/net_downloader.h"
#include "port/host/ojthread.h"

class cOtaInstThread : public OJThread, public NetCancelQuery, public NetStatusListener {
 public:
  explicit cOtaInstThread(const std::u16string& jadPath);
  ~cOtaInstThread() override;

  // The one installer, or null.
  static cOtaInstThread* current();

  int ShouldCancel() override { return cancel_.load(); }
  void OnProgress(uint32_t received, uint32_t length) override;
  void OnStatus(uint32_t code) override;

  int32_t installedSuite() const { return m_sInstalled_suiteID.load(); }
  const std::u16string& jadPath() const { return m_wsJadPath; }

 protected:
  // InstInstallFunc.
  void run() override;
  void finalize() override {}

 private:
  static void OnAnswer(uint32_t answer);
  static int32_t CheckProgress(int32_t a, int32_t b, void* arg);
  static int32_t InstallProgress(int32_t a, int32_t b, int32_t suite);
  // 1 installed, 0 not.
  int Install();

  std::u16string m_wsJadPath;
  std::atomic<uint8_t> cancel_{0};
  std::atomic<int32_t> m_sInstalled_suiteID{-1};
  uint32_t runAfterInstall_ = 0;
};

// The download percentage shown for `received` of `length` bytes: 0 for
// an unknown length, never over 100.
uint32_t OtaDownloadPercent(uint32_t received, uint32_t length);
// True when the location names a URL the downloader fetches: "http://",
// "https://" or "ftp://", case ignored.
bool OtaIsUrl(const std::u16string& location);
