# The compile and link launchers start every compiler and linker of the tree
# with the compiler page preload (tools/compiler_pages): their large memory
# comes in transparent huge pages, which cuts the page faults that dominate a
# compile on this project's machines, and glibc's malloc asks for huge pages
# too (glibc.malloc.hugetlb=1). A launcher set from outside (ccache) runs
# after it, under the same environment. The preload is built for the build
# machine at configure time, with the build machine's C compiler (the armel
# tree's compilers run there too). VS_COMPILER_HUGE_PAGES=OFF turns it off.
option(VS_COMPILER_HUGE_PAGES "Start compilers and linkers with the huge-page preload" ON)

function(vs_use_compiler_pages)
  if(NOT VS_COMPILER_HUGE_PAGES OR NOT CMAKE_HOST_SYSTEM_NAME STREQUAL "Linux")
    return()
  endif()
  find_program(VS_HOST_CC NAMES cc gcc clang NO_CMAKE_FIND_ROOT_PATH)
  find_program(VS_ENV env NO_CMAKE_FIND_ROOT_PATH)
  if(NOT VS_HOST_CC OR NOT VS_ENV)
    return()
  endif()
  set(source "${PROJECT_SOURCE_DIR}/tools/compiler_pages/compiler_pages.c")
  set(library "${CMAKE_BINARY_DIR}/compiler_pages/libvs_compiler_pages.so")
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
  if(NOT EXISTS "${library}" OR "${source}" IS_NEWER_THAN "${library}")
    file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/compiler_pages")
    execute_process(
      COMMAND "${VS_HOST_CC}" -O2 -Wall -Wextra -Werror -shared -fPIC -o "${library}" "${source}" -ldl
      RESULT_VARIABLE status ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
      message(WARNING "compiler page preload not built, compiling without it:\n${errors}")
      file(REMOVE "${library}")
      return()
    endif()
  endif()
  # The build tool runs each command through the shell, which sets the two
  # variables itself when the library's path is a plain word: one process
  # fewer for each of the tree's thousand compiles and links. A path the
  # shell would need quoted goes through env.
  set(environment "LD_PRELOAD=${library}" "GLIBC_TUNABLES=glibc.malloc.hugetlb=1")
  if(NOT library MATCHES "^[A-Za-z0-9_./+-]+$")
    list(PREPEND environment "${VS_ENV}")
  endif()
  foreach(lang C CXX)
    foreach(kind COMPILER LINKER)
      set(CMAKE_${lang}_${kind}_LAUNCHER ${environment} ${CMAKE_${lang}_${kind}_LAUNCHER} PARENT_SCOPE)
    endforeach()
  endforeach()
endfunction()

vs_use_compiler_pages()
