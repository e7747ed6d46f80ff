# The JUCE modules are compiled once, into one static library that every program, plug-in and test links.
add_library(dizoda_juce STATIC)

target_link_libraries(dizoda_juce
    PRIVATE
        juce::juce_core
        juce::juce_events
        juce::juce_data_structures
        juce::juce_cryptography
        juce::juce_graphics
        juce::juce_gui_basics
        juce::juce_gui_extra
        juce::juce_audio_basics
        juce::juce_audio_devices
        juce::juce_audio_formats
        juce::juce_audio_processors
        juce::juce_audio_utils
    PUBLIC
        juce::juce_recommended_config_flags
        PkgConfig::DIZODA_CODECS
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS
)

set(DIZODA_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_MODAL_LOOPS_PERMITTED=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
)
target_compile_definitions(dizoda_juce PUBLIC ${DIZODA_JUCE_DEFINITIONS})
set_target_properties(dizoda_juce PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)

# Re-export what the modules give their users: definitions and include paths, but not their sources.
foreach(module juce_core juce_events juce_data_structures juce_cryptography juce_graphics juce_gui_basics
               juce_gui_extra juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors
               juce_audio_utils)
    target_include_directories(dizoda_juce SYSTEM INTERFACE
        $<TARGET_PROPERTY:juce::${module},INTERFACE_INCLUDE_DIRECTORIES>)
    target_compile_definitions(dizoda_juce INTERFACE
        $<TARGET_PROPERTY:juce::${module},INTERFACE_COMPILE_DEFINITIONS>)
endforeach()

# The project's own code gets JUCE's recommended warnings, as errors with DIZODA_WERROR (the test command's builds);
# JUCE's sources (this library, the OpenGL module, the plug-in wrappers) are compiled without them, and JUCE's headers
# are system headers (above), so their warnings never count. Every project target links this privately.
add_library(dizoda_warnings INTERFACE)
target_link_libraries(dizoda_warnings INTERFACE juce::juce_recommended_warning_flags)
if(DIZODA_WERROR)
    target_compile_options(dizoda_warnings INTERFACE -Werror)
endif()

find_package(Threads REQUIRED)
target_link_libraries(dizoda_juce PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
if(UNIX AND NOT APPLE)
    find_package(ALSA REQUIRED)
    target_link_libraries(dizoda_juce PUBLIC ALSA::ALSA rt)
endif()

# Sanitizers for the project's own code and for the JUCE library, so that faults our inputs cause inside JUCE are
# caught too. The test command and the fuzz build turn them on; the build that starts the editor leaves them off.
add_library(dizoda_sanitize INTERFACE)
if((DIZODA_SANITIZE OR DIZODA_FUZZ) AND DIZODA_TSAN)
    message(FATAL_ERROR "DIZODA_TSAN needs a build folder of its own (without DIZODA_SANITIZE or DIZODA_FUZZ)")
endif()
if(DIZODA_SANITIZE OR DIZODA_FUZZ)
    set(DIZODA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_compile_options(dizoda_sanitize INTERFACE ${DIZODA_SANITIZER_FLAGS})
    target_link_options(dizoda_sanitize INTERFACE -fsanitize=address,undefined)
    target_compile_options(dizoda_juce PRIVATE ${DIZODA_SANITIZER_FLAGS})
    # Whatever links the instrumented library needs the sanitizers' run-time, even a program of its own.
    target_link_options(dizoda_juce INTERFACE -fsanitize=address,undefined)
endif()
# The fuzz build also gives libFuzzer coverage of JUCE and of the project's libraries, so that a fuzzer sees its way
# through JUCE's zip and stream code and the project's readers rather than only through its own harness.
if(DIZODA_FUZZ)
    target_compile_options(dizoda_juce PRIVATE -fsanitize=fuzzer-no-link)
    target_compile_options(dizoda_sanitize INTERFACE -fsanitize=fuzzer-no-link)
endif()
# ThreadSanitizer for the project's code and the JUCE library: JUCE's threads hand over through atomics of their own
# (a thread's end, its wake-ups), which the sanitizer sees only when JUCE is instrumented too. Races inside JUCE's
# own code are named in tools/tsan.supp, never the project's.
if(DIZODA_TSAN)
    target_compile_options(dizoda_sanitize INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(dizoda_sanitize INTERFACE -fsanitize=thread)
    target_compile_options(dizoda_juce PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(dizoda_juce INTERFACE -fsanitize=thread)
endif()

# JUCE's OpenGL module, for the standalone editor only: compiled on its own with the settings of dizoda_juce, which it
# builds on, so every other program keeps the JUCE library it has (on Linux the module changes nothing in the others).
find_package(OpenGL)
if(TARGET OpenGL::GL)
    add_library(dizoda_juce_opengl STATIC "${JUCE_MODULES_DIR}/juce_opengl/juce_opengl.cpp")
    target_link_libraries(dizoda_juce_opengl PUBLIC dizoda_juce OpenGL::GL)
    target_compile_definitions(dizoda_juce_opengl PUBLIC JUCE_MODULE_AVAILABLE_juce_opengl=1)
    target_compile_options(dizoda_juce_opengl PRIVATE -w)
    set_target_properties(dizoda_juce_opengl PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    if(DIZODA_SANITIZE OR DIZODA_FUZZ)
        target_compile_options(dizoda_juce_opengl PRIVATE ${DIZODA_SANITIZER_FLAGS})
    endif()
    if(DIZODA_TSAN)
        target_compile_options(dizoda_juce_opengl PRIVATE -fsanitize=thread -fno-omit-frame-pointer)
    endif()
endif()

set(DIZODA_TSAN_TEST_PROGRAMS engine_tests midi_tests porthandler_tests)
set(DIZODA_TSAN_OPTIONS "suppressions=${CMAKE_SOURCE_DIR}/tools/tsan.supp:halt_on_error=1:second_deadlock_stack=1")

# Settings every target of the project's own code takes: JUCE, warnings, sanitizers in test builds.
function(dizoda_target_defaults target)
    target_link_libraries(${target} PUBLIC dizoda_juce)
    target_link_libraries(${target} PRIVATE dizoda_sanitize dizoda_warnings)
endfunction()

# A GoogleTest program of one subsystem, registered with CTest test by test.
function(dizoda_add_test_program target)
    add_executable(${target} ${ARGN})
    dizoda_target_defaults(${target})
    target_link_libraries(${target} PRIVATE dizoda_test_main)
    dizoda_register_tests(${target})
endfunction()

# Registers a test program's tests with CTest, labelled with the program's name.
function(dizoda_register_tests target)
    # The programs the test command runs again under ThreadSanitizer carry the label "tsan".
    set(labels ${target})
    if(target IN_LIST DIZODA_TSAN_TEST_PROGRAMS)
        list(APPEND labels tsan)
    endif()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
    # Labels and the sanitizers' options are lists, which gtest_discover_tests' PROPERTIES would flatten (every
    # entry after the first would be taken for a property name and dropped). They are set on the discovered tests
    # by a script of our own that CTest reads after the discovery's.
    set(properties_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_properties.cmake")
    file(GENERATE OUTPUT "${properties_file}" CONTENT "if(DEFINED ${target}_TESTS)
  set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS \"${labels}\" ENVIRONMENT \"ASAN_OPTIONS=detect_leaks=0:abort_on_error=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;TSAN_OPTIONS=${DIZODA_TSAN_OPTIONS}\")
endif()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${properties_file}")
endfunction()
