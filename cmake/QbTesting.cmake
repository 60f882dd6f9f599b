# GoogleTest comes from the distribution's sources so that every build (native with
# sanitizers, MinGW cross) compiles it with its own flags.
set(gtest_disable_pthreads ${WIN32} CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
include(GoogleTest)
# Third-party code: its warnings under our flags (GCC 12 at -O3) are not ours to fail on.
foreach(gtest_target gtest gtest_main gmock gmock_main)
  target_compile_options(${gtest_target} PRIVATE -Wno-error)
endforeach()

# Wine tests serve their COM ports with programs of a native build: the pty probe, qbsim,
# and the modem shim that Wine needs on a pty. QB_NATIVE_TOOLS names that build (the win64
# preset sets it); each tool must be there when the tests are configured.
if(WIN32 AND QB_CAN_RUN_TESTS)
  set(QB_NATIVE_TOOLS "" CACHE PATH "Native build whose test tools the wine tests use")
  # qb_native_tool(var path): var = the tool at path inside the native build.
  function(qb_native_tool var path)
    set(tool ${QB_NATIVE_TOOLS}/${path})
    if(NOT QB_NATIVE_TOOLS OR NOT EXISTS ${tool})
      message(FATAL_ERROR "The wine tests need ${tool}: build it in the native preset "
        "first, or set QB_NATIVE_TOOLS to a native build that has it.")
    endif()
    set(${var} ${tool} PARENT_SCOPE)
  endfunction()
  qb_native_tool(QB_PTYMODEM tests/support/ptymodem/libptymodem.so)
  list(PREPEND CMAKE_CROSSCOMPILING_EMULATOR env QB_PTYMODEM=${QB_PTYMODEM})
  # Every test in the project's Wine prefix runs on one server kept up for the whole run
  # (scripts/wine-server, fixture tests in tests/).
  set(QB_WINE_FIXTURE FIXTURES_REQUIRED wine_server)
endif()

# qb_add_gtest(target src...): a GoogleTest program, registered with CTest where the
# build can run it (natively, or under wine64 through the cross-compiling emulator).
function(qb_add_gtest target)
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE GTest::gtest_main GTest::gmock)
  if(QB_CAN_RUN_TESTS)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      PROPERTIES TIMEOUT 120 ${QB_WINE_FIXTURE})
  endif()
endfunction()

# qb_check_exports(target): the 32-bit release build's export table must list exactly the
# names of the target's .def file (none without one) and import only system DLLs. The .def
# file must already be among the target's sources.
function(qb_check_exports target)
  if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    list(FILTER sources INCLUDE REGEX "\\.def$")
    list(TRANSFORM sources PREPEND ${source_dir}/ REGEX "^[^/]")
    add_test(NAME ${target}.exports
      COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-exports $<TARGET_FILE:${target}> ${sources})
  endif()
endfunction()
