# The distribution's hardening flags in optimised builds (Release,
# RelWithDebInfo, MinSizeRel: what runs and what is packaged): those that
# dpkg-buildflags adds when every hardening feature is on, that is its flags
# with hardening=+all less its flags with hardening=-all. Optimisation and
# debug flags stay CMake's, so the build type is the same with or without
# them. dpkg-buildflags' path mapping is among what both sets share: it maps
# the folder it was asked from, which CMake's may not be, so it is replaced by
# the same mapping of the source and build folders, for the debugging
# information only (the source paths in diagnostics are the warnings'
# business, cmake/Warnings.cmake). Without it the debugging information, and
# with it the program's Build ID, would name the folder it was built in, and
# two builds of one release in two folders would differ. Instrumented and fuzz
# builds go without: the fortified functions get in the sanitizers' way; so do
# cross builds, since dpkg-buildflags speaks for the machine's own compiler.
option(QB_HARDENING "Compile and link optimised builds with dpkg-buildflags' hardening flags" ON)

function(qb_buildflags result features kind)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=${features} ${QB_DPKG_BUILDFLAGS} --get ${kind}
    OUTPUT_VARIABLE flags
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (${status}); configure with -DQB_HARDENING=OFF to build without the hardening flags")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${result} ${flags} PARENT_SCOPE)
endfunction()

if(QB_HARDENING AND NOT QB_SANITIZE AND NOT QB_FUZZ AND NOT CMAKE_CROSSCOMPILING AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  find_program(QB_DPKG_BUILDFLAGS dpkg-buildflags)
  if(QB_DPKG_BUILDFLAGS)
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      qb_buildflags(hardened hardening=+all ${kind})
      qb_buildflags(plain hardening=-all ${kind})
      if(plain)
        list(REMOVE_ITEM hardened ${plain})
      endif()
      set(QB_HARDENING_${kind} ${hardened})
    endforeach()
    # The last map that matches a path wins: the build folder's, for one
    # inside the source folder, so that it is "build" wherever it lies.
    set(QB_PATH_MAPPING "-fdebug-prefix-map=${PROJECT_SOURCE_DIR}=." "-fdebug-prefix-map=${PROJECT_BINARY_DIR}=build")
    add_compile_options(${QB_HARDENING_CPPFLAGS} ${QB_HARDENING_CXXFLAGS} ${QB_PATH_MAPPING})
    add_link_options(${QB_HARDENING_LDFLAGS})
    string(REPLACE ";" " " shown "${QB_HARDENING_CPPFLAGS};${QB_HARDENING_CXXFLAGS};${QB_HARDENING_LDFLAGS};${QB_PATH_MAPPING}")
    message(STATUS "Hardening flags: ${shown}")
  else()
    message(STATUS "Hardening flags: none, no dpkg-buildflags")
  endif()
endif()
