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
