# The program's compile settings and the functions that make its libraries.

# Warning flags for the project's own code (not for generated or third-party code).
add_library(vantiro_warnings INTERFACE)
target_compile_options(vantiro_warnings INTERFACE
    -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wold-style-cast
    -Wno-unused-parameter $<$<BOOL:${VANTIRO_WERROR}>:-Werror>)

# vantiro_add_library(NAME <target> SOURCES <files...> [LIBS <targets...>])
# One static library per folder of src/. LIBS are the libraries whose headers it includes;
# they are linked PUBLIC because the library's own headers include theirs.
function(vantiro_add_library)
    cmake_parse_arguments(L "" "NAME" "SOURCES;LIBS" ${ARGN})
    add_library(${L_NAME} STATIC ${L_SOURCES})
    target_link_libraries(${L_NAME} PUBLIC ${L_LIBS} PRIVATE vantiro_warnings)
endfunction()
