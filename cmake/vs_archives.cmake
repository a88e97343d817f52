# Static libraries are thin archives: an archive lists its objects by path
# (relative to the archive) and holds their symbol index, instead of a copy
# of every object. The objects of a tree with debug information are large,
# and copying them into archives and indexing the copies again cost as much
# as a tenth of a tree's build; the linker reads the same objects either
# way, --whole-archive included. An archive is therefore only valid inside
# the tree that built it, which is where every program of the tree links.
# GNU ar writes the index as it creates the archive: no ranlib step.
#
# The rule is the whole command, so that the old archive is removed by the
# shell's rm: CMake's own rule starts a CMake process for that (a tenth of a
# second or more a library on a loaded machine). ar's "q" appends, hence the
# removal: a member left from an earlier build would stay. The rule serves
# the assembler's libraries (the class images) too, whose own rule CMake
# sets to a copying archive and a ranlib step.
#
# GNU ar reads the objects through BFD, which first loads every plugin of
# its plugin directories. Where LLVM is installed its gold plugin is one of
# them, and brings LLVM's shared library and a dozen others: about a quarter
# of a CPU-second an archive, eight times what indexing the objects takes.
# The archives name the compiler's own LTO plugin instead, as gcc-ar does,
# and BFD loads that one alone (the tree has no LTO objects either way).
# llvm-ar, which CMake picks for clang, loads LLVM's library too: the clang
# tree takes the machine's GNU ar where there is one.
if(CMAKE_AR MATCHES "llvm-ar" AND NOT CMAKE_CROSSCOMPILING)
  find_program(VS_GNU_AR ar)
  if(VS_GNU_AR)
    execute_process(COMMAND "${VS_GNU_AR}" --version OUTPUT_VARIABLE vs_ar_version ERROR_QUIET)
    if(vs_ar_version MATCHES "^GNU ar")
      set(CMAKE_AR "${VS_GNU_AR}")
    endif()
  endif()
endif()
set(vs_ar_plugin "")
execute_process(COMMAND "${CMAKE_AR}" --version OUTPUT_VARIABLE vs_ar_version ERROR_QUIET)
if(vs_ar_version MATCHES "^GNU ar")
  execute_process(COMMAND "${CMAKE_C_COMPILER}" -print-file-name=liblto_plugin.so
    OUTPUT_VARIABLE vs_lto_plugin OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(IS_ABSOLUTE "${vs_lto_plugin}" AND EXISTS "${vs_lto_plugin}" AND vs_lto_plugin MATCHES "^[A-Za-z0-9_./+-]+$")
    set(vs_ar_plugin "--plugin ${vs_lto_plugin} ")
  endif()
endif()
foreach(lang C CXX ASM)
  set(CMAKE_${lang}_CREATE_STATIC_LIBRARY "rm -f <TARGET>" "<CMAKE_AR> ${vs_ar_plugin}qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()
