# cmake -P: the names a source keeps to itself, as the unity batches read them.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/Unity.cmake)

velmarch_local_names(${CMAKE_CURRENT_LIST_DIR}/local-names.cpp.txt names directives)
set(expected "#VELMARCH_KEPT;seconds;Moment;s_name;helper;Limit;Fixture;Table;tint")
list(SORT names)
list(SORT expected)
if(NOT names STREQUAL expected)
    message(FATAL_ERROR "local names: got '${names}', expected '${expected}'")
endif()
if(NOT directives STREQUAL "std::chrono")
    message(FATAL_ERROR "using-directives: got '${directives}', expected 'std::chrono'")
endif()
