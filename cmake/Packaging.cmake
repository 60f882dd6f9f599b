# What gets installed, and the packages made of it: a .deb of the Linux tools and a zip of
# the 32-bit Windows release.
# Packaging builds only what it installs (scripts/release names those targets).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_PACKAGE_NAME qb73k302-kit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "QB73K302 kit developers")
set(CPACK_PACKAGE_CONTACT "QB73K302 kit developers <kit@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "QB73K302 debug and programming kit: qbhost (debugger and flasher) and qbsim (probe simulator)")

if(WIN32)
  # The four deliverables and qbhost.exe side by side, as the IDE's folder holds them.
  install(TARGETS QB73K302_AGDI Serlink QB_I2C QB_Dll_Install qbhost
    RUNTIME DESTINATION . LIBRARY DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/docs/INSTALL-WINDOWS.txt DESTINATION .)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
  # Checksums of what was installed, written beside it.
  install(CODE [[
    set(dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
    set(sums "")
    foreach(name QB73K302_AGDI.dll Serlink.dll QB_I2C.dll QB_Dll_Install.exe qbhost.exe
                 INSTALL-WINDOWS.txt LICENSE.txt)
      file(SHA256 "${dir}/${name}" hash)
      string(APPEND sums "${hash}  ${name}\n")
    endforeach()
    file(WRITE "${dir}/SHA256SUMS" "${sums}")
  ]])
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME qb73k302-kit-${CPACK_PACKAGE_VERSION}-win32)
else()
  include(GNUInstallDirs)
  install(TARGETS qbhost qbsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(TARGETS QB73K302_AGDI Serlink LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  # qbhost loads the driver and the driver the link library by file name: relative run
  # paths find them wherever the tree is unpacked, with no loader configuration.
  file(RELATIVE_PATH bin_to_lib /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
  set_target_properties(qbhost PROPERTIES INSTALL_RPATH "$ORIGIN/${bin_to_lib}")
  set_target_properties(QB73K302_AGDI PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(FILES ${CMAKE_BINARY_DIR}/share/qbhost.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_BINARY_DIR}/share/qbhost.bash
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME qbhost)
  # Debian keeps a package's licence as its copyright file.
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/qb73k302-kit
    RENAME copyright)
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
endif()
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_SOURCE_DIR}/dist)
include(CPack)
