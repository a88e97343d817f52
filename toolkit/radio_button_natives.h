// The natives of the choice widgets' peer classes: com.vostel.joe.
// JoeRadioButton here, JoeCheckBox (check_box_natives.h) and
// JoeImplicitList (implicit_list_natives.h) by the same two macros over
// their own modules. Each class has
//   private static native int create(int owner): the handle, or
//     OutOfMemoryError pending when the widget cannot be made;
//   private static native void destroy(int handle);
//   private native void finalize(): destroys the widget when joeHandle is
//     not -1, after setting it to -1;
//   private static native int type(): the widget's component kind.
// The rows, the check state and the cursor are JoeList's and JoeListBox's
// natives; a handle of another module ends in toolkit error 4.
#pragma once

#include "toolkit/component_natives.h"

#define JOE_DECLARE_CHOICE_NATIVES(cls)                   \
  extern "C" void Java_com_vostel_joe_##cls##_create();   \
  extern "C" void Java_com_vostel_joe_##cls##_destroy();  \
  extern "C" void Java_com_vostel_joe_##cls##_finalize(); \
  extern "C" void Java_com_vostel_joe_##cls##_type();

#define JOE_DEFINE_CHOICE_NATIVES(cls, module, kind)                                                \
  extern "C" void Java_com_vostel_joe_##cls##_create() { joeNative_create(&module##_create); }      \
  extern "C" void Java_com_vostel_joe_##cls##_destroy() { joeNative_destroy(&module##_destroy); }   \
  extern "C" void Java_com_vostel_joe_##cls##_finalize() { joeNative_finalize(&module##_destroy); } \
  JOE_DEFINE_CONSTANT_NATIVE(cls, type, kind)

JOE_DECLARE_CHOICE_NATIVES(JoeRadioButton)
