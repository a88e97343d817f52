// Natives of jp.co.orvex.cldc.io.j2me.http.HttpNativeConnection: they start
// the HTTP operations of the port (port/jk_http.h) and answer at once with
// 0 or -1; the Java side then waits for the HTTP event that ends the
// operation before it calls the next native.
//
// A connection is a cell: a 4-byte block of the memory service that holds
// the port's handle; the Java object keeps the cell's address. -1 in the
// cell means the connection is gone (closed, or cut by a suspend): every
// native that finds it answers -1 without a port call. The cells of all
// connections are kept in a list, so that a suspend or stop of the VM can
// close them (a platform resource):
//
//   cell: | handle |        list: VsList of cell addresses
//
// Buffers of write and read are native-area byte arrays (the Java side's
// transfer buffers); the native pins the array before the port call and
// the Java side unpins it after the operation's event. A port call that
// fails unpins it again at once (no event follows). The URL is read
// within the open call.
//
// Request headers: write headers copies the names and values into one
// header block, the records of the port followed by the bytes they point
// at, and keeps its address in the object's int field nativeHeaderList_
// until release headers frees it:
//
//   block: | record 0 {name, nameLength, value, valueLength} | ... |
//          | name 0 bytes | value 0 bytes | name 1 bytes | ...       |
//
// Fatal errors: "HTTP initialize error" (no platform resource or list at
// class initialisation), "failed to lock an object.", "failed to unlock an
// object.".
#pragma once

#include <cstdint>

#include "vm/core/model/object_layout.h"

// The open-connection list as the suspend and stop leave it: the number of
// listed cells (tests).
int32_t vsHttpNatives_openCount();

// nativeInitialize()V (static): registers the platform resource, makes the
// list and looks up nativeHeaderList_.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_http_HttpNativeConnection_nativeInitialize();
// nativeOpen([BIIZ)I (instance): URL bytes, method (1 GET, 2 HEAD, 3 POST),
// the event parameter and an unused flag; the cell's address or -1.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_http_HttpNativeConnection_nativeOpen();
// nativeWriteHeaders(I[[B[[B)I (instance): the header block of the names
// and values handed to the port; -1 for a gone cell or a refusal.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_http_HttpNativeConnection_nativeWriteHeaders();
// nativeReleaseHeaders([[B[[B)V (instance): frees the header block.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_http_HttpNativeConnection_nativeReleaseHeaders();
// nativeWrite(I[BII)I and nativeRead(I[BII)I (static): the request on the
// pinned buffer's bytes from the offset.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_http_HttpNativeConnection_nativeWrite();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_http_HttpNativeConnection_nativeRead();
// nativeFlush(I)I, nativeFinishRequest(I)I, nativeAvailable(I)I (static).
extern "C" void Java_jp_co_orvex_cldc_io_j2me_http_HttpNativeConnection_nativeFlush();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_http_HttpNativeConnection_nativeFinishRequest();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_http_HttpNativeConnection_nativeAvailable();
// nativeUnpinBuffer([B)V (static).
extern "C" void Java_jp_co_orvex_cldc_io_j2me_http_HttpNativeConnection_nativeUnpinBuffer();
// nativeClose(I)I (static): the cell leaves the list and is freed; the
// port's close of a live handle, else -1.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_http_HttpNativeConnection_nativeClose();
// nativeIsTrusted()Z and nativeSecondQuery()Z (static).
extern "C" void Java_jp_co_orvex_cldc_io_j2me_http_HttpNativeConnection_nativeIsTrusted();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_http_HttpNativeConnection_nativeSecondQuery();

// The port handle in a cell (-1 for a gone cell or the cell 0): shared with
// the security-information natives of https connections.
int32_t vsHttpNatives_cellHandle(int32_t cell);
