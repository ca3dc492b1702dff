# Layering: every module is one static library whose public headers are
# reachable only through its own include root, a folder in the build tree that
# mirrors the module's folder with links, leaving out its back ends (the
# platform and renderer sub-folders such as sdl/ or gl/). A target that does not
# link a module (directly or through a public dependency) cannot include its
# headers, and only the module itself, and the tests, benchmarks and fuzzers
# that ask for it with tvh_backends, can include its back ends. tests/layering
# checks every include of every compiled file against what its target declares
# (facts written by tvh_write_layering).

# tvh_mirror(SOURCE DEST EXCLUDED...): DEST becomes a folder of links to the
# headers and sub-folders of SOURCE, without the EXCLUDED paths (relative to SOURCE, possibly
# nested: a folder above an excluded path is mirrored in turn). A new entry in a
# mirrored folder reconfigures the build.
function(tvh_mirror src dst)
  set(excluded ${ARGN})
  file(REMOVE_RECURSE ${dst})
  file(MAKE_DIRECTORY ${dst})
  file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${src} ${src}/*)
  foreach(entry IN LISTS entries)
    if(entry IN_LIST excluded OR (NOT IS_DIRECTORY ${src}/${entry} AND NOT entry MATCHES "\\.(h|hpp)$"))
      continue()
    endif()
    set(inner "")
    foreach(path IN LISTS excluded)
      string(FIND "${path}" "${entry}/" at)
      if(at EQUAL 0)
        string(LENGTH "${entry}/" skip)
        string(SUBSTRING "${path}" ${skip} -1 rest)
        list(APPEND inner ${rest})
      endif()
    endforeach()
    if(inner)
      tvh_mirror(${src}/${entry} ${dst}/${entry} ${inner})
    else()
      file(CREATE_LINK ${src}/${entry} ${dst}/${entry} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# tvh_include_root(TARGET PATH DIR [EXCLUDE paths...]): includes "PATH/..."
# reach DIR (without the excluded sub-folders) for TARGET and for every target
# that links it. PATH is a module's name, or a longer path such as support/gr.
function(tvh_include_root target path dir)
  cmake_parse_arguments(R "" "" "EXCLUDE" ${ARGN})
  string(REPLACE "/" "-" rootName ${path})
  set(root ${PROJECT_BINARY_DIR}/include/${rootName})
  file(REMOVE_RECURSE ${root})
  if(R_EXCLUDE)
    tvh_mirror(${dir} ${root}/${path} ${R_EXCLUDE})
  else()
    cmake_path(GET path PARENT_PATH parent)
    file(MAKE_DIRECTORY ${root}/${parent})
    file(CREATE_LINK ${dir} ${root}/${path} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
  set_property(GLOBAL APPEND PROPERTY TVH_LAYERING "root ${path} ${target} ${dir}")
endfunction()

# tvh_module(NAME [LUA_IN_BINDINGS] SOURCES ... DEPS ... PRIVATE_DEPS ...
# BACKENDS ...): one static library per module. DEPS are what its public headers
# need, PRIVATE_DEPS what only its sources and back ends use (SDL, OpenGL,
# decoders). BACKENDS are the sub-folders (such as sdl, gl or version/posix)
# private to the module: other modules reach them only through the interfaces
# in front of them. With LUA_IN_BINDINGS only the module's *Binding.cpp files
# include Lua's own headers: its components work through lua::LuaTable and the
# binding tables, never on the Lua stack. A module may use only modules that
# come before it in TVH_MODULES; anything else stops the configuration.
function(tvh_module name)
  cmake_parse_arguments(M "LUA_IN_BINDINGS" "" "SOURCES;DEPS;PRIVATE_DEPS;BACKENDS" ${ARGN})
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
  tvh_include_root(${name} ${name} ${CMAKE_CURRENT_SOURCE_DIR} EXCLUDE ${M_BACKENDS})
  target_link_libraries(${name} PUBLIC ${M_DEPS} PRIVATE ${M_PRIVATE_DEPS})
  set_property(GLOBAL APPEND PROPERTY TVH_LAYERING "module ${name} ${CMAKE_CURRENT_SOURCE_DIR}")
  if(M_LUA_IN_BINDINGS)
    set_property(GLOBAL APPEND PROPERTY TVH_LAYERING "lua-in-bindings ${name}")
  endif()
  if(M_BACKENDS)
    # The back ends' own root: "name/sdl/..." and the like, for the module
    # itself and for what tvh_backends lets in.
    set(root ${PROJECT_BINARY_DIR}/include/${name}-backends)
    file(REMOVE_RECURSE ${root})
    foreach(backend IN LISTS M_BACKENDS)
      cmake_path(GET backend PARENT_PATH parent)
      file(MAKE_DIRECTORY ${root}/${name}/${parent})
      file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${backend} ${root}/${name}/${backend} SYMBOLIC)
      set_property(GLOBAL APPEND PROPERTY TVH_LAYERING "backend ${name} ${backend}")
    endforeach()
    target_include_directories(${name} PRIVATE ${root})
    set_target_properties(${name} PROPERTIES TVH_BACKEND_ROOT ${root})
  endif()
endfunction()

# tvh_rooms(MODULE "room[:uses,...]"...): the module's sub-folders and which
# others each may include; files at the module's top are shared by every room
# and include none.
function(tvh_rooms module)
  foreach(room IN LISTS ARGN)
    string(REPLACE ":" ";" parts "${room}")
    list(GET parts 0 roomName)
    set(uses "")
    list(LENGTH parts count)
    if(count GREATER 1)
      list(GET parts 1 uses)
      string(REPLACE "," " " uses "${uses}")
    endif()
    set_property(GLOBAL APPEND PROPERTY TVH_LAYERING "room ${module} ${roomName} ${uses}")
  endforeach()
endfunction()

# tvh_backends(TARGET MODULE): TARGET, a test, benchmark or fuzzer of MODULE
# (in tests/MODULE, bench/MODULE or fuzz/MODULE), may include the module's back
# ends.
function(tvh_backends target module)
  get_target_property(root ${module} TVH_BACKEND_ROOT)
  target_include_directories(${target} PRIVATE ${root})
endfunction()

# tvh_test_helpers(MODULE [SOURCES ...] LIBS ...): the helpers in
# tests/support/MODULE as target tvh_support_MODULE, reached as
# "support/MODULE/..."; tvh_test and tvh_bench link it to every target that
# links MODULE, and no other target sees it.
function(tvh_test_helpers module)
  cmake_parse_arguments(H "" "" "SOURCES;LIBS" ${ARGN})
  set(target tvh_support_${module})
  if(H_SOURCES)
    add_library(${target} STATIC ${H_SOURCES})
    target_link_libraries(${target} PUBLIC ${H_LIBS})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${H_LIBS})
  endif()
  tvh_include_root(${target} support/${module} ${CMAKE_CURRENT_SOURCE_DIR}/${module})
  set_property(GLOBAL APPEND PROPERTY TVH_LAYERING "helpers ${module} ${target}")
endfunction()

# The helpers of the modules in LIBS, for a test or benchmark.
function(tvh_link_helpers target)
  foreach(lib IN LISTS ARGN)
    if(TARGET tvh_support_${lib})
      target_link_libraries(${target} PRIVATE tvh_support_${lib})
    endif()
  endforeach()
endfunction()

# tvh_test(NAME SOURCES ... LIBS ...): a GoogleTest program registered with
# CTest, with the shared test helpers (tests/support) and those of the modules
# in LIBS (tests/support/<module>). LIBS names every module the test includes.
function(tvh_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} tvh_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  tvh_link_helpers(${name} ${T_LIBS})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "TVH_SOURCE_DIR=${PROJECT_SOURCE_DIR};TVH_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# tvh_bench(NAME [COUNT_ALLOCATIONS] SOURCES ... LIBS ...): a Google Benchmark
# program (not run by CTest), with the test helpers of the modules in LIBS.
# COUNT_ALLOCATIONS links the counting operator new of
# bench/support/AllocationCounter.h.
function(tvh_bench name)
  cmake_parse_arguments(B "COUNT_ALLOCATIONS" "" "SOURCES;LIBS" ${ARGN})
  if(B_COUNT_ALLOCATIONS)
    list(APPEND B_SOURCES ${PROJECT_SOURCE_DIR}/bench/support/AllocationCounter.cpp)
  endif()
  add_executable(${name} ${B_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench/support)
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  tvh_link_helpers(${name} ${B_LIBS})
endfunction()

# tvh_fuzz(NAME SOURCES ... LIBS ...): a libFuzzer program. The sanitizer and
# coverage flags of a fuzzing build are set once, for every target, in the
# top-level CMakeLists; this only adds libFuzzer's own main. Without TVH_FUZZ
# the target is still defined, but not built, so that the include check sees
# what it compiles.
function(tvh_fuzz name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  if(NOT TVH_FUZZ)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL TRUE)
  endif()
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
# fact, after every target exists (the compile commands give the rest):
#   module <name> <source dir>          backend <module> <sub-folder>
#   lua-in-bindings <module>
#   room <module> <room> <rooms it uses>...
#   root <include path> <target> <dir>  helpers <module> <target>
#   target <name> <type> <source dir>
#   links <name> <what it links>...     exports <name> <what its users get>...
function(tvh_write_layering file)
  get_property(facts GLOBAL PROPERTY TVH_LAYERING)
  list(JOIN facts "\n" text)
  string(APPEND text "\n")
  tvh_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|INTERFACE_LIBRARY)$")
      continue()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    get_target_property(exports ${t} INTERFACE_LINK_LIBRARIES)
    if(type STREQUAL "INTERFACE_LIBRARY")
      set(links ${exports})
    else()
      get_target_property(links ${t} LINK_LIBRARIES)
    endif()
    foreach(list links exports)
      if(NOT ${list})
        set(${list} "")
      endif()
      list(JOIN ${list} " " ${list})
    endforeach()
    string(APPEND text "target ${t} ${type} ${dir}\nlinks ${t} ${links}\nexports ${t} ${exports}\n")
  endforeach()
  file(WRITE ${file} "${text}")
endfunction()
