# The room rules and the check that holds every object and every link to them.
# quillo_include_parent(PARENT OUTSIDE PATHS...): every file under PARENT that the build uses lies in a
# folder that a rule names, and uses, outside PARENT, only what lies under PATHS.
# quillo_include_rule(PARENT FOLDER ALLOWED...): every file under PARENT/FOLDER, its tests/ and
# subfolders too, uses, of PARENT's folders, only FOLDER itself and the ALLOWED ones.
# The test side is every file with a folder tests/, tools/, gallery/ or testing/ on its path from the
# repository root. Product code uses nothing of it; a test under PARENT uses, of it, only testing/,
# PARENT/testing/ (the helpers PARENT's tests share) and its own tests/ folder.
# What a file uses is every file the compiler read for its object (Ninja's dependency records:
# whatever the include's spelling, extension, macro or search folder) and, for a target, every
# target it links; no target links itself through a cycle.
# quillo_check_rooms(PRODUCT TOPS...) (called once, after every target is declared; TOPS are the
# top folders of the product code) makes the default build fail after compiling on a use against
# these rules (cmake/CheckRooms.py). The test RoomCheck breaks each rule on a scratch tree.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

function(quillo_include_parent parent)
  cmake_parse_arguments(ARG "" "" "OUTSIDE" ${ARGN})
  list(JOIN ARG_OUTSIDE "," outsideText)
  set_property(GLOBAL APPEND PROPERTY QUILLO_INCLUDE_PARENTS "${parent}=${outsideText}")
endfunction()

function(quillo_include_rule parent folder)
  get_property(parents GLOBAL PROPERTY QUILLO_INCLUDE_PARENTS)
  list(FILTER parents INCLUDE REGEX "^${parent}=")
  if(NOT parents)
    message(FATAL_ERROR "quillo_include_rule(${parent} ${folder}): declare ${parent} with quillo_include_parent first")
  endif()
  set(allowed ${folder} ${ARGN})
  list(JOIN allowed "," allowedText)
  set_property(GLOBAL APPEND PROPERTY QUILLO_INCLUDE_RULES "${parent}|${folder}=${allowedText}")
endfunction()

# Every target declared in DIR and below, into a global property.
function(quillo_collect_targets dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  set_property(GLOBAL APPEND PROPERTY QUILLO_ROOM_TARGETS ${targets})
  get_property(subdirectories DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    quillo_collect_targets(${subdirectory})
  endforeach()
endfunction()

# The project targets that TARGET's PROPERTY names, aliases resolved; a name inside a generator
# expression counts whatever the condition.
function(quillo_linked_targets target property out)
  get_target_property(items ${target} ${property})
  set(linked "")
  foreach(item IN LISTS items)
    if(item MATCHES "^::@")
      continue()  # marks the folder a target_link_libraries() call came from
    endif()
    set(names "${item}")
    if(item MATCHES "\\$<")
      string(REGEX MATCHALL "[^$<>:,;]+(::[^$<>:,;]+)?" names "${item}")
    endif()
    foreach(name IN LISTS names)
      if(NOT TARGET "${name}")
        continue()
      endif()
      get_target_property(aliased "${name}" ALIASED_TARGET)
      if(aliased)
        set(name "${aliased}")
      endif()
      get_target_property(isImported "${name}" IMPORTED)
      if(NOT isImported)
        list(APPEND linked "${name}")
      endif()
    endforeach()
  endforeach()
  set(${out} ${linked} PARENT_SCOPE)
endfunction()

function(quillo_check_rooms)
  cmake_parse_arguments(ARG "" "" "PRODUCT" ${ARGN})
  if(NOT CMAKE_GENERATOR STREQUAL "Ninja")
    message(FATAL_ERROR "The room check reads Ninja's dependency records: configure with -G Ninja")
  endif()
  quillo_collect_targets(${PROJECT_SOURCE_DIR})
  get_property(targets GLOBAL PROPERTY QUILLO_ROOM_TARGETS)
  get_property(parents GLOBAL PROPERTY QUILLO_INCLUDE_PARENTS)
  get_property(rules GLOBAL PROPERTY QUILLO_INCLUDE_RULES)

  # One tab-separated record per line, lists joined with ';' (cmake/CheckRooms.py reads it).
  set(model "root\t${PROJECT_SOURCE_DIR}\nbuild\t${PROJECT_BINARY_DIR}\nproduct\t${ARG_PRODUCT}\n")
  foreach(parent IN LISTS parents)
    string(REGEX MATCH "^([^=]+)=(.*)$" matched "${parent}")
    string(REPLACE "," ";" outside "${CMAKE_MATCH_2}")
    string(APPEND model "parent\t${CMAKE_MATCH_1}\t${outside}\n")
  endforeach()
  foreach(rule IN LISTS rules)
    string(REGEX MATCH "^([^|]+)\\|([^=]+)=(.*)$" matched "${rule}")
    string(REPLACE "," ";" allowed "${CMAKE_MATCH_3}")
    string(APPEND model "rule\t${CMAKE_MATCH_1}\t${CMAKE_MATCH_2}\t${allowed}\n")
  endforeach()

  # Headers the compiler finds outside both trees are the system's (Debian's packages among them) or
  # clang's own (its resource folder holds the sanitizers' ignore lists, which it records too).
  set(system ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES} ${CMAKE_C_IMPLICIT_INCLUDE_DIRECTORIES})
  foreach(language C CXX)
    if(CMAKE_${language}_COMPILER_ID STREQUAL "Clang")
      execute_process(COMMAND ${CMAKE_${language}_COMPILER} -print-resource-dir
        OUTPUT_VARIABLE resourceFolder OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
      list(APPEND system ${resourceFolder})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES system)
  string(APPEND model "system\t${system}\n")

  set(built "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(sourceDir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    set(folders "")
    foreach(source IN LISTS sources)
      if(source MATCHES "\\$<|-NOTFOUND$")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${sourceDir}")
      cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${source}" generated)
      if(NOT generated)
        cmake_path(GET source PARENT_PATH folder)
        list(APPEND folders "${folder}")
      endif()
    endforeach()
    list(REMOVE_DUPLICATES folders)
    quillo_linked_targets(${target} INTERFACE_LINK_LIBRARIES links)
    set(objects "")
    set(autogen "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      quillo_linked_targets(${target} LINK_LIBRARIES privateLinks)
      list(APPEND links ${privateLinks})
      get_target_property(excluded ${target} EXCLUDE_FROM_ALL)
      if(NOT excluded)
        set(objects "$<TARGET_OBJECTS:${target}>")
        list(APPEND built ${target})
      endif()
      get_target_property(automoc ${target} AUTOMOC)
      get_target_property(autouic ${target} AUTOUIC)
      get_target_property(autorcc ${target} AUTORCC)
      if(automoc OR autouic OR autorcc)
        get_target_property(autogen ${target} AUTOGEN_BUILD_DIR)
        if(NOT autogen)
          get_target_property(binaryDir ${target} BINARY_DIR)
          set(autogen "${binaryDir}/${target}_autogen")
        endif()
      endif()
    endif()
    list(REMOVE_DUPLICATES links)
    string(APPEND model "target\t${target}\t${type}\t${sourceDir}\t${folders}\t${links}\t${autogen}\t${objects}\n")
  endforeach()

  set(modelFile ${PROJECT_BINARY_DIR}/rooms/model.txt)
  set(stamp ${PROJECT_BINARY_DIR}/rooms/checked)
  set(check ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/CheckRooms.py)
  file(GENERATE OUTPUT ${modelFile} CONTENT "${model}")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${Python3_EXECUTABLE} ${check} --ninja ${CMAKE_MAKE_PROGRAM} --model ${modelFile} --stamp ${stamp}
    DEPENDS ${built} ${modelFile} ${check}
    COMMENT "Checking every object's includes and every link against the room order"
    VERBATIM)
  add_custom_target(QuilloRooms ALL DEPENDS ${stamp})
endfunction()
