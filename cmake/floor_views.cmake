# Each floor's library compiles against a view of the source that holds its
# own floor's folders and those of the floors below, and nothing else: a
# folder of links in the build tree, one link per source folder.  An include
# of a higher floor's header then finds no file, and the compiler stops.

# kv_floor_view(floor folders out_var): makes (or mends) the view of a floor
# that sees the given src/ folders, and sets out_var to its path.
function(kv_floor_view floor folders out_var)
  set(view ${CMAKE_BINARY_DIR}/floor_views/${floor})
  file(MAKE_DIRECTORY ${view})
  # A folder that moved to a higher floor since the last configure must
  # leave the view; the links are this build's own, so they may go.
  file(GLOB present RELATIVE ${view} ${view}/*)
  foreach(name IN LISTS present)
    if(NOT name IN_LIST folders)
      file(REMOVE ${view}/${name})
    endif()
  endforeach()
  foreach(folder IN LISTS folders)
    # A link to a folder that does not exist yet is kept too: it works as
    # soon as the folder is made.
    if(NOT IS_SYMLINK ${view}/${folder})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${view}/${folder} SYMBOLIC)
    endif()
  endforeach()
  set(${out_var} ${view} PARENT_SCOPE)
endfunction()

# kv_allow_named_upward_includes(list floors): the includes that still run up
# the floors are named, one "file: header" a line, in the list; each such file
# compiles with the whole of src/ behind its view, so the build passes while
# they are mended and grows strict as the list empties.  A named .cpp file
# gets src/ alone; a named header is included from many files, so every floor
# from the header's up to (not into) the included header's gets it.
function(kv_allow_named_upward_includes list floors)
  if(NOT EXISTS ${list})
    return()
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  set(number 0)
  foreach(entry IN LISTS floors)
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 floor)
    list(GET parts 1 folders)
    string(REPLACE " " ";" folders "${folders}")
    set(floor_name_${number} ${floor})
    foreach(folder IN LISTS folders)
      set(floor_of_${folder} ${number})
    endforeach()
    math(EXPR number "${number} + 1")
  endforeach()
  set(src ${CMAKE_SOURCE_DIR}/src)
  file(STRINGS ${list} lines REGEX "^[^#].*: ")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^([^/]+)/([^:]+): ([^/]+)/" found "${line}")
    if(NOT found)
      continue()
    endif()
    set(file ${CMAKE_MATCH_1}/${CMAKE_MATCH_2})
    set(from ${floor_of_${CMAKE_MATCH_1}})
    set(to ${floor_of_${CMAKE_MATCH_3}})
    if("${from}" STREQUAL "" OR "${to}" STREQUAL "")
      continue()
    endif()
    if(file MATCHES "\\.h$")
      math(EXPR last "${to} - 1")
      foreach(n RANGE ${from} ${last})
        target_include_directories(kv_${floor_name_${n}} PRIVATE ${src})
      endforeach()
    else()
      set_property(SOURCE ${src}/${file} TARGET_DIRECTORY kv_${floor_name_${from}}
                   APPEND PROPERTY INCLUDE_DIRECTORIES ${src})
    endif()
  endforeach()
endfunction()
