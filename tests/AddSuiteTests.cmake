# Registers one CTest test per GoogleTest suite of a test program: the suite's tests run in one
# process, each still reported by name in the test's output. Run after the program is built:
#   cmake -DTEST_PROGRAM=<program> -DOUTPUT=<file> -DOWN_SCREEN=<scripts/own-screen.sh> -P AddSuiteTests.cmake
# The file written is one of the directory's TEST_INCLUDE_FILES.

execute_process(COMMAND ${TEST_PROGRAM} --gtest_list_tests
                OUTPUT_VARIABLE listing
                RESULT_VARIABLE result
                TIMEOUT 60)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TEST_PROGRAM} could not list its tests (${result})")
endif()

# Suites start a line ("Suite." or "Prefix/Suite.  # TypeParam = ..."); their tests are indented.
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
set(count 0)
foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z0-9_/]+)\\.")
        set(suite ${CMAKE_MATCH_1})
        set(labels "")
        set(launcher "")
        if(suite MATCHES "Concurrency$")
            set(labels LABELS threads)
        endif()
        # Suites that drive windows with the display's pointer and keyboard focus each run on a
        # screen of their own (a window of another suite would take the focus from their menus),
        # and take turns, as the machine's load slows the menus they wait for.
        if(suite MATCHES "OnScreen$")
            set(labels RESOURCE_LOCK display_pointer)
            set(launcher "[=[${OWN_SCREEN}]=] ")
        endif()
        string(APPEND content
            "add_test([=[${suite}]=] ${launcher}[=[${TEST_PROGRAM}]=] [=[--gtest_filter=${suite}.*]=])\n"
            "set_tests_properties([=[${suite}]=] PROPERTIES TIMEOUT 600 ${labels})\n")
        math(EXPR count "${count} + 1")
    endif()
endforeach()
if(count EQUAL 0)
    message(FATAL_ERROR "${TEST_PROGRAM} listed no suites")
endif()
file(WRITE ${OUTPUT} "${content}")
