# How a folder becomes targets. A file's place decides where it goes: anything in a tests/ folder
# belongs to the room's tests, and of windows/ and linux/ only this system's side is compiled.

add_custom_target(programs)        # what ./dev build makes
add_custom_target(test-equipment)  # what only the end-to-end tests need

# Sets `out` to this system's .cpp files below the current folder, as relative paths.
function(duvoro_sources out)
  file(GLOB_RECURSE sources RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS *.cpp)
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "(^|/)linux/")
  else()
    list(FILTER sources EXCLUDE REGEX "(^|/)windows/")
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# duvoro_room(NAME [USES library...] [EXCEPT regex]): the library NAME and the program NAME-tests.
function(duvoro_room name)
  cmake_parse_arguments(PARSE_ARGV 1 ROOM "" EXCEPT USES)
  duvoro_sources(sources)
  if(ROOM_EXCEPT)
    list(FILTER sources EXCLUDE REGEX ${ROOM_EXCEPT})
  endif()
  set(tests ${sources})
  list(FILTER sources EXCLUDE REGEX "(^|/)tests/")
  list(FILTER tests INCLUDE REGEX "(^|/)tests/")

  add_library(${name} STATIC ${sources})
  target_link_libraries(${name} PUBLIC ${ROOM_USES})

  if(tests)
    add_executable(${name}-tests EXCLUDE_FROM_ALL ${tests})
    target_link_libraries(${name}-tests PRIVATE ${name} test-support GTest::gmock_main)
    # Optimising test code costs far more time than it wins back.
    target_compile_options(${name}-tests PRIVATE -O0 $<$<BOOL:${WIN32}>:-Wa,-mbig-obj>)
    # Unoptimised, GCC 12 emits type_info::operator==, which its static library defines as well.
    target_link_options(${name}-tests PRIVATE $<$<BOOL:${WIN32}>:-Wl,--allow-multiple-definition>)
    add_test(NAME ${name} COMMAND ${name}-tests)
  endif()
endfunction()

# duvoro_program(NAME SOURCES file... USES library...): a program that ./dev build makes.
function(duvoro_program name)
  cmake_parse_arguments(PARSE_ARGV 1 PROGRAM "" "" "SOURCES;USES")
  add_executable(${name} ${PROGRAM_SOURCES})
  target_link_libraries(${name} PRIVATE ${PROGRAM_USES})
  add_dependencies(programs ${name})
endfunction()
