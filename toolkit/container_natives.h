// The natives of com.vostel.joe.JoeContainer, the peer of a Form's body
// (joeContainer_create): made and destroyed by handle, children inserted
// and removed by index, the focus read and set.
//
// Like every peer native they trust Java: JoeContainer checks indexes,
// children and state before it calls, so a toolkit error here is a fault
// of the peer class.
#pragma once

extern "C" {
// private static native int create(int owner): the handle, or -1.
void Java_com_vostel_joe_JoeContainer_create();
// private static native void destroy(int handle)
void Java_com_vostel_joe_JoeContainer_destroy();
// private native void finalize(): destroys the body when joeHandle is not -1.
void Java_com_vostel_joe_JoeContainer_finalize();
// private native int nInsert(int index, JoeComponent child): 0, or -1 when
// the children cannot grow.
void Java_com_vostel_joe_JoeContainer_nInsert();
void Java_com_vostel_joe_JoeContainer_nRemove();
void Java_com_vostel_joe_JoeContainer_nCount();
void Java_com_vostel_joe_JoeContainer_nGetFocus();
void Java_com_vostel_joe_JoeContainer_nSetFocus();
}
