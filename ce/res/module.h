// Resource libraries: LoadLibraryW and FreeLibrary of a resource image file
// (a language library, "PROGRAM.exe.0419.mui"), and the image behind a
// module handle for the resource look-ups.
//
// A library is read whole into this process and checked by the image
// reader (ce/res/resimage.h) before its handle is given; no code runs. Its
// handle is a typed handle (kind Module). Libraries are counted per host
// path: loading a loaded one gives the same handle and one more count;
// FreeLibrary drops one, and the last frees the image, after which the
// handle is stale (ERROR_INVALID_HANDLE).
#pragma once

#include <memory>

#include "ce/core/windows_types.h"
#include "ce/res/resimage.h"

// The library's handle; null with ERROR_MOD_NOT_FOUND for a missing file
// or a refused path, ERROR_BAD_EXE_FORMAT (and one line on standard error)
// for a file that is no resource image.
HMODULE LoadLibraryW(LPCWSTR fileName);
// FALSE with ERROR_INVALID_HANDLE for a handle that is not a loaded
// library's.
BOOL FreeLibrary(HMODULE module);

// ---- Within ce/res ----

// The checked image of a loaded library, kept alive while `keep` lives;
// null with ERROR_INVALID_HANDLE for any other handle.
const CeResImage* vsCeModule_image(HMODULE module, std::shared_ptr<void>* keep);
// The size of the resource of a loaded library whose data begins at
// `data`, else 0.
size_t vsCeModule_dataSize(const void* data);
