# Tavora.cmake: helpers shared by every folder's CMakeLists.txt.

# tavora_library(NAME DIRS dir... [SOURCES file...] [EXCLUDE file...] [LIBS lib...]): a static
# library of every .cpp in the given folders (relative to the calling folder), so a new file
# needs no CMake edit; SOURCES adds single files, EXCLUDE leaves files to another library.
function(tavora_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;SOURCES;EXCLUDE;LIBS" ${ARGN})
  # SOURCES and EXCLUDE: single files, for a folder that holds more than one library.
  set(srcs)
  foreach(f ${ARG_SOURCES})
    list(APPEND srcs "${CMAKE_CURRENT_SOURCE_DIR}/${f}")
  endforeach()
  foreach(d ${ARG_DIRS})
    file(GLOB found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp")
    list(APPEND srcs ${found})
  endforeach()
  foreach(f ${ARG_EXCLUDE})
    list(REMOVE_ITEM srcs "${CMAKE_CURRENT_SOURCE_DIR}/${f}")
  endforeach()
  if(NOT srcs)
    # A folder whose sources are still to come still links.
    set(stub "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    file(WRITE "${stub}" "// empty: no sources yet\n")
    set(srcs "${stub}")
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}" "${RAPIDJSON_INCLUDE_DIR}")
  target_compile_definitions(${name} PUBLIC
    TAVORA_RESOURCE_DIR="${TAVORA_RESOURCE_DIR}" TAVORA_SOURCE_DIR="${TAVORA_SOURCE_DIR}"
    TAVORA_VERSION="${PROJECT_VERSION}")
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# tavora_test(NAME SOURCES src... LIBS lib...): a GoogleTest program; each test runs in its
# own process so the singletons start fresh.
function(tavora_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  # A source still being written must not break everybody's configure: skip it, loudly.
  set(present)
  foreach(src ${ARG_SOURCES})
    if(IS_ABSOLUTE "${src}" OR EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${src}")
      list(APPEND present "${src}")
    else()
      message(WARNING "${name}: source ${src} is missing; left out")
    endif()
  endforeach()
  if(NOT present)
    return()
  endif()
  add_executable(${name} ${present} "${PROJECT_SOURCE_DIR}/tests/common/TestMain.cpp")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} eng_core GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy"
               ENVIRONMENT_MODIFICATION "SDL_VIDEODRIVER=set:dummy")
endfunction()

# tavora_bench(NAME SOURCES src... LIBS lib...): a Google Benchmark program (not run by CTest).
function(tavora_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

# Adds every sub-folder of the calling folder that has a CMakeLists.txt.
function(tavora_add_children)
  file(GLOB children RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  list(SORT children)
  foreach(c ${children})
    get_filename_component(d "${c}" DIRECTORY)
    add_subdirectory("${d}")
  endforeach()
endfunction()
