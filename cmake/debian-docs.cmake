# The documentation of the Debian package, as Debian's policy asks: manual
# pages and changelog compressed with gzip (without a name or time, so that
# the same sources give the same bytes), a machine-readable copyright file,
# the NOTICE, and the reasons for the lintian tags that a static build earns.
set(debianDocs ${CMAKE_BINARY_DIR}/debian)
file(MAKE_DIRECTORY ${debianDocs})

# gzip_file IN OUT: OUT is IN compressed.
function(gzip_file in out)
  execute_process(COMMAND gzip -9nc ${in} OUTPUT_FILE ${out} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

gzip_file(${CMAKE_BINARY_DIR}/man/ulvenark.1 ${debianDocs}/ulvenark.1.gz)
gzip_file(${PROJECT_SOURCE_DIR}/man/ulvenark-stand-in.1 ${debianDocs}/ulvenark-stand-in.1.gz)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/ulvenark-stand-in.1)

# The changelog's one entry is dated at the last commit (or SOURCE_DATE_EPOCH
# when set), never at the time of the build.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git log -1 --format=%ct WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE commitTime OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(commitTime)
    set(ENV{SOURCE_DATE_EPOCH} ${commitTime})
  endif()
endif()
string(TIMESTAMP releaseDate "%a, %d %b %Y %H:%M:%S +0000" UTC)
string(TIMESTAMP releaseYear "%Y" UTC)
file(WRITE ${debianDocs}/changelog "ulvenark (${PROJECT_VERSION}) stable; urgency=medium

  * Release ${PROJECT_VERSION}: see ${ULVENARK_SITE_ADDRESS} for what changed.

 -- Ulvenark maintainers <cli@ulvenark.example>  ${releaseDate}
")
gzip_file(${debianDocs}/changelog ${debianDocs}/changelog.gz)

file(WRITE ${debianDocs}/copyright "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ulvenark
Upstream-Contact: Ulvenark maintainers <cli@ulvenark.example>
Source: ${ULVENARK_SITE_ADDRESS}
Comment: The programs are static: ulvenark holds libcurl, OpenSSL, c-ares,
 utf8proc, the GNU C library and the GCC runtime; ulvenark-stand-in holds
 those and cpp-httplib. Each library's own Debian copyright file is in
 /usr/share/doc/ulvenark/licenses/, with the license texts they name. The
 release file ulvenark-${PROJECT_VERSION}-sources.tar holds the complete
 source of the GNU C library built in (LGPL-2.1+) and how to relink.

Files: *
Copyright: ${releaseYear} The Ulvenark authors
License: Apache-2.0
 Licensed under the Apache License, Version 2.0 (the \"License\"); you may
 not use this file except in compliance with the License.
 .
 Unless required by applicable law or agreed to in writing, software
 distributed under the License is distributed on an \"AS IS\" BASIS,
 WITHOUT WARRANTIES OR CONDITIONS OF ANY KIND, either express or implied.
 See the License for the specific language governing permissions and
 limitations under the License.
 .
 On Debian systems, the complete text of the Apache License 2.0 is in
 /usr/share/common-licenses/Apache-2.0.
")

install(FILES ${debianDocs}/ulvenark.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT deb)
install(FILES ${debianDocs}/ulvenark-stand-in.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT stand-in)
install(FILES ${debianDocs}/copyright ${debianDocs}/changelog.gz ${PROJECT_SOURCE_DIR}/NOTICE
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT deb)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ulvenark COMPONENT deb)
