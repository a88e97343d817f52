// What the HTTP connections (http_connection.cpp) give the https security
// information (https_info.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "ce/inet/wininet.h"

// The request handle of an open HTTP connection, or null (-1, a handle no
// slot holds, or a connection not opened yet).
HINTERNET vsJkHttp_requestOf(int32_t handle);

// The verdict on the compatibility test's certificate file (DER): 0, 108
// when it does not decode or has an empty subject or issuer (or is larger
// than the file's limit), 114 when a validity time does not convert.
int32_t vsJkHttp_checkCertificate(const uint8_t* der, size_t size);
