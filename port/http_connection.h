// What the HTTP connections (http_connection.cpp) give the https security
// information (https_info.cpp).
#pragma once

#include <cstdint>

#include "ce/inet/wininet.h"

// The request handle of an open HTTP connection, or null (-1, a handle no
// slot holds, or a connection not opened yet).
HINTERNET vsJkHttp_requestOf(int32_t handle);
