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

# kalo_add_test(<name> SOURCES ... [LINKS ...] [QTAPP] [ENVIRONMENT ...] [LABELS ...])
# One GoogleTest program and one CTest entry. QTAPP links the shared main that creates a
# QApplication (the offscreen platform under CTest); without it, GoogleTest's own main.
function(kalo_add_test name)
    cmake_parse_arguments(ARG "QTAPP" "" "SOURCES;LINKS;ENVIRONMENT;LABELS" ${ARGN})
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
    add_test(NAME ${name} COMMAND ${target} --gtest_brief=1)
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
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${timeout})
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
    # The JACK tests share one server and its realtime budget: one at a time.
    if("jack" IN_LIST ARG_LABELS)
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
