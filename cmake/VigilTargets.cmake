# Helpers shared by every folder's CMakeLists.

# vigil_add_test(NAME [SHARES_SYSTEM_REGISTRY] [SHARES_SYSTEM_WINDOWS] SOURCES ... LIBS ...): one
# GoogleTest program, each test a CTest case. SHARES_SYSTEM_REGISTRY: its tests write the
# registry, which on Windows is the system's one for every test (elsewhere each test points the
# stand-in at its own file). SHARES_SYSTEM_WINDOWS: its tests look other programs' windows up by
# class, which on Windows finds every program's windows (elsewhere each test publishes into a
# folder of its own). On Windows such tests run one at a time, under one lock: the discovered
# tests' properties cannot carry a list of locks.
function(vigil_add_test name)
  cmake_parse_arguments(T "SHARES_SYSTEM_REGISTRY;SHARES_SYSTEM_WINDOWS" "" "SOURCES;LIBS" ${ARGN})
  set(lock "")
  if(WIN32 AND (T_SHARES_SYSTEM_REGISTRY OR T_SHARES_SYSTEM_WINDOWS))
    set(lock RESOURCE_LOCK system-shared)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  # The source and build folders reach the tests both as macros and as environment variables.
  # Windows builds run under Wine, which shows this machine's root as drive Z:.
  set(drive "")
  if(WIN32)
    set(drive "Z:")
  endif()
  target_compile_definitions(${name} PRIVATE VIGIL_SOURCE_DIR="${drive}${CMAKE_SOURCE_DIR}"
                                             VIGIL_BINARY_DIR="${drive}${CMAKE_BINARY_DIR}"
                                             VIGIL_EXE_SUFFIX="${CMAKE_EXECUTABLE_SUFFIX}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 30
                       PROPERTIES ENVIRONMENT "VIGIL_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
                                  ENVIRONMENT_MODIFICATION "VIGIL_BINARY_DIR=set:${CMAKE_BINARY_DIR}"
                                  ${lock})
endfunction()

# vigil_add_fuzz(NAME SOURCES ... LIBS ...): a libFuzzer entry point (LLVMFuzzerTestOneInput).
# In the fuzz build it links against libFuzzer; in the normal build it links a small driver
# that replays every file of fuzz/corpus/NAME, and that replay is a test.
function(vigil_add_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  set(corpus ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
  if(VIGIL_FUZZ)
    add_executable(fuzz_${name} ${F_SOURCES})
    target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS} Threads::Threads)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(fuzz_${name} ${F_SOURCES} ${CMAKE_SOURCE_DIR}/fuzz/ReplayMain.cpp)
    target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS} Threads::Threads)
    add_test(NAME fuzz_corpus.${name} COMMAND fuzz_${name} ${corpus})
  endif()
endfunction()

# vigil_add_bench(NAME SOURCES ... LIBS ...): a Google Benchmark program (run by scripts/bench).
function(vigil_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(bench_${name} ${B_SOURCES})
  target_link_libraries(bench_${name} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
endfunction()

# vigil_sample_file(KEY PATH [TARGET target]): the sample catalogue of the simulated download
# service names PATH under "dlurl"[KEY] (replacing the placeholder of that key); TARGET is the
# target that builds PATH, when one does.
function(vigil_sample_file key path)
  cmake_parse_arguments(S "" "TARGET" "" ${ARGN})
  set_property(GLOBAL PROPERTY VIGIL_SAMPLE_FILE_${key} ${path})
  set_property(GLOBAL APPEND PROPERTY VIGIL_SAMPLE_KEYS ${key})
  if(S_TARGET)
    set_property(GLOBAL APPEND PROPERTY VIGIL_SAMPLE_TARGETS ${S_TARGET})
  endif()
endfunction()

# vigil_use_sample_world(target): where this build makes the sample world (the Windows build
# needs the host's catalogue tool for it), the target is built after it and finds it through
# VIGIL_SAMPLE_WORLD (a Windows path in the Windows build).
function(vigil_use_sample_world target)
  get_property(sample_tool GLOBAL PROPERTY VIGIL_SAMPLE_TOOL)
  if(NOT sample_tool)
    return()
  endif()
  set(drive "")
  if(WIN32)
    set(drive "Z:")
  endif()
  target_compile_definitions(${target} PRIVATE
                             VIGIL_SAMPLE_WORLD="${drive}${CMAKE_BINARY_DIR}/sim/world")
  add_dependencies(${target} vigil_sample_world)
endfunction()
