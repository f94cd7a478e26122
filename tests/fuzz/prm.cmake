# The parameter-file reader over arbitrary bytes, plain and scrambled.
qb_add_fuzz_target(prm prm-fuzz-seeds qb_runtime)
if(QB_FUZZ)
  # qb_runtime is built without coverage instrumentation; compiled into the
  # target itself, the reader's sources give libFuzzer its coverage (their
  # objects take precedence over the library's, which are then not linked).
  file(GLOB prm_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/sys/PrmIo*.cpp)
  target_sources(prm_fuzzer PRIVATE ${prm_sources})
endif()
