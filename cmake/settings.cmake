# What holds for everything that is compiled.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# Programs and libraries lie side by side and find one another there.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
# Stand-ins for what the plug-in meets where it is installed lie apart from it, so that it finds
# none of them by itself: those who want them name the folder.
set(KF_STAND_IN_DIRECTORY ${PROJECT_BINARY_DIR}/stand-ins)
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Werror
                    -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Checks the locking that primitives/mutex.h and primitives/thread_annotations.h describe.
  add_compile_options(-Wthread-safety)
endif()

if(KF_SANITIZE)
  add_compile_options(-fsanitize=${KF_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
  add_link_options(-fsanitize=${KF_SANITIZE})

  set(is_program $<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>)
  add_library(kf_library_leaks INTERFACE)
  target_sources(kf_library_leaks INTERFACE
                 $<${is_program}:${PROJECT_SOURCE_DIR}/tests/support/library_leaks.cpp>)
  link_libraries(kf_library_leaks)
endif()
if(KF_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

find_program(KF_CCACHE ccache)
if(KF_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
                                  ${KF_CCACHE})
endif()
