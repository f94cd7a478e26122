# Included by cmake --install before its first rule: qb_note_new_directories,
# called before each rule, notes every directory the rule is about to make
# (one path a line), so that the uninstall target (cmake/uninstall.sh)
# removes those once they are empty and leaves alone the directories that were
# there before. The record sits beside the install's manifest and is named
# like it: install_directories.txt, or install_directories_COMPONENT.txt for
# an install of one component.
#
# The prefix may hold any character, brackets included, which a CMake list
# would take for nesting and a glob for a pattern: paths below the prefix are
# therefore never put in a list nor globbed, only written out one by one.
if(CMAKE_INSTALL_COMPONENT)
  set(QB_INSTALL_RECORD "${QB_INSTALL_RECORD_DIR}/install_directories_${CMAKE_INSTALL_COMPONENT}.txt")
else()
  set(QB_INSTALL_RECORD "${QB_INSTALL_RECORD_DIR}/install_directories.txt")
endif()

# Notes DIRECTORY and its parents up to the first that exists: the prefix
# itself may be new.
function(qb_note_missing directory)
  while(NOT EXISTS "${directory}")
    file(APPEND "${QB_INSTALL_RECORD}" "${directory}\n")
    get_filename_component(directory "${directory}" DIRECTORY)
  endwhile()
endfunction()

# DESTINATION is relative to the prefix; TREE, when given, is the build's
# folder whose subfolders the rule copies into DESTINATION.
function(qb_note_new_directories destination tree)
  set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  get_filename_component(root "${root}" ABSOLUTE)
  qb_note_missing("${root}/${destination}")
  if(tree)
    # The build folder's own name is matched as it is, not as a pattern; the
    # names found below it are the build's, relative to it.
    string(REGEX REPLACE "([][*?])" "[\\1]" pattern "${tree}")
    file(GLOB_RECURSE below LIST_DIRECTORIES true RELATIVE "${tree}" "${pattern}/*")
    foreach(entry IN LISTS below)
      if(IS_DIRECTORY "${tree}/${entry}")
        qb_note_missing("${root}/${destination}/${entry}")
      endif()
    endforeach()
  endif()
endfunction()
