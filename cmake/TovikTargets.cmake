# Shared settings for the project's own targets: warnings as errors and the
# sanitizer flavour chosen with TOVIK_SANITIZE. Third-party code never passes
# through here, so its warnings cannot break the build.

if(TOVIK_SANITIZE STREQUAL "address")
  set(TOVIK_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elseif(TOVIK_SANITIZE STREQUAL "thread")
  set(TOVIK_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT TOVIK_SANITIZE STREQUAL "")
  message(FATAL_ERROR "TOVIK_SANITIZE must be empty, 'address' or 'thread'")
endif()

function(tovik_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Werror ${TOVIK_SANITIZER_FLAGS})
  target_link_options(${target} PRIVATE ${TOVIK_SANITIZER_FLAGS})
endfunction()

# tovik_add_test(NAME name SOURCES a.cpp... LIBS lib... [LABELS label...] [ENVIRONMENT VAR=value...]
#                [PROCESSORS n] [RESOURCE_LOCK name...])
# One GoogleTest executable; its cases are registered with ctest one by one,
# so each runs in a process of its own. A case that needs a display, a
# session bus or a keyring makes its own (desktop-fixture/test_desktop.h):
# cases share nothing, and any number may run at once. PROCESSORS is how
# many of ctest's job slots one case takes, for cases that start several busy
# processes at once (the whole program: its UI, web and network processes).
# RESOURCE_LOCK serves the Windows test programs, which run whole under Wine
# and share one Wine prefix (its Credential Manager) and one desktop, where
# the window with the focus is one for all of them (desktop_focus).
function(tovik_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT;PROCESSORS" "SOURCES;LIBS;LABELS;ENVIRONMENT;RESOURCE_LOCK" ${ARGN})
  if(NOT TOVIK_TESTS)
    return()
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(NOT T_PROCESSORS)
    set(T_PROCESSORS 1)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  tovik_target_defaults(${T_NAME})
  if(CMAKE_CROSSCOMPILING)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    # One Wine process per test program: starting Wine for every case would
    # cost more than the cases themselves. ctest runs it through the
    # toolchain's emulator.
    set(command ${T_NAME})
    if(tovik_substitute_cloud IN_LIST T_LIBS)
      # A Windows program cannot start the substitute cloud under Wine.
      set(command ${PROJECT_SOURCE_DIR}/tools/substitute-cloud/with-substitute-cloud.sh
        ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${T_NAME}>)
    endif()
    add_test(NAME ${T_NAME} COMMAND ${command})
    set_tests_properties(${T_NAME} PROPERTIES LABELS "native;windows;${T_LABELS}" TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "${T_ENVIRONMENT}" RESOURCE_LOCK "${T_RESOURCE_LOCK}")
    return()
  endif()
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} tovik_test_main)
  # The discovery step flattens lists and drops empty values of PROPERTIES,
  # so the properties are set by a file of our own that ctest reads after the
  # discovered list.
  # Parameterised cases are named by their generators; their values stay out
  # of the names.
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 TEST_LIST ${T_NAME}_TESTS NO_PRETTY_VALUES)
  set(labels native ${T_LABELS})
  set(properties_file "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_properties.cmake")
  file(WRITE "${properties_file}"
    "if(${T_NAME}_TESTS)\n"
    "  set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES LABELS [==[${labels}]==] TIMEOUT ${T_TIMEOUT}\n"
    "    ENVIRONMENT [==[${T_ENVIRONMENT}]==] PROCESSORS ${T_PROCESSORS})\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${properties_file}")
endfunction()
