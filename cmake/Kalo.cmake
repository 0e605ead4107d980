# One function per kind of target, so that every library, add-on, test and benchmark builds the same way.

set(KALO_WARNINGS -Wall -Wextra -Wno-unused-parameter)

function(_kalo_check_args fn)
    if(ARG_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "${fn}: unknown arguments: ${ARG_UNPARSED_ARGUMENTS}")
    endif()
endfunction()

# kalo_add_library(<name> [SOURCES ...] [LINKS ...] [INCLUDE_ROOT dir])
# Builds the shared library kalo_<name> with SOVERSION 1 and defines KALO_<NAME>_LIBRARY
# for its export macro. A library spread over several folders names no SOURCES here and
# gets them from target_sources in each folder. INCLUDE_ROOT is the folder its public headers are included from
# (the library's parent folder by default, so that headers read "<folder>/<file>.h").
function(kalo_add_library name)
    cmake_parse_arguments(ARG "" "INCLUDE_ROOT" "SOURCES;LINKS" ${ARGN})
    _kalo_check_args(kalo_add_library)
    if(NOT ARG_INCLUDE_ROOT)
        get_filename_component(ARG_INCLUDE_ROOT "${CMAKE_CURRENT_SOURCE_DIR}/.." ABSOLUTE)
    endif()
    set(target kalo_${name})
    add_library(${target} SHARED ${ARG_SOURCES})
    string(TOUPPER "${name}" upper)
    set_target_properties(${target} PROPERTIES VERSION 1.0.0 SOVERSION 1 AUTOMOC ON AUTOUIC ON)
    target_compile_definitions(${target} PRIVATE KALO_${upper}_LIBRARY)
    target_compile_options(${target} PRIVATE ${KALO_WARNINGS})
    target_include_directories(${target} PUBLIC "${ARG_INCLUDE_ROOT}")
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
endfunction()

# kalo_add_addon(<name> SOURCES ... [LINKS ...])
# Builds the editor add-on libkalo_<name>_addon.so as a MODULE below the shell's plug-in
# folder. Only kalo_factory is exported (hidden visibility everywhere else). An add-on registers
# images and fonts whose names live in its own read-only data, and Qt keeps them in process-wide
# caches (resources, pixmap and font caches): once loaded it stays mapped until the process ends,
# whatever the loader's dlclose.
function(kalo_add_addon name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    _kalo_check_args(kalo_add_addon)
    set(target kalo_${name}_addon)
    add_library(${target} MODULE ${ARG_SOURCES})
    set_target_properties(${target} PROPERTIES
        AUTOMOC ON AUTOUIC ON AUTORCC ON
        LIBRARY_OUTPUT_DIRECTORY "${KALO_PLUGIN_DIR}")
    target_compile_options(${target} PRIVATE ${KALO_WARNINGS})
    target_link_options(${target} PRIVATE "LINKER:-z,nodelete")
    target_link_libraries(${target} PRIVATE ${ARG_LINKS})
    set_property(GLOBAL APPEND PROPERTY KALO_ADDONS ${target})
endfunction()

# Makes the target kalo_editor depend on every add-on declared with kalo_add_addon.
function(kalo_editor_add_addons)
    get_property(addons GLOBAL PROPERTY KALO_ADDONS)
    if(addons)
        add_dependencies(kalo_editor ${addons})
    endif()
endfunction()

# kalo_add_test(<name> SOURCES ... [LINKS ...] [QTAPP] [ENVIRONMENT ...] [LABELS ...] [JACK_TESTS <filter>])
# One GoogleTest program and one CTest entry. QTAPP links the shared main that creates a
# QApplication (the offscreen platform under CTest); without it, GoogleTest's own main.
# JACK_TESTS (a GoogleTest filter) splits a program that is labelled jack in two entries: <name>
# runs the tests the filter leaves out, among the others, and <name>_jack runs the ones it names,
# with the JACK tests one at a time.
function(kalo_add_test name)
    cmake_parse_arguments(ARG "QTAPP" "JACK_TESTS" "SOURCES;LINKS;ENVIRONMENT;LABELS" ${ARGN})
    _kalo_check_args(kalo_add_test)
    set(target test_${name})
    add_executable(${target} ${ARG_SOURCES})
    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON
        RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    # Test code is compiled for a quick build, not for speed: unoptimised, with line tables only
    # (enough for a backtrace); the libraries under test keep the build type's flags.
    target_compile_options(${target} PRIVATE ${KALO_WARNINGS} -O0 -g1)
    # Folders and programs are looked up at run time (kalo_test_paths below), never compiled in: the
    # compile command of a test source is then the same in every clone, which keeps the cache shared.
    kalo_test_paths(${target} KALO_TEST_DATA_DIR "${CMAKE_CURRENT_SOURCE_DIR}/data")
    target_link_libraries(${target} PRIVATE ${ARG_LINKS} kalo_test_paths GTest::gtest GTest::gmock)
    if(ARG_QTAPP)
        target_link_libraries(${target} PRIVATE kalo_test_qtmain)
    else()
        target_link_libraries(${target} PRIVATE GTest::gtest_main)
    endif()
    # A sanitizer build runs several times slower (the thread sanitizer ten times and more).
    set(timeout 300)
    if(KALO_SANITIZE)
        set(timeout 1800)
    endif()
    set(environment "QT_QPA_PLATFORM=offscreen" ${ARG_ENVIRONMENT})
    # Debian's Qt, GLib and libjack are not built for the thread sanitizer: tests/tsan.supp says what of
    # theirs it leaves out.
    if(KALO_SANITIZE MATCHES "thread")
        list(APPEND environment
            "TSAN_OPTIONS=suppressions=${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tests/tsan.supp")
    endif()
    set(labels ${ARG_LABELS})
    if(ARG_JACK_TESTS)
        list(REMOVE_ITEM labels jack)
        add_test(NAME ${name} COMMAND ${target} --gtest_brief=1 --gtest_filter=-${ARG_JACK_TESTS})
        add_test(NAME ${name}_jack COMMAND ${target} --gtest_brief=1 --gtest_filter=${ARG_JACK_TESTS})
        set_tests_properties(${name}_jack PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${timeout}
            LABELS "${ARG_LABELS}" RESOURCE_LOCK jack)
    else()
        add_test(NAME ${name} COMMAND ${target} --gtest_brief=1)
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${timeout})
    if(labels)
        set_tests_properties(${name} PROPERTIES LABELS "${labels}")
    endif()
    # The JACK tests share one server and its realtime budget: one at a time.
    if("jack" IN_LIST labels)
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK jack)
    endif()
endfunction()

# kalo_test_paths(<target> <NAME> <path> [<NAME> <path> ...])
# Records paths (generator expressions allowed) that the program <target> reads at run time with
# kalotest::path("<NAME>") (tests/common/testpaths.h): the build writes them beside the program as
# <program>.paths, so that the program finds them under CTest, from the scripts and when run by hand.
function(kalo_test_paths target)
    set(pairs ${ARGN})
    list(LENGTH pairs count)
    math(EXPR odd "${count} % 2")
    if(count EQUAL 0 OR odd)
        message(FATAL_ERROR "kalo_test_paths: expects pairs of a name and a path: ${ARGN}")
    endif()
    get_target_property(recorded ${target} KALO_TEST_PATHS)
    if(NOT recorded)
        # Written once per program, with every pair recorded by the end of the configure step.
        file(GENERATE OUTPUT "$<TARGET_FILE:${target}>.paths"
            CONTENT "$<JOIN:$<TARGET_GENEX_EVAL:${target},$<TARGET_PROPERTY:${target},KALO_TEST_PATHS>>,\n>\n")
    endif()
    while(pairs)
        list(POP_FRONT pairs name value)
        set_property(TARGET ${target} APPEND PROPERTY KALO_TEST_PATHS "${name}=${value}")
    endwhile()
endfunction()

# kalo_add_benchmark(<name> SOURCES ... [LINKS ...])
function(kalo_add_benchmark name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
    _kalo_check_args(kalo_add_benchmark)
    set(target bench_${name})
    add_executable(${target} ${ARG_SOURCES})
    set_target_properties(${target} PROPERTIES AUTOMOC ON
        RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
    target_compile_options(${target} PRIVATE ${KALO_WARNINGS})
    target_link_libraries(${target} PRIVATE ${ARG_LINKS} kalo_test_paths benchmark::benchmark_main)
endfunction()

# Unity build (-DKALO_UNITY=ON, what a new build folder of the scripts uses): the C++ sources of every target
# are compiled in batches of KALO_UNITY_BATCH, each batch one generated file in the build folder that
# includes its sources by a path relative to that file. The generated files are then the same in every
# clone whose build folder lies at the same place below its root, so that the compile cache stays
# shared between clones (CMake's own unity files name the sources by absolute path). A source that
# cannot share a unit with others is marked SKIP_UNITY_BUILD_INCLUSION in its folder's CMakeLists.txt;
# generated sources, sources outside the tree and sources listed by more than one target compile alone.
# A developer editing one file may rather build without it (KALO_UNITY=OFF): a batch recompiles as a whole.
option(KALO_UNITY "Compile the sources of each target in batches (unity build)" OFF)
set(KALO_UNITY_BATCH 8 CACHE STRING "Sources per batch of a unity build")

# Appends the targets of <dir> and of its subfolders to the variable <out>.
function(_kalo_targets_below dir out)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        _kalo_targets_below("${sub}" below)
        list(APPEND targets ${below})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Returns in <out> the absolute paths of <target>'s C++ sources that may join a batch.
function(_kalo_unity_candidates target out)
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    set(result)
    foreach(source IN LISTS sources)
        if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(cpp|cc|cxx)$")
            continue()
        endif()
        get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${dir}")
        cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${path}" NORMALIZE inside)
        cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${path}" NORMALIZE built)
        if(NOT inside OR built)
            continue()
        endif()
        get_source_file_property(generated "${path}" DIRECTORY "${dir}" GENERATED)
        get_source_file_property(skip "${path}" DIRECTORY "${dir}" SKIP_UNITY_BUILD_INCLUSION)
        if(generated OR skip)
            continue()
        endif()
        list(APPEND result "${path}")
    endforeach()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# Reads <path>: <names> gets the names it declares at file scope (namespace aliases and type aliases as
# name=value), <macros> the macros it defines. A batch takes no two files that declare one name (unless
# it is the same alias), so that file-local helpers of the same name never meet in one unit.
function(_kalo_unity_scan path names macros)
    file(STRINGS "${path}" lines REGEX "^[A-Za-z_#]")
    set(found)
    set(defined)
    foreach(line IN LISTS lines)
        if(line MATCHES "^#[ \t]*define[ \t]+([A-Za-z_][A-Za-z0-9_]*)")
            list(APPEND defined ${CMAKE_MATCH_1})
        elseif(line MATCHES "^(namespace|using) +([A-Za-z_][A-Za-z0-9_]*) *= *([^;]*)")
            string(REPLACE " " "" value "${CMAKE_MATCH_3}")
            list(APPEND found "${CMAKE_MATCH_2}=${value}")
        elseif(line MATCHES "^(class|struct|union|enum|enum class|enum struct) +([A-Za-z_][A-Za-z0-9_]*)")
            set(name ${CMAKE_MATCH_2})
            if(NOT line MATCHES ";[ \t]*$")
                list(APPEND found ${name})
            endif()
        elseif(line MATCHES "^(#|namespace|using|template|extern|public|private|protected)")
        elseif(line MATCHES "(^|[^:A-Za-z0-9_])([A-Za-z_][A-Za-z0-9_]*)( *[=({;]| *\\[)")
            set(name ${CMAKE_MATCH_2})
            if(NOT name MATCHES "^[A-Z0-9_]+$")
                list(APPEND found ${name})
            endif()
        endif()
    endforeach()
    list(REMOVE_DUPLICATES found)
    list(REMOVE_DUPLICATES defined)
    set(${names} ${found} PARENT_SCOPE)
    set(${macros} ${defined} PARENT_SCOPE)
endfunction()

# Adds to <target> the unit <unit> of the given content.
function(_kalo_unity_write target dir unit content)
    file(GENERATE OUTPUT "${unit}" CONTENT
        "// One unit of the unity build of ${target}: its sources by path from this file.\n${content}")
    target_sources(${target} PRIVATE "${unit}")
    # GCC warns of a type that uses a file-local type when its source is not the unit's main file.
    set_source_files_properties("${unit}" DIRECTORY "${dir}" PROPERTIES GENERATED ON SKIP_AUTOGEN ON
        COMPILE_OPTIONS "$<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>")
endfunction()

# Called once every folder is configured: turns every target of the tree into batches.
function(kalo_unity_build)
    if(NOT KALO_UNITY)
        return()
    endif()
    _kalo_targets_below("${PROJECT_SOURCE_DIR}" targets)
    set(kept)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(SHARED_LIBRARY|STATIC_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            list(APPEND kept ${target})
            _kalo_unity_candidates(${target} candidates_${target})
            list(APPEND all ${candidates_${target}})
        endif()
    endforeach()
    # A source of two targets compiles in each of them on its own.
    set(shared ${all})
    list(REMOVE_DUPLICATES all)
    foreach(path IN LISTS all)
        list(REMOVE_AT shared 0)
        list(FIND shared "${path}" again)
        if(NOT again EQUAL -1)
            list(APPEND twice "${path}")
        endif()
        list(REMOVE_ITEM shared "${path}")
    endforeach()
    foreach(target IN LISTS kept)
        set(candidates ${candidates_${target}})
        if(twice)
            list(REMOVE_ITEM candidates ${twice})
        endif()
        list(LENGTH candidates count)
        if(count LESS 2)
            continue()
        endif()
        get_target_property(dir ${target} SOURCE_DIR)
        set(unity_dir "${CMAKE_BINARY_DIR}/kalo_unity/${target}")
        set(index 0)
        set(content)
        set(in_batch 0)
        set(plain)
        set(aliases)
        set(alias_names)
        foreach(path IN LISTS candidates)
            _kalo_unity_scan("${path}" names macros)
            set(clash OFF)
            foreach(name IN LISTS names)
                string(REGEX REPLACE "=.*" "" bare "${name}")
                if(bare IN_LIST plain OR (bare IN_LIST alias_names AND NOT name IN_LIST aliases)
                        OR (NOT name STREQUAL bare AND NOT name IN_LIST aliases AND bare IN_LIST alias_names))
                    set(clash ON)
                endif()
            endforeach()
            if(in_batch GREATER 0 AND (clash OR in_batch EQUAL KALO_UNITY_BATCH))
                _kalo_unity_write(${target} "${dir}" "${unity_dir}/unity_${index}.cpp" "${content}")
                math(EXPR index "${index} + 1")
                set(content)
                set(in_batch 0)
                set(plain)
                set(aliases)
                set(alias_names)
            endif()
            foreach(name IN LISTS names)
                string(REGEX REPLACE "=.*" "" bare "${name}")
                if(name STREQUAL bare)
                    list(APPEND plain "${name}")
                else()
                    list(APPEND aliases "${name}")
                    list(APPEND alias_names "${bare}")
                endif()
            endforeach()
            file(RELATIVE_PATH relative "${unity_dir}" "${path}")
            string(APPEND content "#include \"${relative}\"\n")
            foreach(macro IN LISTS macros)
                string(APPEND content "#undef ${macro}\n")
            endforeach()
            math(EXPR in_batch "${in_batch} + 1")
        endforeach()
        _kalo_unity_write(${target} "${dir}" "${unity_dir}/unity_${index}.cpp" "${content}")
        set_source_files_properties(${candidates} DIRECTORY "${dir}" PROPERTIES HEADER_FILE_ONLY ON)
    endforeach()
endfunction()
