# A cross build's end-to-end tests, run under its emulator (Wine for
# Windows, qemu for aarch64).

# The MCP bridge between the SDK's own client and server.
add_subdirectory(mcp-sdk)

# The native build's e2e_tests (with its stand-in service on this machine)
# running this build's program; without ULVENARK_NATIVE_E2E_TESTS they are
# left out.
set(ULVENARK_NATIVE_E2E_TESTS "" CACHE FILEPATH
    "The native build's e2e_tests, which then run this build's program")
if(NOT ULVENARK_NATIVE_E2E_TESTS)
  return()
endif()
add_executable(native_e2e_tests IMPORTED)
set_target_properties(native_e2e_tests PROPERTIES
                      IMPORTED_LOCATION ${ULVENARK_NATIVE_E2E_TESTS}
                      CROSSCOMPILING_EMULATOR "")  # a program of this machine
if(WIN32)
  # Wine gives every run the same AppData folder, which the harness fills
  # with the test's own key folder: one test at a time.
  gtest_discover_tests(native_e2e_tests DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "ULVENARK_E2E_PROGRAM=$<TARGET_FILE:ulvenark>"
                                  RESOURCE_LOCK wine_app_data)
else()
  # (Two properties: a list of variables would not survive the discovery.)
  gtest_discover_tests(native_e2e_tests DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "ULVENARK_E2E_PROGRAM=$<TARGET_FILE:ulvenark>"
                                  ENVIRONMENT_MODIFICATION
                                  "ULVENARK_E2E_EMULATOR=set:${CMAKE_CROSSCOMPILING_EMULATOR}")
endif()
