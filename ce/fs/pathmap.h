// CE paths onto the device root.
//
// A CE path is absolute ("\" or "/" first, no drive); it maps to
// <CE_ROOT>/<components>. Components are matched without regard to ASCII
// case: an exact host name first, else the first name of a directory scan
// (in byte order) that folds equal; a component that does not exist keeps
// the caller's spelling, and so do all after it. "." is dropped.
//
// Refused with ERROR_ACCESS_DENIED: "..", a first component ".ce" (the
// layer's own files), and a symbolic link whose target leaves the root,
// except links directly in \Windows or \Program Files\Vostel (the links to
// the device's programs). A path that is not absolute: ERROR_PATH_NOT_FOUND.
// With CE_ROOT unset every mapping fails with ERROR_PATH_NOT_FOUND and the
// process writes "CE_ROOT is not set" to standard error once.
#pragma once

#include <string>
#include <string_view>

#include "ce/core/windows_types.h"

// The host path of a CE path; false with the last error set when refused.
bool vsCeFs_hostPath(const WCHAR* cePath, std::string* hostPath);
// The same for a file to be opened as it is (no creation) with the open
// flags: where the path exists as spelt through no link, the one lookup
// opens it and *fd is the open file. Where the last name is missing as
// spelt and in every other case from its directory, which exists, *fd is
// kVsCeFsNoSuchFile: an open would fail with ERROR_FILE_NOT_FOUND, and the
// lookup has seen it. Where the first missing name is a directory's so
// missing, *fd is kVsCeFsNoSuchPath: an open would fail with
// ERROR_PATH_NOT_FOUND. Otherwise *fd is -1 and the caller opens the host
// path itself.
inline constexpr int kVsCeFsNoSuchFile = -2;
inline constexpr int kVsCeFsNoSuchPath = -3;
bool vsCeFs_openExisting(const WCHAR* cePath, int flags, std::string* hostPath, int* fd);

// Calls each(context, name) for every entry of the host directory dir ("."
// and ".." too, in the order the host gives), reading the listing into a
// buffer on the stack: a directory stream would cost a heap block of tens
// of kilobytes on every call. False, with errno set, when dir cannot be
// opened as a directory.
bool vsCeFs_listDirectory(const char* dir, void (*each)(void* context, std::string_view name), void* context);
// The same for a directory open as fd, which it closes.
void vsCeFs_listOpenDirectory(int fd, void (*each)(void* context, std::string_view name), void* context);

// The device root (CE_ROOT), or false with ERROR_PATH_NOT_FOUND.
bool vsCeFs_deviceRoot(std::string* root);

// Splits a CE path at its last separator into the directory (the CE path up
// to it, "\" for the root) and the last component.
bool vsCeFs_splitLast(const WCHAR* cePath, std::u16string* directory, std::u16string* last);

// Whether name matches a pattern of "*" and "?" without regard to ASCII
// case; "*.*" matches every name.
bool vsCeFs_matchPattern(std::string_view pattern, std::string_view name);

// Forgets the per-process state (the warning once given), for tests.
void vsCeFs_reset();
