# kv_add_subdirs(): add every child folder that has a CMakeLists.txt, so a new
# module needs no edit of its parent.
function(kv_add_subdirs)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# kv_glob_library(name [deps...]): a static library of every .cpp/.h below the
# current folder (bench/tests excluded by layout); a program's main.cpp in the
# folder itself stays out, and so does a subfolder with a CMakeLists.txt of its
# own (a library of its own, such as data/ui).
function(kv_glob_library name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  file(GLOB_RECURSE own_lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(own_list IN LISTS own_lists)
    get_filename_component(own_dir ${own_list} DIRECTORY)
    list(FILTER srcs EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${own_dir}/")
  endforeach()
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# kv_split_library(core widgets CORE deps... WIDGETS deps...): two static
# libraries of the current folder. The files named in its widget-files.txt (one
# per line) form `widgets`, which links `core`; every other file forms `core`,
# which links no widget module. scripts/check-layers.sh reads the same list.
function(kv_split_library core widgets)
  cmake_parse_arguments(S "" "" "CORE;WIDGETS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${CMAKE_CURRENT_SOURCE_DIR}/widget-files.txt)
  file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/widget-files.txt names REGEX "^[^#]")
  set(widget_srcs "")
  foreach(name IN LISTS names)
    string(STRIP "${name}" name)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name})
      message(FATAL_ERROR "widget-files.txt names a missing file: ${name}")
    endif()
    list(APPEND widget_srcs ${CMAKE_CURRENT_SOURCE_DIR}/${name})
  endforeach()
  list(REMOVE_ITEM srcs ${widget_srcs})
  add_library(${core} STATIC ${srcs})
  target_include_directories(${core} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${core} PUBLIC ${S_CORE})
  add_library(${widgets} STATIC ${widget_srcs})
  target_include_directories(${widgets} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${widgets} PUBLIC ${core} ${S_WIDGETS})
endfunction()

# kv_add_gtest(name SOURCES ... LIBS ...): a GoogleTest executable run under
# the offscreen platform with the Russian locale (see tests/common).
function(kv_add_gtest name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # The environment is compiled into the test, so it holds for every way it is run.
  set(env_lines "")
  foreach(entry QT_QPA_PLATFORM=offscreen KVIRON_SOURCE_DIR=${CMAKE_SOURCE_DIR}
                KVIRON_BUILD_DIR=${CMAKE_BINARY_DIR} ${T_ENV})
    string(APPEND env_lines "    R\"kvenv(${entry})kvenv\",\n")
  endforeach()
  set(env_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cpp)
  file(CONFIGURE OUTPUT ${env_file} CONTENT
       "extern const char *const kvTestEnvironment[];\nconst char *const kvTestEnvironment[] = {\n${env_lines}    nullptr};\n")
  add_executable(${name} ${T_SOURCES} ${env_file})
  target_link_libraries(${name} PRIVATE kv_test_main ${T_LIBS})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT ${T_TIMEOUT})
endfunction()

# Libraries of the platform layer, each optional until its folder exists.
set(KV_PLATFORM_LIBS
  $<TARGET_NAME_IF_EXISTS:kv_platform_db>
  $<TARGET_NAME_IF_EXISTS:kv_platform_sys>
  $<TARGET_NAME_IF_EXISTS:kv_platform_ui_core>
  $<TARGET_NAME_IF_EXISTS:kv_platform_ui>
  $<TARGET_NAME_IF_EXISTS:kv_platform_grid_core>
  $<TARGET_NAME_IF_EXISTS:kv_platform_grid>
  $<TARGET_NAME_IF_EXISTS:kv_platform_report_core>
  $<TARGET_NAME_IF_EXISTS:kv_platform_report>
  $<TARGET_NAME_IF_EXISTS:kv_platform_automation>)
set(KV_QT_LIBS Qt6::Core Qt6::Gui Qt6::Widgets Qt6::Network Qt6::SerialPort Qt6::PrintSupport)

# kv_forbid_links(target lib...): stops the configuration when `target` links one
# of the libs, directly or through our libraries (widget modules out of a model
# library). Run once every target is defined.
function(kv_forbid_links target)
  set(pending ${target})
  set(seen "")
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    if(NOT links)
      continue()
    endif()
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<TARGET_NAME_IF_EXISTS:(.*)>$" "\\1" link "${link}")
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      if(link IN_LIST ARGN)
        message(FATAL_ERROR "${target} must not link ${link} (through ${current})")
      endif()
      list(APPEND pending ${link})
    endforeach()
  endwhile()
endfunction()
