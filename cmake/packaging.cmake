# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: cpack installs the programs and their data (never the tests) under /usr
# and packs them. Its dependencies are those of the shared libraries the programs link, as
# dpkg-shlibdeps finds them. scripts/package builds it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelmarin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KELMARIN_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch analysis of voltammetric scans")
set(CPACK_PACKAGE_DESCRIPTION [[
Kelmarin analyses batches of voltammetric scans, one plain-text file per
scan. For every file of an ordered list it reads the scan, smooths its
current with a centred moving average and measures the oxygen peak between
two potential windows. Consecutive files form the samples of replicates;
the mean, standard deviation and standard error of each sample go into a
plot report, and every scan's results into a summary report.

This package holds the desktop program, kelmarin, and the batch tool,
kelmarin-batch, which runs the same analysis from the command line.]])
include(CPack)
