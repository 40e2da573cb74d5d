# add_subsystem(<name> SOURCES <file>... [DEPENDS <target>...])
#
# Whatever links <name> gets every object file of it and of the subsystems below it. An ordinary static
# library would lose the objects that only register themselves.
function(add_subsystem name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;DEPENDS")
  add_library(${name} OBJECT ${arg_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${arg_DEPENDS})
  # CMake hands an object library's files to direct dependents only; this passes them further up.
  set(linked "$<IN_LIST:$<TARGET_PROPERTY:TYPE>,EXECUTABLE$<SEMICOLON>SHARED_LIBRARY$<SEMICOLON>MODULE_LIBRARY>")
  target_sources(${name} INTERFACE "$<${linked}:$<TARGET_OBJECTS:${name}>>")
endfunction()

# Makes every symbol that the linker version script does not name local to the shared object.
function(export_only target script)
  set(path ${CMAKE_CURRENT_SOURCE_DIR}/${script})
  target_link_options(${target} PRIVATE "LINKER:--version-script=${path}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${path})
endfunction()
