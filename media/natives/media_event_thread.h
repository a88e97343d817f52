// The media event thread's queue native: private static native int
// initEventQueue(int players). It opens the media event queue, sized for
// that many players, and answers the id of the thread that serves it; the
// players' events and those Java posts arrive there in posting order.
#pragma once

extern "C" void Java_com_vostel_micro_event_MediaEventThread_initEventQueue();
