# QB_SANITIZE=address,undefined or QB_SANITIZE=thread instruments every target.
# Every executable made after this file also links the built-in suppressions.
if(QB_SANITIZE)
  add_compile_options(-fsanitize=${QB_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${QB_SANITIZE})
  add_library(qb_sanitizer_defaults OBJECT ${CMAKE_CURRENT_LIST_DIR}/SanitizerDefaults.cpp)
  link_libraries(qb_sanitizer_defaults)
endif()

# With the fuzz targets on, every object carries libFuzzer's coverage
# instrumentation: a target only sees the edges of code compiled this way,
# and nearly all the code it drives lives in the libraries.
if(QB_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
  add_link_options(-fsanitize=fuzzer-no-link)
endif()
