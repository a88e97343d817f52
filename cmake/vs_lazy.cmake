# Lazy imports of shared libraries (x86-64, see ce/lazy/lazy_import.h).
#
#   vs_add_lazy_import(<lib> LIST <file> [FROM <imported target>...])
#       A static library of the trampolines tools/lazyimport.py writes from
#       the import list <file>: linking it instead of the shared library
#       leaves the library off the program's start, to be loaded on its first
#       call. The FROM targets give the library's headers and definitions
#       only, never its link. A function the program calls but the list
#       lacks is an undefined symbol at link time.

function(vs_add_lazy_import lib)
  cmake_parse_arguments(ARG "" "LIST" "FROM" ${ARGN})
  get_filename_component(list "${ARG_LIST}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${lib}.cpp")
  add_custom_command(OUTPUT "${out}"
    COMMAND ${Python3_EXECUTABLE} "${PROJECT_SOURCE_DIR}/tools/lazyimport.py" "${list}" -o "${out}"
    DEPENDS "${list}" "${PROJECT_SOURCE_DIR}/tools/lazyimport.py"
    COMMENT "Writing the lazy import ${lib}")
  vs_add_module(${lib} SOURCES "${out}" DEPS ce_lazy)
  foreach(from IN LISTS ARG_FROM)
    foreach(property INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS)
      get_target_property(value ${from} INTERFACE_${property})
      if(value)
        set_property(TARGET ${lib} APPEND PROPERTY INTERFACE_${property} ${value})
      endif()
    endforeach()
  endforeach()
endfunction()
