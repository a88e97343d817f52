// The texts of a server certificate that the secure-socket functions and
// the https security information share.
#pragma once

#include <cstdint>
#include <string>

#include "ce/crypt/wincrypt.h"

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
