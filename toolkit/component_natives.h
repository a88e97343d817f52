// The start-up native of com.vostel.joe.JoeComponent and the toolkit's
// lifecycle hooks.
//
// The start runs init-all over the VM's service table, installs the GUI
// event bridge, registers the hooks (whose onStopped stops the toolkit when
// the application ends) and keeps the field id of JoeComponent.joeHandle
// in a cell of the memory service. Its answer: 1 started, 0 not (then
// nothing of the toolkit stays started).
#pragma once

#include <cstdint>

#include "toolkit/service.h"

// private static native int startToolkit()
extern "C" void Java_com_vostel_joe_JoeComponent_startToolkit();

// The start over a table (the native passes the VM's): 1 or 0.
int32_t joeNatives_start(const JoeServiceTable* table);
// The field id of joeHandle (the cell holds 0 until the class is found);
// -1 before a start made the cell.
int32_t joeNatives_handleFieldId();
