# vantiro_add_test(NAME <executable> CLASSES <TestThing...> [SOURCES <files...>]
#                  [LIBS <targets...>] [LABELS <labels...>] [GUILESS] [DESIGNED_FONT])
# One Qt Test executable per folder of tests/, holding one test class per file: the class
# TestThing is in TestThing.cpp, which ends with `VANTIRO_TEST_CLASS(TestThing)`
# (tests/support/TestClass.h), the `int runTestThing(int argc, char **argv)` that main() calls.
# main() is generated from CLASSES (cmake/TestMain.cpp.in): `<executable>` runs every class,
# `<executable> <Class> [test options]` the one named. CTest gets one entry per class,
# `<executable>.<Class>`, so that a failure names its class; each runs offscreen with a fixed
# locale and time zone. GUILESS: a QCoreApplication instead of a QApplication. DESIGNED_FONT:
# the application font at the 8 points the windows' pixel sizes are designed for.
set(VANTIRO_TEST_MAIN_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/TestMain.cpp.in)
set(VANTIRO_TEST_ENVIRONMENT
    QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LC_ALL=C.UTF-8 LANGUAGE= TZ=UTC VANTIRO_BASE_URL=)

function(vantiro_add_test)
    cmake_parse_arguments(T "GUILESS;DESIGNED_FONT" "NAME" "CLASSES;SOURCES;LIBS;LABELS" ${ARGN})
    if(NOT T_CLASSES)
        message(FATAL_ERROR "vantiro_add_test(${T_NAME}): no CLASSES")
    endif()

    set(declarations "")
    set(suites "")
    set(class_sources "")
    foreach(class ${T_CLASSES})
        string(APPEND declarations "int run${class}(int argc, char **argv);\n")
        string(APPEND suites "        {\"${class}\", run${class}},\n")
        list(APPEND class_sources ${class}.cpp)
    endforeach()
    set(font_include "")
    set(font_setup "")
    if(T_DESIGNED_FONT)
        set(font_include "#include \"DesignedFont.h\"")
        set(font_setup "useDesignedFont();")
    endif()
    if(T_GUILESS)
        set(application QCoreApplication)
    else()
        set(application QApplication)
    endif()
    set(main ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_main.cpp)
    configure_file(${VANTIRO_TEST_MAIN_TEMPLATE} ${main} @ONLY)

    add_executable(${T_NAME} ${main} ${class_sources} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test vantiro_test_support ${T_LIBS}
                                            vantiro_warnings)
    set_property(GLOBAL APPEND PROPERTY VANTIRO_UNIT_TESTS ${T_NAME})

    foreach(class ${T_CLASSES})
        add_test(NAME ${T_NAME}.${class} COMMAND ${T_NAME} ${class})
        set_tests_properties(${T_NAME}.${class} PROPERTIES
            ENVIRONMENT "${VANTIRO_TEST_ENVIRONMENT}" TIMEOUT 300)
        if(T_LABELS)
            set_tests_properties(${T_NAME}.${class} PROPERTIES LABELS "${T_LABELS}")
        endif()
    endforeach()
endfunction()

# vantiro_add_scale2_test(<executable> <Class>): the class once more at a device pixel ratio of
# 2, as the CTest entry <executable>.<Class>.scale2.
function(vantiro_add_scale2_test executable class)
    set(name ${executable}.${class}.scale2)
    add_test(NAME ${name} COMMAND ${executable} ${class})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "${VANTIRO_TEST_ENVIRONMENT};QT_SCALE_FACTOR=2" TIMEOUT 300)
endfunction()

# vantiro_add_language_test(<executable> <Class> <language>): the class once more with the
# user's language set to <language> (LANGUAGE, as a desktop sets it), as the CTest entry
# <executable>.<Class>.<language>. VANTIRO_TEST_LANGUAGE tells the class which language it
# must find installed (tests/support/TestLanguage.h).
function(vantiro_add_language_test executable class language)
    set(name ${executable}.${class}.${language})
    add_test(NAME ${name} COMMAND ${executable} ${class})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "${VANTIRO_TEST_ENVIRONMENT};LANGUAGE=${language};VANTIRO_TEST_LANGUAGE=${language}"
        TIMEOUT 300)
endfunction()
