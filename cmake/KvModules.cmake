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
  kv_use_library_pch(${name} ${ARGN})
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
  kv_use_library_pch(${core} ${S_CORE})
  add_library(${widgets} STATIC ${widget_srcs})
  target_include_directories(${widgets} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${widgets} PUBLIC ${core} ${S_WIDGETS})
  kv_use_library_pch(${widgets} ${S_WIDGETS})
endfunction()

# Test code is compiled lightly: what it checks is built with the build type's flags.
set(KV_TEST_CODE_OPTIONS $<$<NOT:$<CONFIG:Debug>>:-Og>)

# Precompiled headers, one per kind of code, each built once and reused by every
# target of its kind (the flags that matter to a precompiled header agree within a
# kind). Only headers from outside the project, so that a change of ours rebuilds no
# precompiled header and clones in other folders share them through the compiler cache.
set(KV_PCH_CORE_HEADERS
  <QByteArray> <QCoreApplication> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash>
  <QList> <QLocale> <QMap> <QObject> <QRegularExpression> <QSet> <QString> <QStringList>
  <QTimer> <QVariant>
  <algorithm> <functional> <memory> <optional> <stdexcept> <vector>)
set(KV_PCH_WIDGET_HEADERS
  <QAction> <QApplication> <QCheckBox> <QComboBox> <QDialog> <QFormLayout> <QHBoxLayout>
  <QHeaderView> <QKeyEvent> <QLabel> <QLineEdit> <QMenu> <QPainter> <QPushButton>
  <QTabWidget> <QTableView> <QToolButton> <QVBoxLayout> <QWidget>)
set(KV_PCH_TEST_HEADERS
  <gtest/gtest.h> <QProcess> <QSignalSpy> <QTemporaryDir> <QTest>)

# kv_add_pch(name HEADERS headers... LIBS libs... [OPTIONS options...]): an object
# library that only builds the precompiled header of `headers`, with the flags of a
# target that links `libs`.
function(kv_add_pch name)
  cmake_parse_arguments(P "" "" "HEADERS;LIBS;OPTIONS" ${ARGN})
  add_library(${name} OBJECT ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE ${P_LIBS})
  target_compile_options(${name} PRIVATE ${P_OPTIONS})
  target_precompile_headers(${name} PRIVATE ${P_HEADERS})
endfunction()

# The precompiled headers of our libraries: Qt Core for the model libraries, Qt
# Widgets as well for the others.
function(kv_add_library_pchs)
  kv_add_pch(kv_pch_core HEADERS ${KV_PCH_CORE_HEADERS} LIBS Qt6::Core)
  kv_add_pch(kv_pch_widgets HEADERS ${KV_PCH_CORE_HEADERS} ${KV_PCH_WIDGET_HEADERS} LIBS Qt6::Widgets)
endfunction()

# kv_use_library_pch(target deps...): the widget header for a target that links Qt
# Widgets itself, else the core one.
function(kv_use_library_pch target)
  if(NOT TARGET kv_pch_core OR CMAKE_DISABLE_PRECOMPILE_HEADERS)
    return()
  endif()
  if(Qt6::Widgets IN_LIST ARGN)
    target_precompile_headers(${target} REUSE_FROM kv_pch_widgets)
  else()
    target_precompile_headers(${target} REUSE_FROM kv_pch_core)
  endif()
endfunction()

# kv_add_gtest(name SOURCES ... LIBS ... [ENV NAME=VALUE...] [TIMEOUT seconds]): a
# group of GoogleTest tests run under the offscreen platform with the Russian locale
# (see tests/common). The group is an object library `name`, so target_* commands
# apply to it as to an executable. Groups of one top-level test folder with the same
# environment and time-out are linked into one executable, and ctest runs each test
# case in a process of its own in the build folder of its source folder. A source
# that several groups name (a shared helper) is compiled once. The sources join the
# groups in kv_finish_gtests(), once every group is known.
function(kv_add_gtest name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(sources "")
  foreach(source IN LISTS T_SOURCES)
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND sources ${source})
  endforeach()
  # A group that sets the environment while the program starts (a statement at
  # namespace scope) gets an executable of its own: in a shared one it would set it
  # for the other groups as well.
  set(own_executable "")
  foreach(source IN LISTS sources)
    if(EXISTS ${source})
      file(READ ${source} text)
      if(text MATCHES "\n[^ \t\n#/}][^\n]*=[^;]*(qputenv|setenv|putenv)[ \t]*\\(")
        set(own_executable ${name})
      endif()
    endif()
  endforeach()
  kv_test_executable(executable "${own_executable}" ${T_TIMEOUT} ${T_ENV})

  add_library(${name} OBJECT)
  target_link_libraries(${name} PUBLIC kv_test_main ${T_LIBS})
  target_compile_options(${name} PRIVATE ${KV_TEST_CODE_OPTIONS})
  if(TARGET kv_pch_tests AND NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
    target_precompile_headers(${name} REUSE_FROM kv_pch_tests)
  endif()
  set_target_properties(${name} PROPERTIES KV_TEST_SOURCES "${sources}" KV_TEST_EXECUTABLE ${executable})
  set_property(GLOBAL APPEND PROPERTY KV_TEST_GROUPS ${name})
  target_link_libraries(${executable} PRIVATE ${name})
endfunction()

# kv_test_executable(var group timeout [env...]): the executable of the current
# top-level test folder with this environment and time-out (and of `group` alone when
# it is not empty), made on first use. Its name tells the folder and the environment:
# tests_workplace, tests_drivers_device_emulators_1.
function(kv_test_executable var group timeout)
  set(env ${ARGN})
  list(SORT env)
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" area "${relative}")
  if(area STREQUAL "" OR area MATCHES "^\\.\\.")
    set(area misc)
  endif()
  set(name tests_${area})
  foreach(entry IN LISTS env)
    string(REGEX REPLACE "^KVIRON_" "" entry "${entry}")
    string(TOLOWER "${entry}" entry)
    string(REGEX REPLACE "[^a-z0-9]+" "_" entry "${entry}")
    string(APPEND name _${entry})
  endforeach()
  if(NOT timeout EQUAL 300)
    string(APPEND name _timeout_${timeout})
  endif()
  if(group)
    string(REGEX REPLACE "^test_" "" group "${group}")
    string(APPEND name _${group})
  endif()
  set(${var} ${name} PARENT_SCOPE)
  if(TARGET ${name})
    return()
  endif()

  # The environment is compiled into the test, so it holds for every way it is run.
  set(env_lines "")
  foreach(entry QT_QPA_PLATFORM=offscreen KVIRON_SOURCE_DIR=${CMAKE_SOURCE_DIR}
                KVIRON_BUILD_DIR=${CMAKE_BINARY_DIR} ${env})
    string(APPEND env_lines "    R\"kvenv(${entry})kvenv\",\n")
  endforeach()
  set(folder ${CMAKE_BINARY_DIR}/tests/${area})
  set(env_file ${folder}/${name}_environment.cpp)
  file(CONFIGURE OUTPUT ${env_file} CONTENT
       "extern const char *const kvTestEnvironment[];\nconst char *const kvTestEnvironment[] = {\n${env_lines}    nullptr};\n")
  add_executable(${name} ${env_file})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF RUNTIME_OUTPUT_DIRECTORY ${folder})
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${folder}
    DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES TIMEOUT ${timeout})
endfunction()

# kv_finish_gtests(): gives every group of kv_add_gtest its sources. A source named by
# one group is compiled in that group; one named by several groups (a header only when
# it needs moc) goes to an object library of its own, compiled with the settings of the first group that names it and
# linked once into each executable whose groups need it.
function(kv_finish_gtests)
  get_property(groups GLOBAL PROPERTY KV_TEST_GROUPS)
  set(all_sources "")
  # Which executable holds a group, for running a group's tests by hand:
  #   build/tests/workplace/tests_workplace_disk_id_12345 --gtest_filter='ReceiptLines.*'
  set(map "# group executable\n")
  foreach(group IN LISTS groups)
    get_target_property(executable ${group} KV_TEST_EXECUTABLE)
    string(APPEND map "${group} $<TARGET_FILE:${executable}>\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/tests/executables.txt CONTENT "${map}")
  foreach(group IN LISTS groups)
    get_target_property(sources ${group} KV_TEST_SOURCES)
    list(REMOVE_DUPLICATES sources)
    list(APPEND all_sources ${sources})
  endforeach()
  foreach(group IN LISTS groups)
    get_target_property(sources ${group} KV_TEST_SOURCES)
    get_target_property(executable ${group} KV_TEST_EXECUTABLE)
    list(REMOVE_DUPLICATES sources)
    set(own "")
    foreach(source IN LISTS sources)
      set(count 0)
      foreach(other IN LISTS all_sources)
        if(other STREQUAL source)
          math(EXPR count "${count} + 1")
        endif()
      endforeach()
      set(compiled FALSE)
      if(source MATCHES "\\.(c|cc|cpp|cxx)$")
        set(compiled TRUE)
      else()
        kv_declares_qt_objects(compiled ${source})
      endif()
      if(count EQUAL 1 OR NOT compiled)
        list(APPEND own ${source})
      else()
        kv_shared_test_source(shared ${source} ${group})
        get_target_property(linked ${executable} KV_SHARED_TEST_SOURCES)
        if(NOT shared IN_LIST linked)
          set_property(TARGET ${executable} APPEND PROPERTY KV_SHARED_TEST_SOURCES ${shared})
          target_link_libraries(${executable} PRIVATE ${shared})
        endif()
      endif()
    endforeach()
    if(NOT own)
      set(own ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
    endif()
    target_sources(${group} PRIVATE ${own})
    kv_automoc_if_needed(${group} ${own})
  endforeach()
endfunction()

# kv_shared_test_source(var source group): the object library of a source that
# several groups name, made with the settings of `group` on first use.
function(kv_shared_test_source var source group)
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${source})
  string(REGEX REPLACE "[^A-Za-z0-9]+" "_" name "kv_shared_${relative}")
  set(${var} ${name} PARENT_SCOPE)
  if(TARGET ${name})
    return()
  endif()
  add_library(${name} OBJECT ${source})
  foreach(property LINK_LIBRARIES COMPILE_DEFINITIONS INCLUDE_DIRECTORIES COMPILE_OPTIONS)
    get_target_property(value ${group} ${property})
    if(value)
      set_property(TARGET ${name} PROPERTY ${property} "${value}")
    endif()
  endforeach()
  get_target_property(links ${group} LINK_LIBRARIES)
  set_property(TARGET ${name} PROPERTY INTERFACE_LINK_LIBRARIES "${links}")
  if(TARGET kv_pch_tests AND NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
    target_precompile_headers(${name} REUSE_FROM kv_pch_tests)
  endif()
  kv_automoc_if_needed(${name} ${source})
endfunction()

# kv_declares_qt_objects(var files...): whether one of the files declares Qt objects
# (and so needs moc).
function(kv_declares_qt_objects var)
  foreach(file IN LISTS ARGN)
    file(STRINGS ${file} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
    if(hits)
      set(${var} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${var} FALSE PARENT_SCOPE)
endfunction()

# kv_automoc_if_needed(target sources...): moc runs only for a target whose sources
# declare Qt objects.
function(kv_automoc_if_needed target)
  kv_declares_qt_objects(needed ${ARGN})
  if(NOT needed)
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  endif()
endfunction()

# kv_targets_below(var dir): the targets of `dir` and of every folder below it.
function(kv_targets_below var dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    kv_targets_below(below ${child})
    list(APPEND targets ${below})
  endforeach()
  set(${var} ${targets} PARENT_SCOPE)
endfunction()

# kv_compile_check(program): takes `program` out of the default build and puts in its
# place a compilation of its sources with the light flags of test code (no link).
function(kv_compile_check program)
  set_target_properties(${program} PROPERTIES EXCLUDE_FROM_ALL TRUE)
  get_target_property(dir ${program} SOURCE_DIR)
  get_target_property(sources ${program} SOURCES)
  set(files "")
  foreach(source IN LISTS sources)
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${dir})
    if(EXISTS ${source})
      list(APPEND files ${source})
    endif()
  endforeach()
  set(check ${program}_compiles)
  add_library(${check} OBJECT ${files})
  foreach(property LINK_LIBRARIES COMPILE_DEFINITIONS INCLUDE_DIRECTORIES)
    get_target_property(value ${program} ${property})
    if(value)
      set_property(TARGET ${check} PROPERTY ${property} "${value}")
    endif()
  endforeach()
  target_link_libraries(${check} PRIVATE kv_test_main)
  target_compile_options(${check} PRIVATE ${KV_TEST_CODE_OPTIONS})
  if(TARGET kv_pch_tests AND NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
    target_precompile_headers(${check} REUSE_FROM kv_pch_tests)
  endif()
  kv_automoc_if_needed(${check} ${files})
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
set(KV_QT_LIBS Qt6::Core Qt6::Gui Qt6::Widgets Qt6::SerialPort Qt6::PrintSupport)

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
