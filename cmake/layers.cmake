# One static library per folder of src/, linked only downward: the rows of
# the layer picture in CODE-MAP.md (read by scripts/check_layers.sh, which
# checks the includes against the same picture) decide what may link what.

# Warnings every target of ours builds with; -Werror where CI asks for it.
add_library(tarn_warnings INTERFACE)
target_compile_options(tarn_warnings INTERFACE
  -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion
  $<$<BOOL:${TARNSET_WERROR}>:-Werror>)

function(tarn_warnings target)
  target_link_libraries(${target} PRIVATE tarn_warnings)
endfunction()

execute_process(
  COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check_layers.sh --order ${PROJECT_SOURCE_DIR}
  OUTPUT_VARIABLE _tarn_order ERROR_VARIABLE _tarn_order_error RESULT_VARIABLE _tarn_order_status)
if(NOT _tarn_order_status EQUAL 0)
  message(FATAL_ERROR "The layers of CODE-MAP.md cannot be read: ${_tarn_order_error}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/CODE-MAP.md ${PROJECT_SOURCE_DIR}/scripts/check_layers.sh)
string(REPLACE "\n" ";" _tarn_order "${_tarn_order}")
foreach(_entry IN LISTS _tarn_order)
  if(_entry MATCHES "^([0-9]+) ([a-z_]+)$")
    set(TARN_ROW_${CMAKE_MATCH_2} ${CMAKE_MATCH_1})
  endif()
endforeach()

# tarn_library(<folder> SOURCES <file>... USES <folder>... LIBS <target>...)
# makes tarn_<folder> of the listed sources (an interface library when there
# are none), linking tarn_<used folder> and the outside libraries in LIBS.
# A folder it uses must sit on a lower row of the picture.
function(tarn_library folder)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;USES;LIBS")
  if(NOT DEFINED TARN_ROW_${folder})
    message(FATAL_ERROR "src/${folder}/ is not in the layer picture of CODE-MAP.md")
  endif()
  set(uses "")
  foreach(used IN LISTS ARG_USES)
    if(NOT DEFINED TARN_ROW_${used})
      message(FATAL_ERROR "tarn_${folder} uses ${used}/, which is not in the layer picture of CODE-MAP.md")
    endif()
    if(NOT TARN_ROW_${used} GREATER TARN_ROW_${folder})
      message(FATAL_ERROR "tarn_${folder} may not link tarn_${used}: ${used}/ is not below ${folder}/ in CODE-MAP.md")
    endif()
    list(APPEND uses tarn_${used})
  endforeach()
  set(lib tarn_${folder})
  if(ARG_SOURCES)
    add_library(${lib} STATIC ${ARG_SOURCES})
    target_include_directories(${lib} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${lib} PUBLIC ${uses} ${ARG_LIBS})
    tarn_warnings(${lib})
  else()
    add_library(${lib} INTERFACE)
    target_include_directories(${lib} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${lib} INTERFACE ${uses} ${ARG_LIBS})
  endif()
endfunction()
