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
# second or more a library on a loaded machine, more than ar itself takes).
# ar's "q" appends, hence the removal: a member left from an earlier build
# would stay.
foreach(lang C CXX ASM)
  set(CMAKE_${lang}_CREATE_STATIC_LIBRARY "rm -f <TARGET>" "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()
