# Installation and Debian packages of both programs (scripts/package.sh runs CPack on them).
#
#   scrivet       /usr/lib/scrivet/scrivet with its help pages beside it (the program finds them
#                 there), /usr/bin/scrivet, a desktop entry, an icon, the .qvs script type, a man page
#   scrivetsetup  /usr/lib/scrivetsetup/: the engine, wdm.lib and the window module scrivetsetup-ui.so
#                 beside it, scrivetsetup-build and scrivetsetup-reg (each finds the others beside
#                 itself), their links in /usr/bin,
#                 the documentation, man pages and the example projects
#
# Package dependencies come from the shared libraries the programs are linked with (dpkg-shlibdeps).
include(GNUInstallDirs)

set(scrivet_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(scrivet_package_work ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${scrivet_package_work})

# Man pages and changelogs are installed compressed, as Debian wants them.
function(scrivet_gzip_file source output)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9nc ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()

set(scrivet_compressed)
foreach(page scrivet scrivetsetup scrivetsetup-build scrivetsetup-reg)
  scrivet_gzip_file(${scrivet_packaging}/${page}.1 ${scrivet_package_work}/${page}.1.gz)
  list(APPEND scrivet_compressed ${scrivet_package_work}/${page}.1.gz)
endforeach()
foreach(package scrivet scrivetsetup)
  set(PACKAGE ${package})
  set(VERSION ${PROJECT_VERSION})
  configure_file(${scrivet_packaging}/changelog ${scrivet_package_work}/${package}/changelog @ONLY)
  scrivet_gzip_file(${scrivet_package_work}/${package}/changelog ${scrivet_package_work}/${package}/changelog.gz)
  list(APPEND scrivet_compressed ${scrivet_package_work}/${package}/changelog.gz)
endforeach()
add_custom_target(scrivet_packaging_files ALL DEPENDS ${scrivet_compressed})

# Links in /usr/bin to the programs in their own folders.
function(scrivet_install_link component target link)
  file(RELATIVE_PATH relative ${CMAKE_INSTALL_FULL_BINDIR} ${target})
  set(staged ${scrivet_package_work}/links/${link})
  file(MAKE_DIRECTORY ${scrivet_package_work}/links)
  file(CREATE_LINK ${relative} ${staged} SYMBOLIC)
  install(FILES ${staged} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
endfunction()

# Scrivet
set(scrivet_libdir lib/scrivet)
install(TARGETS scrivet RUNTIME DESTINATION ${scrivet_libdir} COMPONENT scrivet)
if(TARGET scrivet_help)
  install(DIRECTORY ${CMAKE_BINARY_DIR}/bin/HELP/ DESTINATION ${scrivet_libdir}/HELP COMPONENT scrivet)
endif()
scrivet_install_link(scrivet ${CMAKE_INSTALL_PREFIX}/${scrivet_libdir}/scrivet scrivet)
install(FILES ${scrivet_packaging}/scrivet.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
  COMPONENT scrivet)
install(FILES ${scrivet_packaging}/scrivet.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  COMPONENT scrivet)
install(FILES ${scrivet_packaging}/scrivet-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
  RENAME scrivet.xml COMPONENT scrivet)
install(FILES ${scrivet_package_work}/scrivet.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT scrivet)
install(FILES ${scrivet_packaging}/copyright ${scrivet_package_work}/scrivet/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/scrivet COMPONENT scrivet)
install(FILES ${PROJECT_SOURCE_DIR}/docs/scrivet-commands.md ${PROJECT_SOURCE_DIR}/docs/scrivet-engine.md
  ${PROJECT_SOURCE_DIR}/docs/scrivet-window.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/scrivet COMPONENT scrivet)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/scrivet/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/scrivet/examples
  COMPONENT scrivet PATTERN .gitignore EXCLUDE)

# ScrivetSetup
set(setup_libdir lib/scrivetsetup)
set(setup_packaged ON)
foreach(target scrivetsetup scrivetsetup-build scrivetsetup-reg wdm)
  if(NOT TARGET ${target})
    set(setup_packaged OFF)
  endif()
endforeach()
if(setup_packaged)
  install(TARGETS scrivetsetup scrivetsetup-build scrivetsetup-reg RUNTIME DESTINATION ${setup_libdir}
    COMPONENT scrivetsetup)
  install(TARGETS wdm LIBRARY DESTINATION ${setup_libdir} COMPONENT scrivetsetup)
  # wdm.lib embeds its compression libraries on purpose (docs/setup-bare-machine.md).
  install(FILES ${scrivet_packaging}/scrivetsetup.lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
    RENAME scrivetsetup COMPONENT scrivetsetup)
  # The window module beside the engine, which loads it for windowed runs.
  if(TARGET scrivetsetup-ui)
    install(TARGETS scrivetsetup-ui LIBRARY DESTINATION ${setup_libdir} COMPONENT scrivetsetup)
  endif()
  foreach(program scrivetsetup scrivetsetup-build scrivetsetup-reg)
    scrivet_install_link(scrivetsetup ${CMAKE_INSTALL_PREFIX}/${setup_libdir}/${program} ${program})
  endforeach()
  foreach(page scrivetsetup scrivetsetup-build scrivetsetup-reg)
    install(FILES ${scrivet_package_work}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
      COMPONENT scrivetsetup)
  endforeach()
  file(GLOB setup_docs ${PROJECT_SOURCE_DIR}/docs/setup-*.md)
  install(FILES ${scrivet_packaging}/copyright ${scrivet_package_work}/scrivetsetup/changelog.gz ${setup_docs}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/scrivetsetup COMPONENT scrivetsetup)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/setup/ DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/scrivetsetup/examples
    COMPONENT scrivetsetup PATTERN .gitignore EXCLUDE)
else()
  message(STATUS "packaging: ScrivetSetup's programs are not built here; only the scrivet package is made")
endif()

# Debian packages
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME scrivet)
set(CPACK_PACKAGE_VENDOR "Corvale PC Services")
set(CPACK_PACKAGE_CONTACT "Corvale PC Services <support@corvale.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
if(setup_packaged)
  set(CPACK_COMPONENTS_ALL scrivet scrivetsetup)
else()
  set(CPACK_COMPONENTS_ALL scrivet)
endif()
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Debian ships programs without symbols. (The setup engine and wdm.lib find what is appended to them
# behind the end of their ELF image, which stripping keeps consistent.)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_SCRIVET_PACKAGE_NAME scrivet)
set(CPACK_DEBIAN_SCRIVET_PACKAGE_SECTION editors)
set(CPACK_COMPONENT_SCRIVET_DESCRIPTION "tabbed script editor that runs file commands
Scrivet holds scripts on tabbed pages and runs them line by line: it divides
text files by rows, reports which tokens occur in every searched file or in
none, and converts files to Base64 text and back. Scripts also run without a
window (scrivet --run).")
set(CPACK_DEBIAN_SCRIVETSETUP_PACKAGE_NAME scrivetsetup)
set(CPACK_DEBIAN_SCRIVETSETUP_PACKAGE_SECTION admin)
set(CPACK_COMPONENT_SCRIVETSETUP_DESCRIPTION "installer engine for setup packages
ScrivetSetup interprets setup scripts that scrivetsetup-build compiles and
appends to a copy of the engine: it unpacks the package's resources through
its archive library wdm.lib, shows wizard dialogs and records what it
installed, so that later runs can modify, repair or remove the product.")
include(CPack)
