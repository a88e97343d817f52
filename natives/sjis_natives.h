// Natives of com.vostel.util.i18n.SJIS_Reader and SJIS_Writer: array ranges
// handed to the VM's Shift_JIS codec steps.
//
// SJIS_Reader.convert(byte[] src, int start, int end, char[] dst,
//     int dstStart, int dstEnd, int[] counts, byte[] pending) -> int and
// SJIS_Writer.nConvert(char[] src, int start, int end, byte[] dst,
//     int dstStart, int dstEnd, int[] counts) -> int (static):
//   refused (0, nothing converted) unless both arrays exist, start >= 0,
//   dstStart >= 0, end <= src length, dstEnd <= dst length, start < end and
//   dstStart < dstEnd, and counts (and pending) hold at least one element;
//   otherwise the step runs with flags 8 (unmappable input becomes U+FFFD
//   or '?'), counts[0] receives the number of units written and the
//   result is the step's: source units consumed, or -1 when the
//   destination was full before the range was. The reader's pending[0]
//   carries a lead byte that ended one call into the next (0: none).
// SJIS_Reader.sizeOf(byte[], int offset, int length) and
// SJIS_Writer.sizeOf(char[], int offset, int length) (static): the step's
// fast count (flags 2) of the chars or bytes the range gives; 0 for a
// length <= 0 or a range outside the array.
#pragma once

extern "C" void Java_com_vostel_util_i18n_SJIS_1Reader_convert();
extern "C" void Java_com_vostel_util_i18n_SJIS_1Reader_sizeOf();
extern "C" void Java_com_vostel_util_i18n_SJIS_1Writer_nConvert();
extern "C" void Java_com_vostel_util_i18n_SJIS_1Writer_sizeOf();
