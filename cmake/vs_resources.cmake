# Program resources.
#
#   vs_add_resources(<target> <script>)
#       Compiles the resource script (tools/cerc.py; its includes are found
#       next to the including file, then from the project root) into a
#       resource image and links it into the target through an assembler
#       file that embeds it (.incbin): FindResourceW, LoadStringW and the
#       rest of ce/res read it. A target without it has an empty image.

function(vs_add_resources target script)
  get_filename_component(script "${script}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources")
  add_custom_command(OUTPUT "${out}.bin" "${out}.S"
    COMMAND ${Python3_EXECUTABLE} "${PROJECT_SOURCE_DIR}/tools/cerc.py" "${script}"
            -o "${out}.bin" --asm "${out}.S" --depfile "${out}.d" -I "${PROJECT_SOURCE_DIR}"
    DEPENDS "${script}" "${PROJECT_SOURCE_DIR}/tools/cerc.py"
    DEPFILE "${out}.d"
    COMMENT "Compiling the resources of ${target}")
  set_source_files_properties("${out}.S" PROPERTIES OBJECT_DEPENDS "${out}.bin")
  target_sources(${target} PRIVATE "${out}.S")
endfunction()

#   vs_add_resource_library(<target> <script> <file>)
#       Compiles the resource script into the resource image <file> (a
#       language library, "PROGRAM.exe.0419.mui", that LoadLibraryW loads),
#       made before <target> is built.
function(vs_add_resource_library target script file)
  get_filename_component(script "${script}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  get_filename_component(name "${file}" NAME)
  add_custom_command(OUTPUT "${file}"
    COMMAND ${Python3_EXECUTABLE} "${PROJECT_SOURCE_DIR}/tools/cerc.py" "${script}"
            -o "${file}" --depfile "${file}.d" -I "${PROJECT_SOURCE_DIR}"
    DEPENDS "${script}" "${PROJECT_SOURCE_DIR}/tools/cerc.py"
    DEPFILE "${file}.d"
    COMMENT "Compiling the resource library ${name}")
  add_custom_target(${target}_${name}_library DEPENDS "${file}")
  add_dependencies(${target} ${target}_${name}_library)
endfunction()
