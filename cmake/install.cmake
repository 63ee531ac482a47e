# Install layout: the window, the companion tool and the sample settings file
# live together in one private folder, because the settings path rule looks for
# orrinwick.ini beside the running executable (its own path, links resolved).
# bin/ holds relative links into that folder. The layer libraries are static, so
# the installed programs need no run path.
#
#   <prefix>/lib/orrinwick/{orrinwick,orrinwick-sheet,orrinwick.ini}
#   <prefix>/lib/orrinwick/modules/orrinwick_plan_chart.so   (the plan window's
#       chart, which the window loads from beside itself; a folder below the
#       programs' so that no package treats it as a library for ldconfig)
#   <prefix>/bin/{orrinwick,orrinwick-sheet} -> ../lib/orrinwick/...
#   <prefix>/share/applications/orrinwick.desktop
#   <prefix>/share/icons/hicolor/<size>/apps/orrinwick.{png,svg}
#   <prefix>/share/metainfo/org.orrinwick.orrinwick.metainfo.xml
#
# Included at the end of the root CMakeLists, after every target is defined, so
# that only programs that exist in this configuration are installed.

set(ORRINWICK_INSTALL_APPDIR "lib/orrinwick" CACHE STRING
    "Folder, relative to the prefix, that holds the programs and orrinwick.ini")

set(_ow_programs)
foreach(_ow_target IN ITEMS orrinwick orrinwick-sheet)
  if(TARGET ${_ow_target})
    list(APPEND _ow_programs ${_ow_target})
  endif()
endforeach()

if(_ow_programs)
  install(TARGETS ${_ow_programs}
          RUNTIME DESTINATION ${ORRINWICK_INSTALL_APPDIR} COMPONENT runtime)

  if(EXISTS ${PROJECT_SOURCE_DIR}/data/orrinwick.ini)
    install(FILES ${PROJECT_SOURCE_DIR}/data/orrinwick.ini
            DESTINATION ${ORRINWICK_INSTALL_APPDIR}
            PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
            COMPONENT runtime)
  endif()

  # Relative links, so a staged install (DESTDIR) or a moved prefix still works.
  cmake_path(RELATIVE_PATH ORRINWICK_INSTALL_APPDIR BASE_DIRECTORY ${CMAKE_INSTALL_BINDIR}
             OUTPUT_VARIABLE _ow_link_dir)
  foreach(_ow_target IN LISTS _ow_programs)
    install(CODE "
      set(_ow_bindir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
      file(MAKE_DIRECTORY \"\${_ow_bindir}\")
      message(STATUS \"Installing link: \${_ow_bindir}/${_ow_target} -> ${_ow_link_dir}/${_ow_target}\")
      file(CREATE_LINK \"${_ow_link_dir}/${_ow_target}\" \"\${_ow_bindir}/${_ow_target}\" SYMBOLIC)
      list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${_ow_bindir}/${_ow_target}\")
    " COMPONENT runtime)
  endforeach()
endif()

if(TARGET orrinwick)
  # The window loads its chart module from beside itself.
  install(TARGETS orrinwick_plan_chart
          LIBRARY DESTINATION ${ORRINWICK_INSTALL_APPDIR}/modules
          PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
          COMPONENT runtime)
  install(FILES ${PROJECT_SOURCE_DIR}/data/orrinwick.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT desktop)
  install(FILES ${PROJECT_SOURCE_DIR}/data/orrinwick.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
          RENAME org.orrinwick.orrinwick.metainfo.xml COMPONENT desktop)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/icons/hicolor
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons COMPONENT desktop
          FILES_MATCHING PATTERN "orrinwick.png" PATTERN "orrinwick.svg")
endif()

# Manual pages and the package's documents. The pages are compressed at build
# time as Debian wants them (gzip -9n: no name, no time stamp, so the same
# source gives the same bytes).
#
#   <prefix>/share/man/man1/{orrinwick,orrinwick-sheet}.1.gz
#   <prefix>/share/doc/orrinwick/{README.md,copyright,changelog.gz}
find_program(ORRINWICK_GZIP gzip REQUIRED)
set(_ow_gz_outputs)
function(_ow_gzip source output)
  add_custom_command(OUTPUT ${output}
                     COMMAND ${ORRINWICK_GZIP} -9n -c ${source} > ${output}
                     DEPENDS ${source} VERBATIM)
  set(_ow_gz_outputs ${_ow_gz_outputs} ${output} PARENT_SCOPE)
endfunction()

set(_ow_gz_dir ${CMAKE_BINARY_DIR}/share)
foreach(_ow_target IN LISTS _ow_programs)
  # The pages carry the project version.
  configure_file(${PROJECT_SOURCE_DIR}/data/man/${_ow_target}.1.in ${_ow_gz_dir}/${_ow_target}.1 @ONLY)
  _ow_gzip(${_ow_gz_dir}/${_ow_target}.1 ${_ow_gz_dir}/${_ow_target}.1.gz)
  install(FILES ${_ow_gz_dir}/${_ow_target}.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT doc)
endforeach()
_ow_gzip(${PROJECT_SOURCE_DIR}/data/debian/changelog ${_ow_gz_dir}/changelog.gz)
add_custom_target(orrinwick_docs ALL DEPENDS ${_ow_gz_outputs})

set(ORRINWICK_INSTALL_DOCDIR "${CMAKE_INSTALL_DATADIR}/doc/orrinwick")
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/data/debian/copyright
              ${_ow_gz_dir}/changelog.gz
        DESTINATION ${ORRINWICK_INSTALL_DOCDIR} COMPONENT doc)
