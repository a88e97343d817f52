// Natives of com.vostel.rms.IndexedRecordStoreManager (all static): the
// space left to the running suite, the paths of a suite's three record
// files and the switch of writing on a suite's open record files. A suite
// is named by vendor and name; their characters reach the port as a
// native-block copy, lengths as 32-bit values (a name longer than the
// suite index keeps names no suite has).
#pragma once

// nativeGetSizeAvailable(Ljava/lang/String;Ljava/lang/String;)I: the
// running suite's space, whatever the strings.
extern "C" void Java_com_vostel_rms_IndexedRecordStoreManager_nativeGetSizeAvailable();
// nativeGetFilePath(Ljava/lang/String;Ljava/lang/String;B)Ljava/lang/String;:
// the URI of record file kind 0 to 2 of the suite, or null (no such suite
// or kind, a null string). OutOfMemoryError when no block is left.
extern "C" void Java_com_vostel_rms_IndexedRecordStoreManager_nativeGetFilePath();
// nativeEnableWrite and nativeDisableWrite
// (Ljava/lang/String;Ljava/lang/String;)V: the suite's open record files
// only; null strings change nothing.
extern "C" void Java_com_vostel_rms_IndexedRecordStoreManager_nativeEnableWrite();
extern "C" void Java_com_vostel_rms_IndexedRecordStoreManager_nativeDisableWrite();
