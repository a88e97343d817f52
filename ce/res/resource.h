// A program's resources: FindResourceW, LoadResource, LockResource,
// SizeofResource and LoadStringW over the resource image linked into the
// program (vs_add_resources embeds one; a program without resources has an
// empty image).
//
// The image is read where it lies, read-only: an HRSRC is the address of its
// entry in the table, an HGLOBAL the address of its data. The program's
// instance (kProgramInstance) and NULL name this program's image, the handle
// of a loaded library (ce/res/module.h) that library's image, valid until
// its last FreeLibrary; ids are numeric and entries language-neutral. An image that fails its check
// fails every look-up with ERROR_RESOURCE_DATA_NOT_FOUND and says why in
// one line on standard error.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ce/core/windows_types.h"
#include "ce/res/resimage.h"

struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = HANDLE;
using UINT = unsigned int;

// A numeric id or type in a name argument.
inline LPCWSTR MAKEINTRESOURCEW(unsigned id) {
  return reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(static_cast<uint16_t>(id)));
}
inline LPCWSTR const RT_BITMAP = MAKEINTRESOURCEW(kCeResTypeBitmap);
inline LPCWSTR const RT_ICON = MAKEINTRESOURCEW(kCeResTypeIcon);
inline LPCWSTR const RT_MENU = MAKEINTRESOURCEW(kCeResTypeMenu);
inline LPCWSTR const RT_DIALOG = MAKEINTRESOURCEW(kCeResTypeDialog);
inline LPCWSTR const RT_STRING = MAKEINTRESOURCEW(kCeResTypeString);
inline LPCWSTR const RT_RCDATA = MAKEINTRESOURCEW(kCeResTypeRcdata);
inline LPCWSTR const RT_GROUP_ICON = MAKEINTRESOURCEW(kCeResTypeGroupIcon);

// The entry of (type, name); null with ERROR_RESOURCE_NAME_NOT_FOUND (also
// for a name given as text), ERROR_RESOURCE_TYPE_NOT_FOUND for a type given
// as text, ERROR_INVALID_HANDLE for a module that is neither the program nor
// a loaded library.
HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
// The resource's data; null with ERROR_INVALID_HANDLE for what FindResourceW
// did not give.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
LPVOID LockResource(HGLOBAL data);
// The resource's size in bytes; 0 with ERROR_INVALID_HANDLE.
DWORD SizeofResource(HMODULE module, HRSRC resource);

// Copies string id, cut to size - 1 units, and a terminator; the count of
// units copied. 0 with ERROR_RESOURCE_NAME_NOT_FOUND for a missing or empty
// string, ERROR_INVALID_PARAMETER for a null buffer or a size below 1.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size);

// ---- Within the CE layer ----

// The size of the resource whose data begins at `data` in the program's
// image or a loaded library's, else 0.
size_t vsCeRes_dataSize(const void* data);

// ---- Tests ----

// Replaces the program's image by this one (null: the linked image again),
// checking it as at start-up. Not while other threads look up resources.
void vsCeRes_useImage(const uint8_t* data, size_t size);
