// Natives of the runtime's system classes: the log printer
// com.vostel.util.SystemLog, the option lookup com.vostel.micro.SystemOption
// and the property getters of com.vostel.util.SystemProperties.
//
// SystemLog.print(String) (static): the text in pieces of at most 255
// chars, each char's low 8 bits, to the VM log at trace level; println
// adds "\n". A null text prints "null".
//
// SystemOption.nGetOption(String key) -> String (static): the port's value
// (JkOptionGetString with the key's UTF-16 units) as a String of its units;
// else the built-in default of the key's UTF-8 text, or null. Without
// memory for the UTF-8 key OutOfMemoryError is thrown. A null key gives
// null.
//
// SystemProperties (static): nInitialize caches the video property record
// and the system-information record for the run; the getters read them:
//   nGetScreenWidth, nGetScreenHeight   size of the record's screen image
//   nGetNumColors, nGetScreenMode       video words 2 and 8
//   nIsColor, nHasPointerEvents, nHasPointerMotionEvents, nHasRepeatEvents
//                                       video words 1, 4, 5, 6 (not 0: true)
//   nGetInfoNumber0, nGetInfoNumber1    system words 2 and 12
//   nGetInfoText0, nGetInfoText1        system words 0 and 1 (UTF-8)
//   nGetWideText0..2                    system words 13/14, 15/16, 17/18
//   nGetInfoText(int index)             system words 3..11 for index 0..8,
//                                       "" for any other index
// The records are VM variables: a getter before nInitialize reads them
// first itself.
#pragma once

#include <cstdint>

// The longest piece SystemLog prints at once.
inline constexpr int32_t kVsSystemLog_pieceChars = 255;

extern "C" void Java_com_vostel_util_SystemLog_print();
extern "C" void Java_com_vostel_util_SystemLog_println();

extern "C" void Java_com_vostel_micro_SystemOption_nGetOption();

extern "C" void Java_com_vostel_util_SystemProperties_nInitialize();
extern "C" void Java_com_vostel_util_SystemProperties_nGetScreenWidth();
extern "C" void Java_com_vostel_util_SystemProperties_nGetScreenHeight();
extern "C" void Java_com_vostel_util_SystemProperties_nGetNumColors();
extern "C" void Java_com_vostel_util_SystemProperties_nGetScreenMode();
extern "C" void Java_com_vostel_util_SystemProperties_nIsColor();
extern "C" void Java_com_vostel_util_SystemProperties_nHasPointerEvents();
extern "C" void Java_com_vostel_util_SystemProperties_nHasPointerMotionEvents();
extern "C" void Java_com_vostel_util_SystemProperties_nHasRepeatEvents();
extern "C" void Java_com_vostel_util_SystemProperties_nGetInfoNumber0();
extern "C" void Java_com_vostel_util_SystemProperties_nGetInfoNumber1();
extern "C" void Java_com_vostel_util_SystemProperties_nGetInfoText0();
extern "C" void Java_com_vostel_util_SystemProperties_nGetInfoText1();
extern "C" void Java_com_vostel_util_SystemProperties_nGetWideText0();
extern "C" void Java_com_vostel_util_SystemProperties_nGetWideText1();
extern "C" void Java_com_vostel_util_SystemProperties_nGetWideText2();
extern "C" void Java_com_vostel_util_SystemProperties_nGetInfoText();
