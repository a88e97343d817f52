// The texts of a server certificate that the secure-socket functions and
// the https security information share.
#pragma once

#include <cstdint>
#include <string>

#include "ce/crypt/wincrypt.h"

// A TLS session's algorithms in CE's numbers (the layout of
// SSLCONNECTIONINFO and SecPkgContext_ConnectionInfo).
struct VsSessionAlgorithms {
  DWORD protocol;
  DWORD cipher;
  DWORD cipherStrength;
  DWORD hash;
  DWORD hashStrength;
  DWORD exchange;
  DWORD exchangeStrength;
};
static_assert(sizeof(VsSessionAlgorithms) == 28);

// The protocol number of a CE protocol value: 0 SSL 2/3, 1 TLS 1.0, 3 TLS
// 1.1, 4 TLS 1.2, 5 TLS 1.3, else -1.
int32_t vsCertText_protocol(DWORD protocol);
// "TLS_" + key exchange + "_WITH_" + cipher + "_" + hash by the tables of
// the old suites, or `standard` (the provider's name of the suite) when a
// part has no name there.
std::string vsCertText_suiteName(const VsSessionAlgorithms& algorithms, const std::string& standard);

// A name in the semicolon X.500 form ("O=Vostel Test; CN=host"), without
// terminator; empty when it does not decode.
std::u16string vsCertText_name(const CERT_NAME_BLOB& name);
// The signature algorithm by the certificate's OID ("SHA256withRSA"), or
// the OID's dotted text for one without a name here.
std::u16string vsCertText_sigAlgName(const CERT_INFO& info);
// A validity time: years 1950 to 2049 in the short form YYMMDDhhmmssZ
// (form 0), others in the long form YYYYMMDDhhmmssZ (form 1). False when
// the time does not convert.
bool vsCertText_time(const FILETIME& time, std::string* text, int32_t* form);
// The serial number, most significant byte first.
std::string vsCertText_serial(const CERT_INFO& info);
