# The Windows build (script/windows configures it with
# cmake/WindowsToolchain.cmake): the program, the tools and the benchmark
# the Wine suite runs, and the suites of the libraries that apply there.
#
# Everything is linked statically, the C and C++ runtimes and the threads
# library included: the program is one .exe with no DLL beside it.
add_link_options(-static)
# The same sources give the same executable: no link time in the PE header,
# and the paths of this machine's trees out of the debugging information.
add_link_options(-Wl,--no-insert-timestamp)
add_compile_options("-ffile-prefix-map=${CMAKE_BINARY_DIR}/=" "-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=")
# SDL 1.2 renames main to SDL_main in every file that includes it; its entry
# library SDLmain (over MinGW's startup) calls it. The libraries come last and
# in this order, so that the static link finds what each of them needs (zlib
# what libpng needs too).
set(CMAKE_CXX_STANDARD_LIBRARIES
    "-L${SDL_LIBRARY_DIRS} -lmingw32 -lSDLmain -lSDL -luser32 -lgdi32 -lwinmm -ldxguid -lz ${CMAKE_CXX_STANDARD_LIBRARIES}")

enable_testing()
add_subdirectory(src)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
foreach(tool quillbright-capture modrender)
  add_subdirectory(tools/${tool} ${CMAKE_BINARY_DIR}/tools/.objects/${tool})
endforeach()
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
add_subdirectory(bench/mod-bench ${CMAKE_BINARY_DIR}/bench/.objects/mod-bench)
unset(CMAKE_RUNTIME_OUTPUT_DIRECTORY)
include(tests/windows/suites.cmake)
