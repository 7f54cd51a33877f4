# Install rules and the Debian package (CPack DEB): `cpack -G DEB` in the build
# folder makes "ZEB_PondlineSwitcherSetup.deb", the file the factory menu
# installs from a USB disk in update mode. The program folder is /opt/zeb: the
# program keeps its data next to its executable.
if(NOT ZEB_GUI)
  return()
endif()

set(ZEB_INSTALL_DIR opt/zeb)
install(TARGETS zeb RUNTIME DESTINATION ${ZEB_INSTALL_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/Language DESTINATION ${ZEB_INSTALL_DIR}
        FILES_MATCHING PATTERN "*.ini")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zeb)
set(CPACK_PACKAGE_VERSION 1.0.0)
set(CPACK_PACKAGE_FILE_NAME ZEB_PondlineSwitcherSetup)
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Control software for video switchers and video-wall processors")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "zeb maintainers")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The network settings and the package update go through these.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "network-manager, pkexec | policykit-1")
include(CPack)
