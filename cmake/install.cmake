# The installed tree and its packages. The tree is relocatable: the programs find the
# content and the video module from where they sit (platform/core/program_files.h), so
# PREFIX can be moved or unpacked anywhere:
#   PREFIX/bin/longshot, PREFIX/bin/longshot-window
#   PREFIX/lib/longshot/libengine_video_ffmpeg.so
#   PREFIX/share/longshot/content/, PREFIX/share/longshot/games/NAME/content/ (a game's own)
# The fonts the content's build.json names are system fonts (the packages below); a font
# kept in the content folder is installed with it.
#
#   cmake --install build --prefix DIR      the tree
#   cmake --build build --target package    build/longshot-VERSION-Linux.tar.gz and .deb
install(TARGETS longshot RUNTIME DESTINATION bin)
if(TARGET longshot-window)
  install(TARGETS longshot-window RUNTIME DESTINATION bin)
endif()
install(TARGETS engine_video_ffmpeg LIBRARY DESTINATION lib/longshot)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/ DESTINATION share/longshot/content
        PATTERN hand-kept.txt EXCLUDE)
# A game whose content sits in its own folder (games/NAME/content) keeps it beside the root,
# as in the source tree.
file(GLOB game_contents LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/games/*/content)
foreach(folder ${game_contents})
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${folder})
  install(DIRECTORY ${folder}/ DESTINATION share/longshot/${relative})
endforeach()

set(CPACK_PACKAGE_NAME longshot)
set(CPACK_PACKAGE_VENDOR "Longshot")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "A casual 3D sniper game, with its app kit and engine")
set(CPACK_GENERATOR "TGZ;DEB")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Longshot developers <longshot@localhost>")
# The shared libraries the programs and the module link (dpkg-shlibdeps reads them), and
# the fonts the content names.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-droid-fallback")
include(CPack)
