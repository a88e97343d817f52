// The natives of the toolkit's event classes: com.vostel.joe.
// AbstractJoeGUIEvent (its field ids and the event-id constants),
// javax.microedition.lcdui.JoeGUIEvent (the run of an event's response
// handler, and the post of the events the bridge keeps) and
// com.vostel.joe.JoeKeyEvent (the key-record type of a release).
//
// The JoeGUIEvent native jumps to an address read from a Java field: the
// class is package-private and final in lcdui, and only the UI event
// handler fills its objects, from the words of the VM's queue.
#pragma once

#include <cstdint>

// private static native int initIDs(): 1 when the class and the id block
// are there, else 0.
extern "C" void Java_com_vostel_joe_AbstractJoeGUIEvent_initIDs();
// The event ids, in the order of the class's methods.
extern "C" void Java_com_vostel_joe_AbstractJoeGUIEvent_contentChanged();
extern "C" void Java_com_vostel_joe_AbstractJoeGUIEvent_deferredCall();
extern "C" void Java_com_vostel_joe_AbstractJoeGUIEvent_deactivated();
extern "C" void Java_com_vostel_joe_AbstractJoeGUIEvent_activated();
extern "C" void Java_com_vostel_joe_AbstractJoeGUIEvent_editEnded();
extern "C" void Java_com_vostel_joe_AbstractJoeGUIEvent_repaint();
// private native void runHandler()
extern "C" void Java_javax_microedition_lcdui_JoeGUIEvent_runHandler();
// static native void postRefused()
extern "C" void Java_javax_microedition_lcdui_JoeGUIEvent_postRefused();
// private static native int released()
extern "C" void Java_com_vostel_joe_JoeKeyEvent_released();
