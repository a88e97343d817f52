// Natives of com.vostel.rms.RandomAccessFile (all static; a file is the int
// handle of port/random_access_file.h) and RecordStore.nativeGetProperty.
// Names reach the port as a native-block copy of their characters; byte
// arrays are used in place within the call. Every handle nativeOpen hands
// out is in the VM's registry of open native files until nativeClose.
#pragma once

// nativeOpen(Ljava/lang/String;B)I: -1 for a mode outside 0 to 2 (no file
// is touched) or a null name; the handle, registered, or -1. When the
// handle cannot be registered the file is closed and OutOfMemoryError
// thrown.
extern "C" void Java_com_vostel_rms_RandomAccessFile_nativeOpen();
// nativeClose(I)B: unregisters the handle; 0, or -1 for no open file.
extern "C" void Java_com_vostel_rms_RandomAccessFile_nativeClose();
// nativeRead(I[BII)I and nativeWrite(I[BII)I: NullPointerException for a
// null array, ArrayIndexOutOfBoundsException for off/len outside it;
// otherwise the port's answer (read: count, 0 at the end, -1; write: 0,
// -1, -2 when writing is not enabled).
extern "C" void Java_com_vostel_rms_RandomAccessFile_nativeRead();
extern "C" void Java_com_vostel_rms_RandomAccessFile_nativeWrite();
// nativeSeek(IIB)I: whence 0 start, 1 current, 2 end; the new position, -1.
extern "C" void Java_com_vostel_rms_RandomAccessFile_nativeSeek();
// nativeLength(I)I: the length with the position kept; -1, -2 or -3 when
// taking, reaching the end or restoring the position failed.
extern "C" void Java_com_vostel_rms_RandomAccessFile_nativeLength();
// nativeTruncate(II)B: 0, -1 or -2.
extern "C" void Java_com_vostel_rms_RandomAccessFile_nativeTruncate();
// nativeAddCount(II)I (answers 0) and nativeSubCount(II)V: the file's open
// counter.
extern "C" void Java_com_vostel_rms_RandomAccessFile_nativeAddCount();
extern "C" void Java_com_vostel_rms_RandomAccessFile_nativeSubCount();
// nativeGetParamA()I, nativeGetParamB()I: the port's value, 1024 for 0.
extern "C" void Java_com_vostel_rms_RandomAccessFile_nativeGetParamA();
extern "C" void Java_com_vostel_rms_RandomAccessFile_nativeGetParamB();
// nativeGetZero()I: 0; nativeIsFalseA()Z, nativeIsFalseB()Z: false;
// nativeNoOp()V: nothing.
extern "C" void Java_com_vostel_rms_RandomAccessFile_nativeGetZero();
extern "C" void Java_com_vostel_rms_RandomAccessFile_nativeIsFalseA();
extern "C" void Java_com_vostel_rms_RandomAccessFile_nativeIsFalseB();
extern "C" void Java_com_vostel_rms_RandomAccessFile_nativeNoOp();

// javax.microedition.rms.RecordStore.nativeGetProperty(Ljava/lang/String;)Ljava/lang/String;:
// the application property, as MIDlet.getAppProperty finds it.
extern "C" void Java_javax_microedition_rms_RecordStore_nativeGetProperty();
