# SPDX-License-Identifier: MIT
# Static archives beside the shared objects (PROBO_BUILD_STATIC): each
# archive is compiled from its shared object's sources with that object's
# own compile options, definitions and include directories, so it holds the
# same code; the shared objects themselves are left exactly as they are.
# libprobo.a gives probo::probo-static, libprobo-explain.a
# probo::explain-static.  The objects are position-independent, so an
# archive can also be linked into another shared object.
function(probo_static_archive shared export_name)
  set(archive ${shared}-static)
  get_target_property(sources ${shared} SOURCES)
  add_library(${archive} STATIC ${sources})
  add_library(probo::${export_name} ALIAS ${archive})
  foreach(property COMPILE_OPTIONS COMPILE_DEFINITIONS INCLUDE_DIRECTORIES
                   INTERFACE_INCLUDE_DIRECTORIES CXX_VISIBILITY_PRESET VISIBILITY_INLINES_HIDDEN)
    get_target_property(value ${shared} ${property})
    if(value)
      set_property(TARGET ${archive} PROPERTY ${property} "${value}")
    endif()
  endforeach()
  set_target_properties(${archive} PROPERTIES
    OUTPUT_NAME ${shared}
    EXPORT_NAME ${export_name}
    POSITION_INDEPENDENT_CODE ON)
  install(TARGETS ${archive} EXPORT probo-targets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
endfunction()

probo_static_archive(probo probo-static)
probo_static_archive(probo-explain explain-static)
