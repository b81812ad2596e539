# calendar_headers(<target> <PUBLIC|PRIVATE|INTERFACE> [<header>...])
#
# Makes the named headers of the current folder (all its headers when none are named,
# so a new one is picked up) reachable, under their paths from the
# project root ("engine/clsDate.h"), through an include directory of <target> alone:
# build/include/<target>/ holds one forwarding header per header. No target has the
# project root on its include path, so a file sees only the headers of its own target
# and of the targets it links; an include against the layers does not compile.
function(calendar_headers target scope)
  set(dir ${CMAKE_BINARY_DIR}/include/${target})
  set(headers ${ARGN})
  if(NOT headers)
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
         ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  endif()
  set(wanted)
  foreach(header IN LISTS headers)
    set(source ${CMAKE_CURRENT_SOURCE_DIR}/${header})
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "calendar_headers(${target}): no ${source}")
    endif()
    file(RELATIVE_PATH path ${PROJECT_SOURCE_DIR} ${source})
    file(CONFIGURE OUTPUT ${dir}/${path} CONTENT "#include \"${source}\"\n" @ONLY)
    list(APPEND wanted ${dir}/${path})
  endforeach()
  # A header taken off the list must stop being reachable.
  file(GLOB_RECURSE present LIST_DIRECTORIES false ${dir}/*)
  foreach(file IN LISTS present)
    if(NOT file IN_LIST wanted)
      file(REMOVE ${file})
    endif()
  endforeach()
  target_include_directories(${target} ${scope} ${dir})
endfunction()
