# The web build's settings, for the WebAssembly toolchain (script/web
# configures it). The real SDL 1.2 comes from the libraries script/web builds,
# so the toolchain's own SDL layer stays out, headers and all; the framework's
# errors are exceptions; and nothing is threaded: without threads the page
# needs no cross-origin isolation, and the program's decoders fall back to
# the calling thread.
add_compile_options(-sUSE_SDL=0 -fexceptions)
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
