# Settings of the build: service addresses, the settings file's string cipher and the
# update publisher's key. They are compiled into one generated header, BuildConfig.h.
set(VANTIRO_BASE_URL "https://www.vantiro.com" CACHE STRING
    "Base address of the service; the environment variable VANTIRO_BASE_URL overrides it at run time")
set(VANTIRO_SUPPORT_URL "https://support.vantiro.com/" CACHE STRING "Support site (ends in /)")
set(VANTIRO_FORUM_URL "https://forum.vantiro.com" CACHE STRING "User forum site")
set(VANTIRO_WEB_HOST_URL "https://www.vantiro.com" CACHE STRING
    "The service's web host: the support page (/email.php) and the company page (/aboutus.php)")
set(VANTIRO_SERVICE_CODEPAGE "windows-1252" CACHE STRING
    "Code page of account name and password on the wire and around site-name decoding")
set(VANTIRO_ENC_KEY 15450 CACHE STRING "Settings file string cipher: starting key")
set(VANTIRO_ENC_MULT 40503 CACHE STRING "Settings file string cipher: multiplier")
set(VANTIRO_ENC_ADD 11887 CACHE STRING "Settings file string cipher: addend")
set(VANTIRO_ENC_BASE 63 CACHE STRING "Settings file string cipher: first character of the alphabet")
include(${CMAKE_CURRENT_LIST_DIR}/UpdateKeyRule.cmake)
set(VANTIRO_UPDATE_PUBLIC_KEY "${VANTIRO_DEFAULT_UPDATE_PUBLIC_KEY}" CACHE STRING
    "Base64 line of the update publisher's minisign public key")
option(VANTIRO_SELF_UPDATE
    "The program replaces itself with verified updates and keeps its settings beside itself where its folder is writable (the folder install); OFF for distribution packages, whose updates come through the package manager"
    ON)
option(VANTIRO_ACCEPT_DEFAULT_UPDATE_KEY
    "Let a release build that updates itself trust the default update key, which nobody can sign with"
    OFF)
vantiro_check_update_key("${CMAKE_BUILD_TYPE}" "${VANTIRO_UPDATE_PUBLIC_KEY}" ${VANTIRO_SELF_UPDATE}
                         ${VANTIRO_ACCEPT_DEFAULT_UPDATE_KEY})

foreach(v VANTIRO_ENC_KEY VANTIRO_ENC_MULT VANTIRO_ENC_ADD)
    if(NOT ${v} MATCHES "^[0-9]+$" OR ${v} GREATER 65535)
        message(FATAL_ERROR "${v} must be a 16-bit unsigned number")
    endif()
endforeach()
math(EXPR _last "${VANTIRO_ENC_BASE} + 63")
# All 64 alphabet characters must be printable ASCII other than the blank and the quotes (32, 34, 39).
if(NOT VANTIRO_ENC_BASE MATCHES "^[0-9]+$" OR VANTIRO_ENC_BASE LESS_EQUAL 39 OR _last GREATER 126)
    message(FATAL_ERROR "VANTIRO_ENC_BASE must keep all 64 characters printable, without blank or quotes")
endif()

set(VANTIRO_VERSION_MAJOR ${PROJECT_VERSION_MAJOR})
set(VANTIRO_VERSION_MINOR ${PROJECT_VERSION_MINOR})
set(VANTIRO_VERSION_RELEASE ${PROJECT_VERSION_PATCH})
set(VANTIRO_VERSION_BUILD ${PROJECT_VERSION_TWEAK})
configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildConfig.h.in ${CMAKE_BINARY_DIR}/generated/BuildConfig.h @ONLY)
