// Natives of the security information and server certificates of secure
// connections.
//
// https (package jp.co.orvex.cldc.io.j2me: SecurityInfoImpl,
// ServerCertificate): the argument is the HTTP connection cell
// (http_natives.h); a gone cell gives null, or -1 for int results. Texts
// come from the port in two steps, the length first (port/jk_http.h), then
// the copy (0, or for the socket queries the length); a failure of either
// gives null.
//
// SSL sockets (package jp.co.orvex.cldc.io.j2me.securesocket:
// SecurityInfoImpl, ServerCertificate): the argument is the connection
// record (socket_natives.h); a record the connection layer closed, or
// none, throws IOException "Connection was closed."; every failure of the
// port throws IOException with the query's own message.
//
// Serial numbers read as upper-case hexadecimal pairs joined by ':' ("0A",
// "3E:CB"). Validity dates of SSL sockets come back with a four-digit
// year: a short-form text (YYMMDDhhmmssZ, form 0) gets "20" in front when
// it begins with 0..4, "19" when with 5..9.
#pragma once

#include <cstdint>
#include <string>

// The protocol row of a protocol number: version and name ("3.3", "TLS");
// false for a number without a row.
bool vsSecurityInfo_protocolRow(int32_t protocol, const char** version, const char** name);

// The four-digit-year date text of a port's date text and form; false for
// a length other than 13, 15, 17 or 19, a form other than 0 or 1, or a
// short form that does not begin with a digit.
bool vsSecurityInfo_fullDate(const std::string& text, int32_t form, std::string* out);

// The hexadecimal-pair text of the bytes.
std::string vsSecurityInfo_serialText(const uint8_t* bytes, int32_t count);

// --- https: jp.co.orvex.cldc.io.j2me.SecurityInfoImpl (all (I)) ---
extern "C" void Java_jp_co_orvex_cldc_io_j2me_SecurityInfoImpl_nativeGetProtocolVersion();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_SecurityInfoImpl_nativeGetProtocolName();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_SecurityInfoImpl_nativeGetCipherSuite();
// --- https: jp.co.orvex.cldc.io.j2me.ServerCertificate ---
extern "C" void Java_jp_co_orvex_cldc_io_j2me_ServerCertificate_nativeGetSubject();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_ServerCertificate_nativeGetIssuer();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_ServerCertificate_nativeGetSigAlgName();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_ServerCertificate_nativeGetType();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_ServerCertificate_nativeGetVersion();
// (ILjp/co/orvex/cldc/io/j2me/ValidityDate;)I: fills arrayData and
// timeType; the text length, 0 (object unchanged) or -1.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_ServerCertificate_nativeGetNotBefore();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_ServerCertificate_nativeGetNotAfter();
// (I)Ljava/lang/String;: null for no bytes; a failed length query throws
// IOException "failed to get a certificate.".
extern "C" void Java_jp_co_orvex_cldc_io_j2me_ServerCertificate_nativeGetSerialNumber();

// --- SSL sockets: jp.co.orvex.cldc.io.j2me.securesocket.SecurityInfoImpl ---
// nativeGetProtocol(I)I: a protocol number with a row.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecurityInfoImpl_nativeGetProtocol();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_SecurityInfoImpl_nativeGetCipherSuite();
// --- SSL sockets: jp.co.orvex.cldc.io.j2me.securesocket.ServerCertificate ---
extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_ServerCertificate_nativeGetType();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_ServerCertificate_nativeGetVersion();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_ServerCertificate_nativeGetSubject();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_ServerCertificate_nativeGetIssuer();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_ServerCertificate_nativeGetSigAlgName();
// (I)Ljava/lang/String;: the date text with a four-digit year.
extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_ServerCertificate_nativeGetNotBefore();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_ServerCertificate_nativeGetNotAfter();
extern "C" void Java_jp_co_orvex_cldc_io_j2me_securesocket_ServerCertificate_nativeGetSerialNumber();
