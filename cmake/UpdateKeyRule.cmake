# A self-updating program installs only updates signed with the secret half of the key it
# trusts. The key committed as the default has no secret half in anybody's hands: a program
# released with it could never be updated. A release build (CMAKE_BUILD_TYPE Release or
# MinSizeRel) that replaces itself therefore needs the publisher's own key, unless the default
# is accepted on purpose. Development builds (RelWithDebInfo, Debug) and builds for
# distribution packages (no self-replacement) take the default as it is.
set(VANTIRO_DEFAULT_UPDATE_PUBLIC_KEY "RWR+Z6c2canxc11SvJcAGNr8aVWsrvKfy5FqyeHS9Yw8seKLR61cH/5F")

# vantiro_check_update_key(<build type> <key> <self-update> <accept default>)
function(vantiro_check_update_key build_type key self_update accept_default)
    string(TOUPPER "${build_type}" type)
    if(NOT type MATCHES "^(RELEASE|MINSIZEREL)$" OR NOT self_update OR accept_default)
        return()
    endif()
    if(key STREQUAL "" OR key STREQUAL VANTIRO_DEFAULT_UPDATE_PUBLIC_KEY)
        message(FATAL_ERROR
            "A ${build_type} build that updates itself needs the publisher's own update key: "
            "set VANTIRO_UPDATE_PUBLIC_KEY to the base64 line of your minisign public key "
            "(README, \"Publishing an update\"). The default key has no secret key anywhere, so "
            "a program built with it can never be updated. To build with it all the same, set "
            "VANTIRO_ACCEPT_DEFAULT_UPDATE_KEY=ON; for a distribution package set "
            "VANTIRO_SELF_UPDATE=OFF.")
    endif()
endfunction()
