# Unity builds: each target's sources compile in batches, so the Qt and
# GoogleTest headers are parsed once a batch instead of once a file.
#
# Two files in one batch share one translation unit: a helper that each keeps
# to itself under the same name would clash, or, with other parameters,
# silently overload the other's. So a file joins the first batch holding none
# of the names it keeps to itself, and a file added later never needs a rename.
# A using-directive reaches every later file of its batch, so only files that
# open the same namespaces share one.
# A name this reading misses still fails the build loudly as a redefinition
# or an ambiguous call; a source whose helper shares its name with a function
# that another source's headers declare compiles alone
# (SKIP_UNITY_BUILD_INCLUSION).
set(VELMARCH_UNITY_BATCH_SIZE 16 CACHE STRING "Most source files in one unity batch")

# Names of file scope that a .cpp keeps to itself: statics, constants, what
# its anonymous namespace declares, its classes and its macros; and apart, the
# namespaces it opens with using-directives.
function(velmarch_local_names file out out_directives)
    file(STRINGS "${file}" lines REGEX
        "^(static |constexpr |const |inline |struct |class |enum |using |namespace *{|} *//|#define |#undef |[A-Za-z_].*\\()")
    set(names "")
    set(directives "")
    set(undefined "")
    set(anonymous OFF)
    foreach(line IN LISTS lines)
        set(declaration "")
        if(line MATCHES "^namespace *{")
            set(anonymous ON)
        elseif(line MATCHES "^} *// *namespace *$")
            # clang-format closes every namespace with this comment.
            set(anonymous OFF)
        elseif(line MATCHES "^#define +([A-Za-z_][A-Za-z0-9_]*)")
            list(APPEND names "#${CMAKE_MATCH_1}")
        elseif(line MATCHES "^#undef +([A-Za-z_][A-Za-z0-9_]*)")
            list(APPEND undefined "#${CMAKE_MATCH_1}")
        elseif(line MATCHES "^(struct|class|enum|enum class) +([A-Za-z_][A-Za-z0-9_]*)[^;]*$")
            list(APPEND names "${CMAKE_MATCH_2}")
        elseif(line MATCHES "^(static|constexpr|const|inline) " OR anonymous)
            set(declaration "${line}")
        endif()
        if(line MATCHES "^using namespace +([A-Za-z0-9_:]+)")
            list(APPEND directives "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^using +([A-Za-z_][A-Za-z0-9_]*) *=")
            list(APPEND names "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^using +[A-Za-z0-9_:]*::([A-Za-z_][A-Za-z0-9_]*) *;")
            list(APPEND names "${CMAKE_MATCH_1}")
        endif()
        if(declaration MATCHES "^using +([A-Za-z_][A-Za-z0-9_]*) *=")
            list(APPEND names "${CMAKE_MATCH_1}")
        elseif(declaration MATCHES "^(return|using|template|static_assert)")
        elseif(declaration MATCHES "^([^(=[{]*[^(=[{ ]) *[(=[{]")
            # Not a member defined out of its class, nor a macro's call.
            if(CMAKE_MATCH_1 MATCHES "(^|[^:A-Za-z0-9_])([A-Za-z_][A-Za-z0-9_]*)$")
                set(name "${CMAKE_MATCH_2}")
                if(NOT name MATCHES "^[A-Z][A-Z0-9_]*$")
                    list(APPEND names "${name}")
                endif()
            endif()
        endif()
    endforeach()
    if(undefined)
        list(REMOVE_ITEM names ${undefined})
    endif()
    list(REMOVE_DUPLICATES names)
    list(REMOVE_DUPLICATES directives)
    list(SORT directives)
    set(${out} "${names}" PARENT_SCOPE)
    string(REPLACE ";" "," directives "${directives}")
    set(${out_directives} "${directives}" PARENT_SCOPE)
endfunction()

# Deferred to the end of the target's folder, when its sources are all known.
function(velmarch_unity_batches target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(folder ${target} SOURCE_DIR)
    set(batches 0)
    foreach(source IN LISTS sources)
        get_source_file_property(alone "${source}" TARGET_DIRECTORY ${target}
            SKIP_UNITY_BUILD_INCLUSION)
        if(NOT source MATCHES "\\.cpp$" OR alone)
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${folder}" OUTPUT_VARIABLE path)
        # Generated sources (resources) compile on their own.
        cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${path}" generated)
        if(generated OR NOT EXISTS "${path}")
            continue()
        endif()
        velmarch_local_names("${path}" names directives)
        set(chosen "")
        foreach(batch RANGE ${batches})
            if(batch EQUAL batches)
                break()
            endif()
            list(LENGTH batch_${batch}_files count)
            if(count GREATER_EQUAL VELMARCH_UNITY_BATCH_SIZE
               OR NOT batch_${batch}_directives STREQUAL directives)
                continue()
            endif()
            set(shared ${names})
            list(REMOVE_ITEM shared ${batch_${batch}_names} "")
            list(LENGTH names before)
            list(LENGTH shared after)
            if(before EQUAL after)
                set(chosen ${batch})
                break()
            endif()
        endforeach()
        if(chosen STREQUAL "")
            set(chosen ${batches})
            set(batch_${chosen}_directives "${directives}")
            math(EXPR batches "${batches} + 1")
        endif()
        list(APPEND batch_${chosen}_files "${source}")
        list(APPEND batch_${chosen}_names ${names})
        set_source_files_properties("${source}" TARGET_DIRECTORY ${target}
            PROPERTIES UNITY_GROUP ${target}_${chosen})
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    # GCC spares a source's own anonymous types this warning but not those of
    # the sources a batch includes, where it means nothing.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()

function(velmarch_unity target)
    if(VELMARCH_UNITY_BUILD)
        # A deferred call reads its arguments when it runs: pass the name now.
        cmake_language(EVAL CODE "cmake_language(DEFER CALL velmarch_unity_batches ${target})")
    endif()
endfunction()
