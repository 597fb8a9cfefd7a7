# Install rules (the program, its man page and shell completions) and the
# Debian package built from them with `cpack` in the build folder.
include(GNUInstallDirs)

# The page names the version, the site address and the key prefix in three
# strings of its own; the installed page gets this build's values.
file(READ ${PROJECT_SOURCE_DIR}/man/ulvenark.1 manPage)
string(REGEX REPLACE "\n\\.ds version [^\n]*" "\n.ds version ${PROJECT_VERSION}" manPage "${manPage}")
string(REGEX REPLACE "\n\\.ds site [^\n]*" "\n.ds site ${ULVENARK_SITE_ADDRESS}" manPage "${manPage}")
string(REGEX REPLACE "\n\\.ds prefix [^\n]*" "\n.ds prefix ${ULVENARK_KEY_PREFIX}" manPage "${manPage}")
file(WRITE ${CMAKE_BINARY_DIR}/man/ulvenark.1 "${manPage}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/ulvenark.1)

# Components: `program` is what both the release archive and the Debian
# package hold; `archive` only the archive (scripts/release), with the plain
# man page and the notices beside the program; `stand-in` and `deb` only the
# Debian package, whose documentation follows Debian's rules (compressed
# pages and changelog, the copyright file).
install(TARGETS ulvenark COMPONENT program)  # to bin/
install(FILES ${CMAKE_BINARY_DIR}/man/ulvenark.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT archive)
install(FILES completions/ulvenark.bash COMPONENT program
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME ulvenark)
install(FILES completions/_ulvenark DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions COMPONENT program)
install(FILES completions/ulvenark.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d
        COMPONENT program)
if(ULVENARK_NATIVE_DEPS)
  # The notices of the libraries linked into the static programs; the
  # stand-in's HTTP library is only in the package, with the stand-in.
  install(DIRECTORY ${ULVENARK_NATIVE_DEPS}/licenses/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/licenses
          COMPONENT program PATTERN cpp-httplib.copyright EXCLUDE)
  install(FILES ${ULVENARK_NATIVE_DEPS}/licenses/cpp-httplib.copyright
          DESTINATION ${CMAKE_INSTALL_DOCDIR}/licenses COMPONENT stand-in)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/debian-docs.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ulvenark)
set(CPACK_PACKAGE_CONTACT "Ulvenark maintainers <cli@ulvenark.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "security checks from your terminal")
set(CPACK_PACKAGE_DESCRIPTION [[
Command-line client of the Ulvenark web security-check service: what threat
lists know about an IP address, domain, link or hash, link and file scans,
disposable mail domains, attack detection in logs, and an MCP server for AI
tools. The exit status tells scripts what was found.
Includes ulvenark-stand-in, a local stand-in for the service for trying
scripts offline.]])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${ULVENARK_SITE_ADDRESS})
# dpkg-shlibdeps names the libraries the installed programs link: none for
# the static build, which then installs on any release.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Recommended: the bash completion is only read with bash-completion installed.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bash-completion)
set(CPACK_STRIP_FILES ON)
# One package of the components it holds (the archive's own are left out).
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL program stand-in deb)
include(CPack)
