# Unity builds: a library's files, or a test program's, are compiled in
# batches, one translation unit a batch, so that the headers they share are
# read once a batch.  For a test file the headers are most of its compile:
# gtest's and the database's, parsed for a few dozen lines of cases.
#
# The batches are made here rather than by CMake's own count, so that a file
# taken out of its batch leaves every other batch as it was: a batch is the
# files at the same place in the library's list, counted with the files that
# stand apart, which compile alone.  A file stands apart when one of its
# file-local names, or a macro it leaves defined, would meet another file's
# in the same translation unit; when a header another file of the batch
# includes names something as one of its file-local names is named, or a
# namespace that an earlier file of the batch opens with "using namespace"
# does, which could silently take its calls; or when two headers they
# include cannot share one.  Such files are listed in unity_apart.txt, one
# path a line, relative to the source tree.

set(KV_UNITY_APART_LIST ${CMAKE_CURRENT_LIST_DIR}/unity_apart.txt)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KV_UNITY_APART_LIST})
file(STRINGS ${KV_UNITY_APART_LIST} KV_UNITY_APART REGEX "^[^#]")
list(TRANSFORM KV_UNITY_APART PREPEND ${CMAKE_SOURCE_DIR}/)

# kv_unity_batches(target size): the target's C++ sources in batches of size.
function(kv_unity_batches target size)
  if(NOT KV_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  set(place 0)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(cpp|cc|cxx)$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} NORMALIZE OUTPUT_VARIABLE path)
    math(EXPR batch "${place} / ${size}")
    math(EXPR place "${place} + 1")
    if(path IN_LIST KV_UNITY_APART)
      continue()
    endif()
    set_property(SOURCE ${path} TARGET_DIRECTORY ${target} PROPERTY UNITY_GROUP "${target}_${batch}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
