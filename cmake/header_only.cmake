# Header-only libraries of Debian's native packages in the win32 build. Their
# CMake packages would put /usr/include on the cross compiler's path, whose C
# headers are the host's: the build links the library's own folder into a
# folder of its own instead and names that.
#   gifstage_header_only(TARGET FOLDER)   FOLDER under /usr/include
function(gifstage_header_only target folder)
  if(TARGET ${target})
    return()
  endif()
  find_path(found_${folder} ${folder} PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  set(dir "${CMAKE_BINARY_DIR}/header-only")
  file(MAKE_DIRECTORY "${dir}")
  file(CREATE_LINK "${found_${folder}}/${folder}" "${dir}/${folder}" SYMBOLIC)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} SYSTEM INTERFACE "${dir}")
endfunction()
