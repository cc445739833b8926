# Third-party libraries as imported targets. Their headers are SYSTEM includes so that their
# warnings do not reach our warning-free build.
find_package(PkgConfig REQUIRED)
pkg_check_modules(cairo REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(geom REQUIRED IMPORTED_TARGET 2geom)
pkg_check_modules(polyclipping REQUIRED IMPORTED_TARGET polyclipping)
find_package(Boost REQUIRED)
find_package(Threads REQUIRED)

foreach(t PkgConfig::cairo PkgConfig::geom PkgConfig::polyclipping)
  get_target_property(dirs ${t} INTERFACE_INCLUDE_DIRECTORIES)
  if(dirs)
    set_target_properties(${t} PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${dirs}")
  endif()
endforeach()
