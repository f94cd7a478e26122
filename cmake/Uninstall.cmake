# The uninstall target: removes every file of the last cmake --install of this
# build (its manifest), then every directory that install noted as made by it
# (cmake/InstallDirectories.cmake) once it is empty, deepest first. A file
# that cannot be removed stops it before any directory goes, naming the file.
#   cmake -DMANIFEST=build/install_manifest.txt -DRECORD=build/install_directories.txt -P Uninstall.cmake
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "uninstall: nothing to remove: no ${MANIFEST} (cmake --install writes it)")
endif()

file(STRINGS "${MANIFEST}" files)
set(kept)
foreach(file IN LISTS files)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    file(REMOVE "${file}")
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
      list(APPEND kept "${file}")
    else()
      message(STATUS "Removed ${file}")
    endif()
  endif()
endforeach()
if(kept)
  list(JOIN kept "\n  " names)
  message(FATAL_ERROR "uninstall: could not remove (run it as the user who installed):\n  ${names}")
endif()

set(directories)
if(EXISTS "${RECORD}")
  file(STRINGS "${RECORD}" directories)
endif()
list(REMOVE_DUPLICATES directories)
# A parent sorts before its children; the other way round, children go first.
list(SORT directories ORDER DESCENDING)
set(left)
foreach(directory IN LISTS directories)
  if(IS_DIRECTORY "${directory}" AND NOT IS_SYMLINK "${directory}")
    file(GLOB entries LIST_DIRECTORIES true "${directory}/*" "${directory}/.*")
    if(entries)
      list(APPEND left "${directory}")
    else()
      file(REMOVE_RECURSE "${directory}")
      message(STATUS "Removed ${directory}/")
    endif()
  endif()
endforeach()

# Directories still holding other files stay noted, for a later uninstall.
file(REMOVE "${MANIFEST}")
if(left)
  list(JOIN left "\n" lines)
  file(WRITE "${RECORD}" "${lines}\n")
else()
  file(REMOVE "${RECORD}")
endif()
