# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: `cpack -G DEB` in a Release build gives
# kavrell_<version>_<arch>.deb with everything `cmake --install` puts in
# place. scripts/make_package.sh builds it; tests/app/package_test.sh checks it
# with lintian.

set(KAVRELL_PACKAGE_MAINTAINER "Kavrell maintainers <maintainers@users.noreply.c-seed-d7d90dba.example>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kavrell)
set(CPACK_PACKAGE_VENDOR "Kavrell")
set(CPACK_PACKAGE_CONTACT "${KAVRELL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "telemetry decoder for the PSAT amateur satellite")
# The first line is the summary above; an empty line separates paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[
Kavrell decodes the telemetry of the PSAT amateur satellite from text logs
of received APRS packets, KISS logs written by packet receivers and
gr-satellites, SatNOGS frame archives, or live from a KISS TNC over TCP or
a serial port. It finds the satellite's health, CPU and PSK31 frames and
position reports, turns the raw numbers into engineering values and writes
them as CSV, JSON and text files; the map's positions and passes go to
GeoJSON, KML or GPX.

This package holds the desktop program kavrell, with plots of any channel
against time and a world map of the reported positions, and kavrell-cli,
the same decoder without a window for batch work and unattended stations.
]])
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Depends from the libraries the programs link (dpkg-shlibdeps, dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Installed as in any `cmake --install`, under /usr, stripped, with folders
# of the mode Debian expects. CPack stages the install through DESTDIR, so
# the install step leaves the MIME database alone (desktop/CMakeLists.txt):
# Debian's triggers rebuild it, and the menu's, on the target.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

include(CPack)
