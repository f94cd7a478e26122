# The Wine suite of the Windows build (cmake/Windows.cmake includes this;
# script/test --windows runs it): the library suites that apply to Windows,
# and the programs run as a Windows user runs them (wine-test.sh), each under
# Wine in a prefix of its own (build-windows/wine), the window cases in a
# virtual display of their own.
find_package(GTest REQUIRED)
set(QB_WINDOWS_TESTS ${CMAKE_SOURCE_DIR}/tests/windows)
set(QB_WINE ${QB_WINDOWS_TESTS}/with-wine.sh)

# Every case needs its prefix; making them is a case of its own, run first:
# build-windows/wine for the suites and the console cases, wine-display for
# the cases with a window (see wine-test.sh).
add_test(NAME windows.prefix COMMAND ${QB_WINE} --prepare)
add_test(NAME windows.prefix_display
  COMMAND ${CMAKE_COMMAND} -E env WINEPREFIX=${CMAKE_SOURCE_DIR}/build-windows/wine-display ${QB_WINE} --prepare)
set_tests_properties(windows.prefix windows.prefix_display PROPERTIES FIXTURES_SETUP wine_prefix TIMEOUT 180)

# The test support on Windows: its POSIX-only parts (forked children, named
# pipes, the POSIX scratch directory) stay out; TempDir has a side of its own.
file(GLOB support_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
list(FILTER support_sources EXCLUDE REGEX "/(ChildProcess|StuckFifo|TempDir)\\.cpp$")
add_library(qb_test_support STATIC ${support_sources})
target_include_directories(qb_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(qb_test_support PUBLIC qb_sys_core GTest::gtest)

# qb_add_wine_suite(NAME DIR LIBRARIES... [EXCLUDE FILE...] [SKIP CASE...]):
# the suite of DIR's *Test.cpp files but those named after EXCLUDE (the ones
# whose cases need what Windows lacks), its cases run under Wine each in a
# process of its own (wine-suite.sh) but those SKIP names. GoogleTest's death
# tests cannot run under Wine (the child it starts cannot hand its pipe back:
# "sendmsg: Socket operation on non-socket"), so every suite skips them.
function(qb_add_wine_suite name dir)
  cmake_parse_arguments(PARSE_ARGV 2 suite "" "" "EXCLUDE;SKIP")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*Test.cpp)
  foreach(excluded ${suite_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/tests/${dir}/${excluded})
  endforeach()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE qb_test_support ${suite_UNPARSED_ARGUMENTS})
  add_test(NAME windows.${name} COMMAND ${QB_WINDOWS_TESTS}/wine-suite.sh $<TARGET_FILE:${name}> *DeathTest*
    ${suite_SKIP})
  set_tests_properties(windows.${name} PROPERTIES FIXTURES_REQUIRED wine_prefix TIMEOUT 300
    ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endfunction()

# The runtime library, the file handle and the game's libraries without
# SDL_image. Left out, each for what Windows lacks or this build leaves out:
# forked children (AssertionTest), named pipes, symbolic links, /dev/full
# and descriptor limits (FilePathTest, FileStreamsTest, PrmIoWriteTest, and
# the stuck pipes of AnimatedSequenceTest, ImageFrameTest, PreloaderTest),
# setenv and POSIX time-zone rules (GnuMathTest, MyStringUtilTest,
# PrmIoReadTest), the POSIX-built prm-scramble tool (PrmIoScrambleTest),
# sparse files by ftruncate and pwrite (FileTest, the file handle's one
# suite: its calls are those SystemCallsTest runs), descriptor tricks
# (ModPlayerTest), and comparisons with SDL_image, which the Windows program
# does without (PngReaderTest, PngWriterTest, the screens' suite).
qb_add_wine_suite(sys_tests sys qb_sys_util EXCLUDE AssertionTest.cpp FilePathTest.cpp GnuMathTest.cpp
  MyStringUtilTest.cpp)
qb_add_wine_suite(streams_tests streams qb_sys_streams EXCLUDE FileStreamsTest.cpp)
qb_add_wine_suite(prm_tests prm qb_sys_prm EXCLUDE PrmIoReadTest.cpp PrmIoScrambleTest.cpp PrmIoWriteTest.cpp)
# The ModWriter case writes to /dev/full, which Windows has no counterpart
# of; the ImageUtil case is a death test.
qb_add_wine_suite(audio_tests audio qb_audio EXCLUDE ModPlayerTest.cpp
  SKIP ModWriter.SaveReportsAnUnwritableDestination)
target_sources(audio_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/audio/ModBuilder.cpp)
qb_add_wine_suite(gfx_tests gfx qb_gfx PkgConfig::ZLIB EXCLUDE PngReaderTest.cpp PngWriterTest.cpp
  AnimatedSequenceTest.cpp ImageFrameTest.cpp PreloaderTest.cpp SKIP ImageUtil.KeyToAlphaNeedsFourBytesPerPixel)

# The programs as a user runs them, against the native build's (NATIVE_BUILD:
# script/test --windows builds it first in build/).
set(QB_NATIVE_BUILD ${CMAKE_SOURCE_DIR}/build CACHE PATH "The native build the Wine cases compare with")
foreach(case_name frames modrender missing_font ctrl_c window_close disk_audio dsound waveout message_box
        unicode_folder)
  set(launcher)
  set(lock)
  if(NOT case_name MATCHES "^(frames|modrender|ctrl_c)$")
    set(launcher ${CMAKE_SOURCE_DIR}/tests/shell/with-xvfb.sh)
    set(lock wine_display)
  endif()
  add_test(NAME windows.${case_name}
    COMMAND ${launcher} ${QB_WINDOWS_TESTS}/wine-test.sh ${case_name} ${CMAKE_BINARY_DIR} ${QB_NATIVE_BUILD})
  set_tests_properties(windows.${case_name} PROPERTIES FIXTURES_REQUIRED wine_prefix TIMEOUT 300
    RESOURCE_LOCK "${lock}")
endforeach()
