# One GoogleTest executable per area. Discovery runs before the tests, not at
# build time: a test main that makes a QApplication needs no display then.
function(velmarch_test name)
    # RESOURCE_LOCK: tests that own well-known names on the one private session bus
    # must not run at the same time.
    cmake_parse_arguments(ARG "QT" "RESOURCE_LOCK" "SOURCES;LIBRARIES" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    velmarch_unity(${name})
    if(ARG_QT)
        set_target_properties(${name} PROPERTIES AUTOMOC ON)
        target_link_libraries(${name} PRIVATE velmarch_test_support)
    else()
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gmock)
    target_compile_definitions(${name} PRIVATE
        VELMARCH_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
        VELMARCH_STAGE_DIR="${VELMARCH_STAGE_DIR}")
    set(properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 120)
    if(ARG_RESOURCE_LOCK)
        list(APPEND properties RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ${properties})
endfunction()
