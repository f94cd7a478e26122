# Included by cmake --install before its first rule: qb_note_new_directories,
# called before each rule, notes every directory the rule is about to make
# (one path a line), so that the uninstall target (cmake/Uninstall.cmake)
# removes those once they are empty and leaves alone the directories that were
# there before. The record sits beside the install's manifest and is named
# like it: install_directories.txt, or install_directories_COMPONENT.txt for
# an install of one component.
if(CMAKE_INSTALL_COMPONENT)
  set(QB_INSTALL_RECORD "${QB_INSTALL_RECORD_DIR}/install_directories_${CMAKE_INSTALL_COMPONENT}.txt")
else()
  set(QB_INSTALL_RECORD "${QB_INSTALL_RECORD_DIR}/install_directories.txt")
endif()

# DESTINATION is relative to the prefix; TREE, when given, is the build's
# folder whose subfolders the rule copies into DESTINATION.
function(qb_note_new_directories destination tree)
  set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
  get_filename_component(root "${root}" ABSOLUTE)
  set(targets "${root}/${destination}")
  if(tree)
    file(GLOB_RECURSE below LIST_DIRECTORIES true RELATIVE "${tree}" "${tree}/*")
    foreach(entry IN LISTS below)
      if(IS_DIRECTORY "${tree}/${entry}")
        list(APPEND targets "${root}/${destination}/${entry}")
      endif()
    endforeach()
  endif()
  set(new)
  foreach(directory IN LISTS targets)
    # Up to the first directory that exists: the prefix itself may be new.
    while(NOT EXISTS "${directory}")
      list(APPEND new "${directory}")
      get_filename_component(directory "${directory}" DIRECTORY)
    endwhile()
  endforeach()
  if(new)
    list(REMOVE_DUPLICATES new)
    list(JOIN new "\n" lines)
    file(APPEND "${QB_INSTALL_RECORD}" "${lines}\n")
  endif()
endfunction()
