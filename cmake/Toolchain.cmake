# Build speed: ccache across clones, and mold where it is installed.
find_program(VELMARCH_CCACHE ccache)
if(VELMARCH_CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER ${VELMARCH_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${VELMARCH_CCACHE})
endif()

find_program(VELMARCH_MOLD mold)
if(VELMARCH_MOLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_link_options(-fuse-ld=mold)
endif()

# ./setup turns unity builds on for its cold builds; one object a file keeps a
# developer's edit-and-build loop short.
option(VELMARCH_UNITY_BUILD "Compile the libraries and tests in batches of sources" OFF)
include(${CMAKE_CURRENT_LIST_DIR}/Unity.cmake)

add_compile_options(-Wall -Wextra -Wno-missing-field-initializers)

# A developer's check, e.g. "undefined" or "address,undefined": every report is fatal, so the
# test that caused it fails.
set(VELMARCH_SANITIZE "" CACHE STRING "Sanitizers to build with, as -fsanitize= takes them")
if(VELMARCH_SANITIZE)
    add_compile_options(-fsanitize=${VELMARCH_SANITIZE} -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${VELMARCH_SANITIZE})
endif()

# A static library of one area. Qt areas get moc; Shared does not use Qt.
function(velmarch_library name)
    cmake_parse_arguments(ARG "QT" "" "" ${ARGN})
    add_library(${name} STATIC)
    velmarch_unity(${name})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    if(ARG_QT)
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
        target_compile_definitions(${name} PUBLIC
            QT_NO_CAST_FROM_BYTEARRAY QT_USE_QSTRINGBUILDER)
    endif()
endfunction()

# Code loaded on first use from lib/velmarch/modules/<FILE>.so (see AppModule): the
# SOURCES go into <name>_code, a static library that tests link directly, and
# the module is that library with its ENTRY. A module links Qt and nothing of
# the application (-z defs checks that): the classes it is used through are
# defined in their headers alone.
function(velmarch_app_module name)
    cmake_parse_arguments(ARG "" "FILE;ENTRY" "SOURCES;LIBRARIES" ${ARGN})
    velmarch_library(${name}_code QT)
    set_target_properties(${name}_code PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_sources(${name}_code PRIVATE ${ARG_SOURCES})
    target_link_libraries(${name}_code PUBLIC ${ARG_LIBRARIES})
    add_library(${name} MODULE ${ARG_ENTRY})
    set_target_properties(${name} PROPERTIES
        PREFIX "" OUTPUT_NAME ${ARG_FILE}
        LIBRARY_OUTPUT_DIRECTORY ${VELMARCH_STAGE_DIR}/lib/velmarch/modules)
    target_link_libraries(${name} PRIVATE ${name}_code)
    if(NOT VELMARCH_SANITIZE)
        target_link_options(${name} PRIVATE -Wl,-z,defs)
    endif()
endfunction()
