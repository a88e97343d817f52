// The natives of MediaBuffer, which carries media bytes to players and
// checks them before a player is made.
//
// A check player reads a copy of the bytes that the framework keeps until
// the check is closed (media_base.h), as a player keeps a copy of the bytes
// set on it: the collector moves heap arrays, and only native blocks can be
// pinned. So the lock and unlock natives have nothing to pin; Java still
// counts its locks in `lockCount`. The field ids are looked up by the class
// initialiser, once per run:
//
//   MediaBuffer: | mediaType I | extraDataID I | data [B | lockCount I |
#pragma once

#include <cstdint>

// What a buffer's release does: the port hears that the data of
// (mediaType, extraDataId) are no longer used, when the id is 1 or more.
void mediaBuffer_release(int32_t mediaType, int32_t extraDataId);

extern "C" {
void Java_com_vostel_media_core_MediaBuffer_nInit();
void Java_com_vostel_media_core_MediaBuffer_finalize();
void Java_com_vostel_media_core_MediaBuffer_nLock();
void Java_com_vostel_media_core_MediaBuffer_nUnlock();
void Java_com_vostel_media_core_MediaBuffer_nOpenForCheck();
void Java_com_vostel_media_core_MediaBuffer_nCheck();
void Java_com_vostel_media_core_MediaBuffer_nCheckExtent();
void Java_com_vostel_media_core_MediaBuffer_nCheckDuration();
void Java_com_vostel_media_core_MediaBuffer_nCheckClose();
void Java_com_vostel_media_core_MediaBuffer_nHasMetaData();
}
