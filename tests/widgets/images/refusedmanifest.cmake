# Runs the image generator on a manifest with a bad line: it must exit with 1, name the line and
# its reason, and leave no collection file behind.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0
            "${GENERATOR}" --out "${OUT}" --qrc "${OUT}/refused.qrc" "${MANIFEST}"
    RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
if(NOT result EQUAL 1)
    message(FATAL_ERROR "the generator exited with ${result}, not 1")
endif()
if(NOT errors MATCHES "refused.images:3: size 51x33 is not a whole number of 1x2 frames")
    message(FATAL_ERROR "the refusal does not name the line and its reason: ${errors}")
endif()
if(EXISTS "${OUT}/refused.qrc")
    message(FATAL_ERROR "a refused manifest left a collection file")
endif()
