# The layering of the sources, checked at configure time (include + qz_check_layers) and before
# the core is built (cmake -DQZ_SOURCE_DIR=<root> -P CheckLayers.cmake).
#
#   <subsystem>/core/   GUI-free code, library qz_core
#   <subsystem>/ui/     pages and widgets, library qz_ui
#   device/protocol/    wire constants, encodings, catalogue data, the port seam: qz_protocol
#   app/                the application shell (all UI)
#   sim/                the simulated product and web service: protocol library only (the demo
#                       program, sim/DemoMain.cpp, runs the real tool and may include all of it)
#
# A source of a subsystem outside these folders would land in no library or the wrong one, and a
# core or protocol file that includes GUI code would make the core depend on the GUI; both stop
# the build with the file named.

set(QZ_LAYER_SUBSYSTEMS device ports processors options firmware)
# Headers a core or protocol file must not include: GUI modules, embedded images, pages, the shell.
set(QZ_GUI_INCLUDE_REGEX
    "^[ \t]*#[ \t]*include[ \t]*[<\"](juce_(graphics|gui_basics|gui_extra|opengl|audio_utils|video)/|BinaryData\\.h|app/|[A-Za-z_]+/ui/)")
# The protocol library is below the core: it may not include core headers either.
set(QZ_CORE_INCLUDE_REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z_]+/core/")
# The simulator is an independent oracle: it shares only the protocol library with the tool.
set(QZ_TOOL_INCLUDE_REGEX "^[ \t]*#[ \t]*include[ \t]*\"(app|[A-Za-z_]+/core|[A-Za-z_]+/ui)/")

function(qz_check_layers root)
  set(files)
  set(errors)
  foreach(subsystem ${QZ_LAYER_SUBSYSTEMS})
    file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${root}
         ${root}/${subsystem}/*.cpp ${root}/${subsystem}/*.h)
    list(APPEND files ${found})
  endforeach()
  list(SORT files)

  file(GLOB sim_files LIST_DIRECTORIES false RELATIVE ${root} ${root}/sim/*.cpp ${root}/sim/*.h)
  list(REMOVE_ITEM sim_files sim/DemoMain.cpp)
  foreach(file ${sim_files})
    file(STRINGS ${root}/${file} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${includes})
      if(line MATCHES "${QZ_TOOL_INCLUDE_REGEX}")
        string(STRIP "${line}" line)
        list(APPEND errors "${file}: the simulator includes the tool (${line})")
      endif()
    endforeach()
  endforeach()

  foreach(file ${files})
    if(file MATCHES "^device/protocol/[^/]+$")
      set(layer protocol)
    elseif(file MATCHES "^[a-z]+/core/[^/]+$")
      set(layer core)
    elseif(file MATCHES "^[a-z]+/ui/[^/]+$")
      set(layer ui)
    else()
      list(APPEND errors "${file}: outside core/, ui/ and device/protocol/ (move it to the folder of its layer)")
      continue()
    endif()
    if(layer STREQUAL "ui")
      continue()
    endif()
    file(STRINGS ${root}/${file} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line ${includes})
      if(line MATCHES "${QZ_GUI_INCLUDE_REGEX}")
        string(STRIP "${line}" line)
        list(APPEND errors "${file}: a ${layer} file includes GUI code (${line})")
      elseif(layer STREQUAL "protocol" AND line MATCHES "${QZ_CORE_INCLUDE_REGEX}")
        string(STRIP "${line}" line)
        list(APPEND errors "${file}: the protocol library includes the tool core (${line})")
      endif()
    endforeach()
  endforeach()

  if(errors)
    list(JOIN errors "\n  " text)
    message(FATAL_ERROR "Layering broken:\n  ${text}")
  endif()
  list(APPEND files ${sim_files})
  list(TRANSFORM files PREPEND ${root}/)
  set(QZ_LAYERED_FILES ${files} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND DEFINED QZ_SOURCE_DIR)
  qz_check_layers(${QZ_SOURCE_DIR})
endif()
