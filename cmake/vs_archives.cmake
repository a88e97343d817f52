# Static libraries are thin archives: an archive lists its objects by path
# (relative to the archive) and holds their symbol index, instead of a copy
# of every object. The objects of a tree with debug information are large,
# and copying them into archives and indexing the copies again cost as much
# as a tenth of a tree's build; the linker reads the same objects either
# way, --whole-archive included. An archive is therefore only valid inside
# the tree that built it, which is where every program of the tree links.
# GNU ar writes the index as it creates the archive: no ranlib step.
foreach(lang C CXX ASM)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_FINISH "")
endforeach()
