# The Debian and RPM packages, from the one install (make package builds
# both). Each takes its dependencies from the libraries linked: Debian's
# through dpkg-shlibdeps, the RPM's through rpmbuild's own look at them.
set(CPACK_GENERATOR DEB RPM)
set(CPACK_PACKAGE_NAME pc89)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "${maintainer}")
set(CPACK_PACKAGE_VENDOR "${PC89_DEVELOPER}")
# The install runs with the packages' prefix under a staging folder, so the
# menu entries are written for /usr.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGE_RELOCATABLE OFF)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "five DOS programs of 1989-91 on an emulated PC")
# rpmlint wants the summary capitalised; Debian wants it not to be.
set(CPACK_RPM_PACKAGE_SUMMARY "Five DOS programs of 1989-91 on an emulated PC")
set(description
  "pc89 runs five small programs written in 1989-91 for a DOS PC with a CGA
adapter, rebuilt to run natively: turtle_demos (regular polygons, a fly in
its box and a rat in a maze, drawn by a turtle), fly, byte_editor and
memory_viewer (which show and edit the emulated PC's memory) and marquee (a
text screen effect). Their texts are in Spanish, as they were.

Under them runs an emulated PC of the day, with its text screen, CGA
graphics, BIOS, speaker, keyboard and real-mode memory. Each program runs in
a terminal, in a desktop window with sound, or headless on virtual time for
tests and pictures.")

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${maintainer}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION otherosfs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${description}")
if(PC89_REPOSITORY_URL)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PC89_REPOSITORY_URL}")
  set(CPACK_RPM_PACKAGE_URL "${PC89_REPOSITORY_URL}")
endif()

set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_LICENSE "MIT AND GPL-2.0-only")
set(CPACK_RPM_PACKAGE_GROUP "Amusements/Games")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${description}")
set(CPACK_RPM_PACKAGE_AUTOREQPROV ON)
set(CPACK_RPM_SPEC_MORE_DEFINE "%define packager ${maintainer}")
# The copyright and the changelog where rpm keeps documentation.
set(CPACK_RPM_USER_FILELIST "%doc %{_docdir}/pc89/changelog.gz" "%license %{_docdir}/pc89/copyright")
# The folders the system owns are not the package's to own.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
  /usr/share/man /usr/share/man/man1 /usr/libexec /usr/share/applications /usr/share/metainfo /usr/share/bash-completion
  /usr/share/bash-completion/completions /usr/share/icons /usr/share/icons/hicolor)
foreach(size IN LISTS PC89_ICON_SIZES ITEMS scalable)
  set(dir "/usr/share/icons/hicolor/${size}x${size}")
  if(size STREQUAL scalable)
    set(dir /usr/share/icons/hicolor/scalable)
  endif()
  list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION "${dir}" "${dir}/apps")
endforeach()
# The changelog in the RPM's own form, from packaging/changelog.
set(rpm_changelog "")
foreach(version IN LISTS PC89_RELEASES)
  string(APPEND rpm_changelog
    "* ${PC89_RELEASE_${version}_RPM_DATE} ${PC89_RELEASE_${version}_BY} - ${version}-1\n")
  foreach(item IN LISTS PC89_RELEASE_${version}_ITEMS)
    string(APPEND rpm_changelog "- ${item}\n")
  endforeach()
  string(APPEND rpm_changelog "\n")
endforeach()
file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/rpm-changelog" "${rpm_changelog}")
set(CPACK_RPM_CHANGELOG_FILE "${CMAKE_CURRENT_BINARY_DIR}/rpm-changelog")
include(CPack)
