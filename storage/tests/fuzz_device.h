// What the storage fuzz targets share: one device root for the whole run
// (each input rewrites its files), kept in memory (/dev/shm) where the host
// has it and removed at exit, and input files written with plain system
// calls, as a stream's buffer would be a fresh heap block for every file of
// every input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ce/testing/devroot.h"

// The run's device root, made at the first call.
CeDeviceRoot& vsStorageFuzz_root();

// Replaces the host file path with the bytes; a file that cannot be written
// stops the run.
void vsStorageFuzz_put(const std::string& path, const uint8_t* data, size_t size);
