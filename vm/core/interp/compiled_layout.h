// The words the ARM layer between compiled code and the interpreter
// (compiled_calls.S) reaches, as assembler constants; compiled_calls.cpp
// checks each against the C++ layouts.
#pragma once

// VM globals block (base r5).
#define VS_GLOBALS_CURRENT_THREAD 1024
#define VS_GLOBALS_PENDING_EXCEPTION 1128

// Thread record.
#define VS_THREAD_SAVED_LOCALS 4
#define VS_THREAD_SAVED_FRAME_POINTER 8
#define VS_THREAD_RESULT_LOW 76
#define VS_THREAD_RESULT_HIGH 80
#define VS_THREAD_REFERENCE_RESULT 68
#define VS_THREAD_COMPILED_TRANSITION 92
#define VS_THREAD_PENDING_CALLS 48

// The persistent root of the thread chosen to run next (vsPersistentRoots).
#define VS_ROOT_NEXT_THREAD 240

// The state record of a run of compiled code (CompiledState).
#define VS_STATE_TARGET 0
#define VS_STATE_R0 4
#define VS_STATE_R1 8
#define VS_STATE_R2 12
#define VS_STATE_R6 16
#define VS_STATE_R11 20
#define VS_STATE_LR 24
#define VS_STATE_NATIVE_SP 28
#define VS_STATE_EXIT 32

// How compiled code left the run.
#define VS_EXIT_BRIDGE 1
#define VS_EXIT_RETURN 2
#define VS_EXIT_GLUE 3

// The kinds of a glue call's result.
#define VS_GLUE_WORDS 0
#define VS_GLUE_OBJECT 1
