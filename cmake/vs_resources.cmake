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
