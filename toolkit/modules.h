// The module registry: the rows of the toolkit's modules in start order,
// the two state words that say which have started, and init-all / fin-all.
//
// A row is {mask1, mask2, init, fin}. A module counts as started while its
// bits are set in the words (mask1 in word 1, mask2 in word 2); word 1 also
// holds kJoePlatformStarted once the native editors' start (JgurInit) has
// run. The words and the rows in force are VM variables: every run starts
// stopped. Init-all and fin-all walk the row table they are given; the
// product gives joeModules_rows, whose closing record (after row 29) is
// never visited.
#pragma once

#include <cstdint>

#include "toolkit/joe_defs.h"
#include "toolkit/service.h"

using JoeModuleInit = int32_t (*)(int32_t count, const char* const* options);
using JoeModuleFin = int32_t (*)();

struct JoeModuleRecord {
  uint32_t mask1;
  uint32_t mask2;
  JoeModuleInit init;
  JoeModuleFin fin;
};

// kJoeModuleRows rows and the closing record.
extern const JoeModuleRecord joeModules_rows[kJoeModuleRows + 1];

// Starts the toolkit over the table: stores it, raises error 5 when any
// module is started, starts rows 0..29 in order, then JgurInit. Returns
// JgurInit's result, or the first negative result (after fin-all).
int32_t joeModules_initAll(int32_t count, const char* const* options, const JoeServiceTable* table);
// The same over other rows (kJoeModuleRows of them).
int32_t joeModules_initRows(const JoeModuleRecord* rows, int32_t count, const char* const* options,
                            const JoeServiceTable* table);
// Stops the started modules from row 29 down: 0, or the first negative fin
// result, which leaves that module and those below it started.
int32_t joeModules_finAll();

// 1 when the start's option list holds the option, else 0.
int32_t joeModules_hasOption(int32_t count, const char* const* options, const char* option);

uint32_t joeModules_word1();
uint32_t joeModules_word2();
