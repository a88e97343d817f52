// Natives of the SMS connection (jp.co.orvex.cldc.wireless.messaging:
// SMSConnectionImpl, WmaEventThread) over the SMS porting functions
// (port/jk_wma.h). All are static.
//
// A connection is the port's id. The natives keep the open connections of
// the run in a list of VM-variable nodes {next, id}, newest first, so that
// the end of the application (a lifecycle hook registered once per run by
// nativeInitialize) closes every one the MIDlet left open.
//
// Each call that hands a message to the port builds a 10-word message
// record (JkWmaMessage) in a native block and frees it after the call; the
// arrays it points to are read within the call, so nothing stays pinned
// and nativeSmsUnlockMessage has nothing to release. A text to send
// crosses as a text block {u32 length, UTF-16 units} made by
// nativeSmsCopyText and freed by nativeSmsFreeText.
//
// Open results: 0 gives the id; -1 SecurityException (a reserved port), -3
// ConnectionNotFoundException, any other failure IOException. A null URL
// throws NullPointerException. Blocks that cannot be had end the VM with
// the native's "Out of memory." message.
#pragma once

// nativeInitialize()I: 0; registers the end-of-application hook once per
// run (a refusal ends the VM), looks up JktWmaMessage's fields and forgets
// the list of open connections.
extern "C" void Java_jp_co_orvex_cldc_wireless_messaging_SMSConnectionImpl_nativeInitialize();
// nativeSmsOpen([B)I: the new connection's id.
extern "C" void Java_jp_co_orvex_cldc_wireless_messaging_SMSConnectionImpl_nativeSmsOpen();
// nativeSmsClose(I)I: the port's close; the id leaves the list.
extern "C" void Java_jp_co_orvex_cldc_wireless_messaging_SMSConnectionImpl_nativeSmsClose();
// Segment counts: (I[B[B)I and (I[BLjava/lang/String;)I by connection;
// ([B[B[B)I and ([B[BLjava/lang/String;)I by URL (0 for a null URL). A
// null payload counts as empty.
extern "C" void
Java_jp_co_orvex_cldc_wireless_messaging_SMSConnectionImpl_nativeSmsNumberOfSegmentsBinaryMessage();
extern "C" void
Java_jp_co_orvex_cldc_wireless_messaging_SMSConnectionImpl_nativeSmsNumberOfSegmentsTextMessage();
extern "C" void
Java_jp_co_orvex_cldc_wireless_messaging_SMSConnectionImpl_nativeSmsNumberOfSegmentsByUrlBinaryMessage();
extern "C" void
Java_jp_co_orvex_cldc_wireless_messaging_SMSConnectionImpl_nativeSmsNumberOfSegmentsByUrlTextMessage();
// nativeSmsSend(II[B[BI)I: the port's send of (type, destination URL
// bytes, binary bytes or null, text block or 0). A null address: -4.
extern "C" void Java_jp_co_orvex_cldc_wireless_messaging_SMSConnectionImpl_nativeSmsSend();
// nativeSmsUnlockMessage([B[B)V: returns at once.
extern "C" void Java_jp_co_orvex_cldc_wireless_messaging_SMSConnectionImpl_nativeSmsUnlockMessage();
// nativeSmsIsPermittedToReceive(I)Z: whether the port answers 1.
extern "C" void Java_jp_co_orvex_cldc_wireless_messaging_SMSConnectionImpl_nativeSmsIsPermittedToReceive();
// nativeSmsHasMessage(I)Z: whether a message waits for the connection.
extern "C" void Java_jp_co_orvex_cldc_wireless_messaging_SMSConnectionImpl_nativeSmsHasMessage();
// nativeSmsReceiveMessage(ILjp/co/orvex/cldc/wireless/messaging/JktWmaMessage;)I:
// the port's answer (0, -4, -6); on 0 the object's fields hold the message
// (type, address, time words and flag, payloadData or payloadText, the
// other null). A null object: NullPointerException.
extern "C" void Java_jp_co_orvex_cldc_wireless_messaging_SMSConnectionImpl_nativeSmsReceiveMessage();
// nativeSmsCopyText(Ljava/lang/String;)I: a new text block (0 without
// memory); nativeSmsFreeText(I)V frees one (0 is ignored).
extern "C" void Java_jp_co_orvex_cldc_wireless_messaging_SMSConnectionImpl_nativeSmsCopyText();
extern "C" void Java_jp_co_orvex_cldc_wireless_messaging_SMSConnectionImpl_nativeSmsFreeText();

// WmaEventThread.initEventQueue()I: creates the messaging event queue (a
// ring of 60 words, events of 3), registers it as the messaging queue and
// an event thread of kind 0x20000 for it: the thread's id.
extern "C" void Java_jp_co_orvex_cldc_wireless_messaging_WmaEventThread_initEventQueue();
// WmaEventThread.postEvent(II)Z: posts {id, kind, 0} to the messaging
// queue (the Java side's own events): whether it was taken.
extern "C" void Java_jp_co_orvex_cldc_wireless_messaging_WmaEventThread_postEvent();
