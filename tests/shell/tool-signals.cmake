# The headless tools end on SIGINT and SIGTERM while the intro plays, the
# decoding worker among the threads they run.
foreach(case_name capture_on_the_text_screen capture_while_the_stars_decode bench_while_the_stars_decode
        bench_at_real_pace)
  foreach(signal INT TERM)
    add_test(NAME shell.tool_signals.${case_name}.${signal}
      COMMAND ${QB_SHELL_DIR}/tool-signals.sh ${case_name} ${signal}
              $<TARGET_FILE:quillbright-capture> $<TARGET_FILE:intro-bench> ${QB_DATA_DIR})
    set_tests_properties(shell.tool_signals.${case_name}.${signal} PROPERTIES TIMEOUT 120)
  endforeach()
endforeach()
