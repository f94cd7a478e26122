# The music as the running program plays it: its disk-audio output equals the
# offline renderer's output of the same module. Classic SDL 1.2 only: the
# compatibility layer's device may convert the stream on its way to the file.
add_test(NAME shell.disk_audio.classic
  COMMAND ${QB_SHELL_DIR}/disk-audio-test.sh $<TARGET_FILE:quillbright> $<TARGET_FILE:modrender> ${QB_DATA_DIR})
set_tests_properties(shell.disk_audio.classic PROPERTIES TIMEOUT 120)
