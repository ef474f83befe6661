# The kinds of target that the project has.

include(GoogleTest)

# The folder directly under src/ that is called NAME, as the library kf_NAME.
function(kf_add_module name)
  add_library(kf_${name} STATIC ${ARGN})
  target_include_directories(kf_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src
                                               ${PROJECT_SOURCE_DIR}/include)
endfunction()

# Puts the target into the folder of stand-ins.
function(kf_stand_in target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KF_STAND_IN_DIRECTORY}
                                             LIBRARY_OUTPUT_DIRECTORY ${KF_STAND_IN_DIRECTORY})
  # A build tree from before kept it beside the plug-in, where the plug-in would still find it.
  foreach(name ${target}${CMAKE_EXECUTABLE_SUFFIX} ${target}${CMAKE_SHARED_MODULE_SUFFIX}
               lib${target}${CMAKE_SHARED_MODULE_SUFFIX})
    file(REMOVE ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${name})
  endforeach()
endfunction()

# A GoogleTest program whose tests carry the ctest label LABEL.
function(kf_add_tests name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "LABEL" "SOURCES;LIBRARIES")
  if(NOT KF_TESTS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} kf_test_support GTest::gmock_main)
  # Tests compile much faster this way, and their own speed does not matter.
  target_compile_options(${name} PRIVATE -O0)
  if(CMAKE_CROSSCOMPILING)
    # Starting a process under Wine takes longer than most tests do.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 600)
  else()
    # The list of its tests is written when the program is built. Written when ctest starts, it
    # would be written again by each of several runs of one build at once, and one of them could
    # read another's half-written list.
    gtest_discover_tests(${name} DISCOVERY_MODE POST_BUILD DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                         PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 300)
  endif()
endfunction()

# The libFuzzer program fuzz_NAME, made of fuzz/NAME.cpp. Its inputs lie in fuzz/corpus/NAME/.
function(kf_add_fuzzer name)
  add_executable(fuzz_${name} ${name}.cpp)
  target_link_libraries(fuzz_${name} PRIVATE ${ARGN} kf_test_support)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
endfunction()
