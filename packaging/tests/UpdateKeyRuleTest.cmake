# The configure rule for the update key, case by case: each case runs the rule in a cmake
# process of its own, because a refusal ends the process.
#
#   cmake -DRULE=<cmake/UpdateKeyRule.cmake> -P UpdateKeyRuleTest.cmake
cmake_minimum_required(VERSION 3.25)
include(${RULE}) # for VANTIRO_DEFAULT_UPDATE_PUBLIC_KEY
set(own_key "RWQf6LRCGA9i53mlYecO4IzT51TGPpvWucNSCh1CBM0QTaLn73Y7GFO3")
set(default_key "${VANTIRO_DEFAULT_UPDATE_PUBLIC_KEY}")

# name | build type | key | self-update | accept the default | refused
set(cases
    "release with the default key|Release|${default_key}|ON|OFF|1"
    "size-optimised release with the default key|MinSizeRel|${default_key}|ON|OFF|1"
    "release without a key|Release||ON|OFF|1"
    "release with the default key accepted|Release|${default_key}|ON|ON|0"
    "release with the publisher's key|Release|${own_key}|ON|OFF|0"
    "release for a distribution package|Release|${default_key}|OFF|OFF|0"
    "development build|RelWithDebInfo|${default_key}|ON|OFF|0"
    "debug build|Debug|${default_key}|ON|OFF|0")

string(RANDOM LENGTH 8 tag)
set(case_script "$ENV{TMPDIR}")
if(case_script STREQUAL "")
    set(case_script "/tmp")
endif()
set(case_script "${case_script}/vantiro-update-key-case-${tag}.cmake")
file(WRITE ${case_script} "cmake_minimum_required(VERSION 3.25)\ninclude(\${RULE})\nvantiro_check_update_key(\"\${TYPE}\" \"\${KEY}\" \${SELF} \${ACCEPT})\n")

set(failures 0)
foreach(case IN LISTS cases)
    string(REPLACE "|" ";" fields "${case}")
    list(GET fields 0 name)
    list(GET fields 1 type)
    list(GET fields 2 key)
    list(GET fields 3 self)
    list(GET fields 4 accept)
    list(GET fields 5 refused)
    execute_process(COMMAND ${CMAKE_COMMAND} -DRULE=${RULE} -DTYPE=${type} -DKEY=${key}
                            -DSELF=${self} -DACCEPT=${accept} -P ${case_script}
                    RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
    if(refused AND (result EQUAL 0 OR NOT errors MATCHES "VANTIRO_ACCEPT_DEFAULT_UPDATE_KEY"))
        message(SEND_ERROR "${name}: expected a refusal naming the option, got ${result}: ${errors}")
        math(EXPR failures "${failures} + 1")
    elseif(NOT refused AND NOT result EQUAL 0)
        message(SEND_ERROR "${name}: expected no refusal, got ${result}: ${errors}")
        math(EXPR failures "${failures} + 1")
    endif()
endforeach()
file(REMOVE ${case_script})
list(LENGTH cases count)
if(failures EQUAL 0)
    message(STATUS "update key rule: ${count} cases as expected")
endif()
