# Run by CPack for the .deb alone (CPACK_INSTALL_SCRIPTS): the files every
# Debian package carries beside its own, under usr/share: the copyright and
# a changelog of this version, both dated by SOURCE_DATE_EPOCH, and the
# lintian overrides with their reasons.
set(doc "${CPACK_PACKAGING_INSTALL_PREFIX}/share/doc/${CPACK_PACKAGE_NAME}")
set(work "${CPACK_TOPLEVEL_DIRECTORY}/deb-docs")
set(here "${CMAKE_CURRENT_LIST_DIR}")
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

string(TIMESTAMP date "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP YEAR "%Y" UTC)
file(MAKE_DIRECTORY "${work}")
# The host carries PeerJS, whose licence asks for its notice in every copy.
file(READ "${here}/../third_party/peerjs/LICENSE" PEERJS_LICENSE)
configure_file("${here}/deb/copyright.in" "${work}/copyright" @ONLY)
file(WRITE "${work}/changelog" "\
${CPACK_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium

  * Tramontília: Vale dos Ventos ${CPACK_PACKAGE_VERSION}.

 -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${date}
")
# -n: no name or time in the gzip header.
execute_process(COMMAND gzip -9nf "${work}/changelog" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip failed on the package's changelog")
endif()

file(INSTALL DESTINATION "${doc}" TYPE FILE FILES "${work}/copyright" "${work}/changelog.gz")
file(INSTALL DESTINATION "${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides" TYPE FILE
     FILES "${here}/deb/lintian-overrides" RENAME "${CPACK_PACKAGE_NAME}")
