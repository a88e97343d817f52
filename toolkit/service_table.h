// The service table the VM hands the toolkit, and the toolkit's exits.
#pragma once

#include <cstdint>

#include "toolkit/service.h"

// The 42 services over the memory service, fonts, graphics contexts,
// drawing, soft keys and the VM's fatal exit.
extern const JoeServiceTable joeServiceTable_vm;

// Slot 0: traces "GUIToolKit throws exception %d" and ends the VM.
[[noreturn]] void joeServiceTable_error(int32_t code);
// Leaves the VM through the platform error exit (the native editors).
[[noreturn]] void joePlatform_error(int32_t code);
