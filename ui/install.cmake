# Installs the program so that a desktop's application menu shows it: the
# binary, its desktop entry and its icon in the hicolor theme, its AppStream
# metainfo, and the type of its project files (*.qvp), so that a double click
# on one opens it.
include(GNUInstallDirs)

if(TARGET quorvane)
  install(TARGETS quorvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(WIN32)
    # The executable's own icon (the icon resource "MAINICON").
    target_sources(quorvane PRIVATE ${CMAKE_CURRENT_LIST_DIR}/resources/quorvane.rc)
  endif()
endif()

if(UNIX AND NOT APPLE)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/quorvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  # Software centres read the metainfo; the MIME type names project files.
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/org.example.quorvane.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/quorvane-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
          RENAME quorvane.xml)
  install(FILES ${CMAKE_CURRENT_LIST_DIR}/resources/icon/quorvane.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  foreach(size 16 32 48 128 256)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/resources/icon/quorvane-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME quorvane.png)
  endforeach()
endif()
