// The host's view of the installed suites (cOjmsList) and the start record
// of a MIDlet run built from it.
//
// The list holds copies of the suite storage's suite records, category by
// category in the storage's order; a suite listed in two categories is
// found at its first position. It is rebuilt before every MIDlet start.
//
// The start record (JKT_MIDP_Application, 10 VM words) and the texts it
// points at (class name, JAD copy) lie in low memory: the VM reads them as
// words. Its sources, process-wide until the next start or the release:
//
//   JAR handle of the file-system dispatcher (-1: none) -> read by VmJarRead
//   first JAD buffer (malloc'd, null: none)
//
// Invariant: a failed preparation leaves no JAR handle, no buffer and no
// loaded domain or permission states behind.
#pragma once

#include <cstdint>
#include <vector>

#include "ce/gdi/objects.h"
#include "storage/bytebuf.h"
#include "storage/suiteindex.h"
#include "vm/services/descriptor/midp_application.h"

class cOjmsList {
 public:
  // Loads the storage-root overrides and starts the suite storage: 1, or
  // 0 after the trace line "ojms_init failed". A storage started before
  // (and not ended by Uninit) is ended first and started anew, so that it
  // is read as it stands now: any part of a program may ask.
  static int Init();
  // 1 when the suite storage ended cleanly, else 0.
  static int Uninit();
  static void BuildMidletList();
  static int GetMidletByIndex(int32_t index, OjmsSuiteInfo* out);
  static int GetMidletById(int32_t suite, OjmsSuiteInfo* out);
  // The first position whose vendor and name (UTF-8) equal the UTF-16
  // texts given, or -1.
  static int32_t FindMidletByNameVendor(const char16_t* name, const char16_t* vendor);
  static int32_t count();

  // The MIDlet's icon bytes: its own icon, else the suite's "MIDlet-Icon"
  // entry; 1 or 0.
  static int ReadMidletIcon(int32_t suite, int32_t midlet, cByteBuf* out);
  // The icon decoded and scaled to 16 x 16 (its own aspect), or null.
  static HBITMAP LoadMidletIcon(int32_t suite, int32_t midlet, HDC dc);
};

// The width and height of a bitmap: 1, or 0 for no bitmap.
int GetBitmapSize(HBITMAP bitmap, int32_t* width, int32_t* height);

// The start record of (suite, MIDlet index), or null (see the head comment).
JKT_MIDP_Application* VmPrepareStartRecord(int32_t suite, int32_t midlet);
// Releases the loaded domain and permission states and loads those of the
// suite instead (a compatibility test runs with its own suite's): 1, or 0
// with nothing loaded.
int VmLoadSuitePermissions(int32_t suite);
// Frees the record (null allowed) and every source of the last start.
void VmReleaseStartRecord(JKT_MIDP_Application* record);
// The JAR reader handed to the VM: bytes read at offset, or -1.
int32_t VmJarRead(void* buffer, int32_t offset, int32_t length);
