// Natives of the connection framework's small Java classes: the protocol
// registry of com.vostel.io.GenericConnection, the checker look-up of
// com.vostel.io.URLChecker, the trust query of
// jp.co.orvex.cldc.io.MIDPURLChecker, the queues of
// jp.co.orvex.cldc.micro.event.ConnectionEventThread and the end of the VM
// by com.vostel.tck.socket2http.Protocol. Each forwards to its VM service;
// strings are read within the call.
#pragma once

// GenericConnection.nativeGetProtocolName(Ljava/lang/String;)Ljava/lang/String;
// (static): the dotted class name registered for the scheme (letter case
// ignored), or null; null for a null scheme.
extern "C" void Java_com_vostel_io_GenericConnection_nativeGetProtocolName();
// GenericConnection.nativeSetProtocolName(Ljava/lang/String;Ljava/lang/String;)Z
// (static): true when the registry took the pair; false when it refused it
// (a scheme already there in any case, a full table) or for a null name.
extern "C" void Java_com_vostel_io_GenericConnection_nativeSetProtocolName();
// URLChecker.nativeGetCheckerClassName()Ljava/lang/String; (static): the
// registered checker class, or null.
extern "C" void Java_com_vostel_io_URLChecker_nativeGetCheckerClassName();
// MIDPURLChecker.nativeIsTrusted()Z (static): whether the running suite is
// trusted.
extern "C" void Java_jp_co_orvex_cldc_io_MIDPURLChecker_nativeIsTrusted();
// ConnectionEventThread.initEventQueue(I)I (instance): makes the socket and
// secure-socket queues and answers the id of their event thread; the
// argument is not used.
extern "C" void Java_jp_co_orvex_cldc_micro_event_ConnectionEventThread_initEventQueue();
// ConnectionEventThread.getBufferSize()I (static): the words of the
// largest connection event.
extern "C" void Java_jp_co_orvex_cldc_micro_event_ConnectionEventThread_getBufferSize();
// NativeBuffer.allocate(I)[B (static): a zeroed byte array of the native
// area, which the natives may pin; null with NegativeArraySizeException or
// OutOfMemoryError pending.
extern "C" void Java_com_vostel_io_NativeBuffer_allocate();
// socket2http Protocol.nativeExit()V (static): ends the VM with status 0.
extern "C" void Java_com_vostel_tck_socket2http_Protocol_nativeExit();
