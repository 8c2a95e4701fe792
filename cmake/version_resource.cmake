# The project's version in each Windows binary that ships: one call a target.
#   gifstage_version_resource(TARGET "what the file is")
# The resource names the file as the build writes it ($<TARGET_FILE_NAME>),
# so the call may come before or after the target's output name is set. The
# native build has no resources: there the call does nothing.
function(gifstage_version_resource target description)
  if(NOT WIN32)
    return()
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(GIFSTAGE_RC_FILETYPE VFT_APP)
  else()
    set(GIFSTAGE_RC_FILETYPE VFT_DLL)
  endif()
  set(GIFSTAGE_RC_TARGET ${target})
  set(GIFSTAGE_RC_NAME ${target})
  set(GIFSTAGE_RC_DESCRIPTION "${description}")
  set(dir "${CMAKE_BINARY_DIR}/generated/${target}")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/version.rc.in" "${dir}/version.rc.in" @ONLY)
  file(GENERATE OUTPUT "${dir}/version.rc" INPUT "${dir}/version.rc.in")
  target_sources(${target} PRIVATE "${dir}/version.rc")
endfunction()
