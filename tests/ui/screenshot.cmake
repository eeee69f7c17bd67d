# Tests of the program as a user gets it: the window on a real X server, the
# binary starting up, and the install layout a desktop's application menu reads.

# The screenshot test again on Xvfb; the picture is kept as an artifact.
find_program(QV_XVFB_RUN xvfb-run)
if(QV_XVFB_RUN AND TARGET screenshot_test)
  add_test(NAME ui.screenshot_xvfb
           COMMAND ${QV_XVFB_RUN} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:screenshot_test>)
  set_tests_properties(ui.screenshot_xvfb PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=xcb;QV_SCREENSHOT=${CMAKE_CURRENT_BINARY_DIR}/screenshot.png;HOME=${CMAKE_CURRENT_BINARY_DIR}/home;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/home/.config")
endif()

if(TARGET quorvane)
  # The real binary starts and keeps its window open until it is closed:
  # still running after two seconds, it is stopped by timeout (status 124).
  add_test(NAME ui.quorvane_starts
           COMMAND sh -c "timeout 2 \"$0\"; test $? -eq 124" $<TARGET_FILE:quorvane>)
  set_tests_properties(ui.quorvane_starts PROPERTIES ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;HOME=${CMAKE_CURRENT_BINARY_DIR}/home;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/home/.config")

  # cmake --install puts the binary, the desktop entry, the project file type
  # and the icons where a desktop looks for them.
  set(staged ${CMAKE_CURRENT_BINARY_DIR}/install-check)
  add_test(NAME ui.install_layout
           COMMAND sh -c "rm -rf \"$1\" && \"$0\" --install \"$2\" --prefix \"$1\" >/dev/null && cd \"$1\" && test -x bin/quorvane && grep -q '^Exec=quorvane %f$' share/applications/quorvane.desktop && grep -q '^MimeType=application/x-quorvane-project;$' share/applications/quorvane.desktop && grep -q '<glob pattern=\"[*].qvp\"/>' share/mime/packages/quorvane.xml && grep -q '^Icon=quorvane$' share/applications/quorvane.desktop && test -s share/icons/hicolor/scalable/apps/quorvane.svg && test -s share/icons/hicolor/48x48/apps/quorvane.png && test -s share/icons/hicolor/256x256/apps/quorvane.png"
                   ${CMAKE_COMMAND} ${staged} ${CMAKE_BINARY_DIR})
endif()
