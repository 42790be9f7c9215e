# The fuzz targets of fuzz/ are built by clang (libFuzzer, address and undefined-behaviour
# sanitizers) in a build of their own, <build>/fuzz, driven from this one; each then runs
# for a few seconds as a CTest test labelled "fuzz" (`ctest -L fuzz`), so that a fault in a
# reader of outside input shows in every test run. Debug builds only, unless asked for.
option(KELVANI_BUILD_FUZZ "Build the fuzz targets with clang and run each briefly as a test" ${KELVANI_TEST_BUILD})
set(KELVANI_FUZZ_SECONDS 2 CACHE STRING "How long each fuzz target runs in the test suite")
if(NOT KELVANI_BUILD_FUZZ)
    return()
endif()

find_program(KELVANI_CLANGXX NAMES clang++ clang++-14)
if(NOT KELVANI_CLANGXX)
    message(FATAL_ERROR "fuzz: clang++ not found (the clang package of tools/setup/packages.txt); "
                        "or configure with -DKELVANI_BUILD_FUZZ=OFF")
endif()

include(ExternalProject)
set(KELVANI_FUZZ_DIR "${CMAKE_BINARY_DIR}/fuzz")
set(fuzz_jobs "")
if(DEFINED ENV{KELVANI_JOBS})
    set(fuzz_jobs "$ENV{KELVANI_JOBS}")
endif()
ExternalProject_Add(kelvani_fuzz
    SOURCE_DIR "${PROJECT_SOURCE_DIR}/fuzz"
    BINARY_DIR "${KELVANI_FUZZ_DIR}"
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${KELVANI_CLANGXX} -DCMAKE_BUILD_TYPE=Debug
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --parallel ${fuzz_jobs}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")

file(GLOB harnesses CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/fuzz/fuzz_*.cpp")
foreach(harness IN LISTS harnesses)
    get_filename_component(name "${harness}" NAME_WE)
    add_test(NAME ${name}
        COMMAND bash "${PROJECT_SOURCE_DIR}/tools/test/run-fuzz.sh" "${KELVANI_FUZZ_DIR}" ${name}
                ${KELVANI_FUZZ_SECONDS})
    set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 120)
endforeach()
