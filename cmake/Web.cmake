# The web build's settings, for the WebAssembly toolchain (script/web
# configures it). The real SDL 1.2 comes from the libraries script/web builds,
# so the toolchain's own SDL layer stays out, headers and all; the framework's
# errors are exceptions; and nothing is threaded: without threads the page
# needs no cross-origin isolation, and the program's decoders fall back to
# the calling thread. The track mixer's vectors are WebAssembly SIMD, which
# every current browser runs (src/audio/Vectors.h).
add_compile_options(-sUSE_SDL=0 -fexceptions -msimd128)
add_link_options(-sUSE_SDL=0 -fexceptions -sALLOW_MEMORY_GROWTH=1)

# qb_add_web_program(NAME SOURCE): the page's program, NAME.js and NAME.wasm.
# The page makes the module itself (createQuillbright), fills its file
# system and then calls main.
function(qb_add_web_program name source)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE qb_game)
  target_link_options(${name} PRIVATE -sENVIRONMENT=web -sMODULARIZE=1 -sEXPORT_NAME=createQuillbright
    -sINVOKE_RUN=0 "-sEXPORTED_RUNTIME_METHODS=[FS,callMain]")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()

# qb_add_web_engine_test(NAME SOURCE...): audio tests built for WebAssembly,
# with GoogleTest from its Debian source (libgtest-dev ships it), run under
# node by tests/audio/web-engine.sh. No threads, as everywhere on the web.
function(qb_add_web_engine_test name)
  if(NOT TARGET gtest_main)
    set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  endif()
  add_executable(${name} ${ARGN})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE qb_audio gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()
