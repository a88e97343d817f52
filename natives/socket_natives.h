// Natives of the socket connections: SocketConnectionImpl (plain sockets,
// package jp.co.orvex.cldc.io.j2me.socket) and SecureConnectionImpl with its
// two streams (package jp.co.orvex.cldc.io.j2me.securesocket). All are
// static; a connection is the int address of its request record in the
// connection layer (vm/services/connection/connection.h):
//
//   record: | state (1 open, 2 closed) | kind (1 plain, 3 secure) | handle |
//
// The request natives start the operation in the port (port/socket.h) and
// answer at once; the Java side waits for the socket event that carries
// the result. The buffers handed to send and receive are native-area byte
// arrays that the Java side pins (lockBuffer) until that event and unpins
// (unlockBuffer) after it; a pin that fails ends the VM ("failed to lock an
// object.", "failed to unlock an object."). Hosts and addresses are read
// or written within the call, unpinned.
//
// Plain sockets: a null record or one whose state is not 1 answers -1
// without a port call. Secure sockets: a record the connection layer closed
// (state 2) does not reach the port; the native posts the secure-socket
// event its thread waits for, {3, handle, type, -30000}, and answers 0.
// The secure queries (options, addresses, ports, available) of a closed or
// null record, and the requests of a null one, answer -30000 without a port
// call.
//
// Arrays: null throws NullPointerException, an offset or length outside
// the array ArrayIndexOutOfBoundsException, before any port call.
#pragma once

#include <cstdint>

// The port's option ids of the Java option constants DELAY, LINGER,
// KEEPALIVE, RCVBUF and SNDBUF (0..4); -1 for any other value.
int32_t vsSocketNatives_portOption(int32_t javaOption);

// --- SocketConnectionImpl ---
// nativeGetMaxConnections()I: the number of plain sockets the port allows.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeGetMaxConnections();
// nativeGetHandle(I)I: the record's port handle, -1 for a null record.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeGetHandle();
// nativeWrapHandle(I)I: a new queued record (state 1, kind 1) for an open
// port handle; -1 for the handle -1 or without memory; a failed queueing
// frees it and throws OutOfMemoryError.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeWrapHandle();
// nativeOpen([BI)I: a queued record (state 1) for a new port socket to the
// host bytes and the port, or -1 when the port refuses (the record freed).
// No record or no queueing: OutOfMemoryError.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeOpen();
// nativeConnect(I)I, nativeAvailable(I)I, nativeGetPort(I)I: the port's
// answer.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeConnect();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeAvailable();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeGetPort();
// nativeClose(I)I: an open record becomes closed and the port closes the
// socket (its answer); otherwise -1. Either way the record leaves the queue
// and is freed: the Java side forgets it.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeClose();
// nativeCloseHandle(I)I: the port's close of a bare handle; -1 for -1.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeCloseHandle();
// nativeReceive(I[BII)I and nativeSend(I[BII)I: the request on the pinned
// array's bytes from the offset.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeReceive();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeSend();
// nativeShutdown(II)I: mode 1 receive side, 2 send side, 3 both.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeShutdown();
// nativeSetOption(III)I and nativeGetOption(II)I with the Java option
// constant (an unknown one: -1 without a port call).
extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeSetOption();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeGetOption();
// nativeGetLocalAddress(I[B)I and nativeGetAddress(I[B)I: the text written
// into the array (at most its length): its length, or the port's error.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeGetLocalAddress();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeGetAddress();
// nativeGetLocalPort(I)I: the port's answer when it lies in 0..65535, else
// -1.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_nativeGetLocalPort();
// lockBuffer([B)V and unlockBuffer([B)V.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_lockBuffer();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_socket_SocketConnectionImpl_unlockBuffer();

// --- SecureConnectionImpl and its streams ---
// nativeGetMaxConnections()I: the number of secure sockets the port allows.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeGetMaxConnections();
// nativeGetHandle(I)I: the port handle, -1 for a null record.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeGetHandle();
// nativeOpen([BI)I: a queued record (kind 3, state 1) for a new secure
// socket, or 0 when the port refuses. No record: the socket is closed
// again and OutOfMemoryError thrown.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeOpen();
// nativeConnect(I)I (closed: event type 0), nativeShutdown(II)I (type 3).
extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeConnect();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeShutdown();
// nativeClose(I)I: the port's close of an open record; a closed one posts
// {3, handle, 4, 0} and answers 0. The record is freed in both cases.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeClose();
// nativeSetOption(III)I and nativeGetOption(II)I with the port's ids.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeSetOption();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeGetOption();
// nativeGetAddress(I[B)I, nativeGetLocalAddress(I[B)I, nativeGetPort(I)I,
// nativeGetLocalPort(I)I: as for plain sockets.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeGetAddress();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeGetLocalAddress();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeGetPort();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureConnectionImpl_nativeGetLocalPort();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureConnectionImpl_lockBuffer();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureConnectionImpl_unlockBuffer();
// SecureSocketOutputStream.nativeWrite(I[BII)I (closed: event type 1),
// SecureSocketInputStream.nativeRead(I[BII)I (type 2) and
// nativeAvailable(I)I.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureSocketOutputStream_nativeWrite();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureSocketInputStream_nativeRead();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecureSocketInputStream_nativeAvailable();
