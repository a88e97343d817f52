// A toolkit module that reaches into the VM.
#include "toolkit/joe_defs.h"
#include "ce/substrate/vm_word.h"
#include "vm/services/memory/memory_service.h"
