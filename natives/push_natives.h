// Natives of the MIDP push registry's storage (jp.co.orvex.cldc.io.j2me:
// PushRegistryStorage, PushConnectionInfo) over the push porting functions
// (port/jk_push.h), and the VM-side push list those functions fill.
//
// The push list is a list of entries {u32 length, UTF-16 units}, each one
// connection string, made at the first listing and freed by
// clearConnections (or by a listing that fails). A listing sets mode 1 and
// the current suite record; the port's vsPush_queueIncoming appends to the
// list only then, and only for the current suite's entries. A connection's
// information sets mode 2 and four empty String slots; the port's
// vsPush_fillConnectionInfo fills them once, only then. Texts cross to the
// port as copies in native blocks, made before any Java allocation.
//
// The list, mode, count, error flag, suite record and slots are VM
// variables, used on the VM thread only.
#pragma once

// registerConnection(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)I:
// (URL, MIDlet class, filter, suite name, vendor): the port's answer. A
// null URL throws NullPointerException.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_PushRegistryStorage_registerConnection();
// unregisterConnection(Ljava/lang/String;)I: the port's answer; a null URL
// throws NullPointerException.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_PushRegistryStorage_unregisterConnection();
// listConnections(Ljava/lang/String;Ljava/lang/String;I)I: (suite name,
// vendor, flags of jk_push.h): the number of entries queued, or the port's
// failure (the list emptied and freed); an entry that could not be stored,
// or no memory for the list, throws OutOfMemoryError.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_PushRegistryStorage_listConnections();
// nextConnection()Ljava/lang/String;: the first entry, taken; null when the
// list is empty or missing.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_PushRegistryStorage_nextConnection();
// clearConnections()V: frees every entry and the list.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_PushRegistryStorage_clearConnections();
// registerAlarm(Ljp/co/orvex/cldc/io/j2me/PushNativeError;JLjava/lang/String;Ljava/lang/String;Ljava/lang/String;)J:
// (error holder, time, MIDlet class, suite name, vendor): the port's answer
// goes to the holder's "error", the previous alarm time (0 when none) is
// the result. A null holder throws NullPointerException.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_PushRegistryStorage_registerAlarm();
// getAppProperty(Ljava/lang/String;)Ljava/lang/String;: as MIDlet's.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_PushRegistryStorage_getAppProperty();

// PushConnectionInfo.nativeGetInfo(Ljava/lang/String;)I: the port's answer;
// on 0 the object's "midlet", "filter", "suite" and "vendor" hold the
// registration's. -5 when the URL cannot be copied; a null URL throws
// NullPointerException.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_PushConnectionInfo_nativeGetInfo();
