# The Debian package of both programs: `cpack -G DEB` in a build folder
# (scripts/package does it all, lintian included). The files it holds are the
# install rules' own; this adds the package's metadata and the documents
# Debian asks of every package.
include(GNUInstallDirs)

set(QV_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quorvane)
set(QV_PACKAGE_FILES ${CMAKE_BINARY_DIR}/package-files)

# Debian wants the changelog and the manual pages compressed, and byte for
# byte the same from one build to the next (no name or time in the header).
function(qv_install_gzipped source destination name)
  set(output ${QV_PACKAGE_FILES}/${name}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QV_PACKAGE_FILES}
    COMMAND gzip -9nc ${source} > ${output}
    DEPENDS ${source} VERBATIM)
  string(MAKE_C_IDENTIFIER "qv_gz_${name}" target)
  add_custom_target(${target} ALL DEPENDS ${output})
  install(FILES ${output} DESTINATION ${destination})
endfunction()

qv_install_gzipped(${CMAKE_SOURCE_DIR}/docs/man/quorvane.1 ${CMAKE_INSTALL_MANDIR}/man1 quorvane.1)
qv_install_gzipped(${CMAKE_SOURCE_DIR}/docs/man/quorvane-generate.1 ${CMAKE_INSTALL_MANDIR}/man1
                   quorvane-generate.1)
qv_install_gzipped(${CMAKE_SOURCE_DIR}/cmake/debian/changelog ${QV_DOC_DIR} changelog.Debian)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/copyright DESTINATION ${QV_DOC_DIR})

set(CPACK_PACKAGE_NAME quorvane)
set(CPACK_PACKAGE_VENDOR "The Quorvane team")
set(CPACK_PACKAGE_CONTACT "The Quorvane team <team@quorvane.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "build a web page's popup menu as a tree")
set(CPACK_PACKAGE_DESCRIPTION "Quorvane builds the popup menu of a web page as a tree of items (label, URL,
optional target, separators, submenus), saves it as a project file and
writes the parameter file that the page's menu applet reads.
The command-line tool quorvane-generate writes it without the window.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://quorvane.example.org")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)

include(CPack)
