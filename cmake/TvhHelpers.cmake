# Layering: every module is one static library whose headers are reachable
# only through its own include root, a folder in the build tree that holds
# nothing but a link named after the module. A target that does not link a
# module (directly or through a public dependency) cannot include its headers;
# tests/layering checks that every "module/File.h" include names a module the
# including target declares itself.

# tvh_include_root(TARGET NAME DIR): "NAME/..." includes reach DIR for TARGET
# and for every target that links it.
function(tvh_include_root target name dir)
  set(root ${PROJECT_BINARY_DIR}/include/${name})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${dir} ${root}/${name} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
  set_property(GLOBAL APPEND PROPERTY TVH_INCLUDE_ROOTS "${name}=${target}")
endfunction()

# tvh_module(NAME SOURCES ... DEPS ... PRIVATE_DEPS ...): one static library
# per module. DEPS are what its public headers need, PRIVATE_DEPS what only its
# sources use (SDL, OpenGL, decoders). A module may use only modules that come
# before it in TVH_MODULES; anything else stops the configuration.
function(tvh_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  list(FIND TVH_MODULES ${name} position)
  if(position EQUAL -1)
    message(FATAL_ERROR "Module ${name} is missing from TVH_MODULES in the top-level CMakeLists.txt")
  endif()
  foreach(dep IN LISTS M_DEPS M_PRIVATE_DEPS)
    list(FIND TVH_MODULES ${dep} depPosition)
    if(NOT depPosition EQUAL -1 AND NOT depPosition LESS position)
      message(FATAL_ERROR "Module ${name} may not use ${dep}: ${dep} does not come before ${name} in TVH_MODULES")
    elseif(NOT TARGET ${dep})
      message(FATAL_ERROR "Module ${name} uses ${dep}, which is neither a module nor a library found so far")
    endif()
  endforeach()
  add_library(${name} STATIC ${M_SOURCES})
  tvh_include_root(${name} ${name} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
endfunction()

# tvh_test(NAME SOURCES ... LIBS ...): a GoogleTest program registered with
# CTest, with the shared test helpers (tests/support). LIBS names every module
# the test includes.
function(tvh_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tvh_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "TVH_SOURCE_DIR=${PROJECT_SOURCE_DIR};TVH_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# tvh_bench(NAME [COUNT_ALLOCATIONS] SOURCES ... LIBS ...): a Google Benchmark
# program (not run by CTest). COUNT_ALLOCATIONS links the counting operator new
# of bench/support/AllocationCounter.h.
function(tvh_bench name)
  cmake_parse_arguments(B "COUNT_ALLOCATIONS" "" "SOURCES;LIBS" ${ARGN})
  if(B_COUNT_ALLOCATIONS)
    list(APPEND B_SOURCES ${PROJECT_SOURCE_DIR}/bench/support/AllocationCounter.cpp)
  endif()
  add_executable(${name} ${B_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench/support)
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# tvh_fuzz(NAME SOURCES ... LIBS ...): a libFuzzer program. The sanitizer and
# coverage flags of a fuzzing build are set once, for every target, in the
# top-level CMakeLists; this only adds libFuzzer's own main.
function(tvh_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# tvh_encrypt_scripts(TARGET SOURCE_DIR dir OUTPUT_DIR dir FILES a.lua b.lua ...)
# Adds TARGET (built by default) that writes each file, encrypted with the
# script key as the engine expects its scripts, to the same relative path
# below OUTPUT_DIR.
function(tvh_encrypt_scripts target)
  cmake_parse_arguments(G "" "SOURCE_DIR;OUTPUT_DIR" "FILES" ${ARGN})
  set(outputs)
  foreach(f IN LISTS G_FILES)
    set(out ${G_OUTPUT_DIR}/${f})
    add_custom_command(OUTPUT ${out}
      COMMAND tvhtool encrypt --key script ${G_SOURCE_DIR}/${f} ${out}
      DEPENDS ${G_SOURCE_DIR}/${f} tvhtool
      COMMENT "Encrypting ${f}"
      VERBATIM)
    list(APPEND outputs ${out})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()

function(tvh_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    tvh_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# tvh_write_layering(FILE): writes what the include check needs, one line per
# fact, after every target exists:
#   root <include folder name> <target>
#   target <name> <source dir> <dependency>...
#   source <name> <file>
function(tvh_write_layering file)
  set(text "")
  get_property(roots GLOBAL PROPERTY TVH_INCLUDE_ROOTS)
  foreach(r IN LISTS roots)
    string(REPLACE "=" " " r "${r}")
    string(APPEND text "root ${r}\n")
  endforeach()
  tvh_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|INTERFACE_LIBRARY)$")
      continue()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    if(type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(deps ${t} INTERFACE_LINK_LIBRARIES)
      set(sources "")
    else()
      get_target_property(deps ${t} LINK_LIBRARIES)
      get_target_property(sources ${t} SOURCES)
    endif()
    if(NOT deps)
      set(deps "")
    endif()
    list(JOIN deps " " depText)
    string(APPEND text "target ${t} ${dir} ${depText}\n")
    foreach(s IN LISTS sources)
      cmake_path(ABSOLUTE_PATH s BASE_DIRECTORY ${dir} NORMALIZE)
      string(APPEND text "source ${t} ${s}\n")
    endforeach()
  endforeach()
  file(WRITE ${file} "${text}")
endfunction()
