# Sourced by the scripts that build libraries from Debian's own source
# packages into a prefix of their own (scripts/native-deps,
# scripts/windows-deps). The sources come through a private apt configuration
# under the work folder, so the system's apt settings stay untouched. A
# prefix is kept as it is, with no look at the network, while the installed
# packages it links and the build script are those it was built with; when
# one of them changed (or ULVENARK_DEPS_REFRESH=1 asks for it), the archive's
# package lists are fetched, and the prefix is built again when a version
# differs.

# use_debian_sources WORK: the private apt configuration under WORK and
# `apt_private`, the options that select it.
use_debian_sources() {
  local work=$1
  local keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial"
  cat >"$work/apt/sources.list" <<LIST
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm main
deb-src [signed-by=$keyring] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=$keyring] http://deb.debian.org/debian-security bookworm-security main
LIST
  apt_private=(
    -o "Dir::Etc::SourceList=$work/apt/sources.list"
    -o "Dir::Etc::SourceParts=$work/apt/no-parts"
    -o "Dir::State::Lists=$work/apt/lists"
    -o "Dir::Cache=$work/apt/cache"
    -o "Debug::NoLocking=1"
    -o "APT::Sandbox::User=$(id -un)"
  )
}

# source_versions PACKAGE...: one line per package, its name and the newest
# source version on offer.
source_versions() {
  local p
  for p in "$@"; do
    echo "$p $(apt-cache "${apt_private[@]}" showsrc "$p" | awk '/^Version:/ { print $2 }' | sort -V | tail -1)"
  done
}

# installed_sources PACKAGE...: one line per installed binary package whose
# static archive a build links, the name and version of its source package;
# for a cross compiler's runtime (whose source package only repacks it), the
# binary package's own name and version.
installed_sources() {
  dpkg-query -W -f='${binary:Package} ${source:Package} ${source:Version} ${Version}\n' "$@" |
    awk '{ print $1 ~ /-cross$/ ? $1 " " $4 : $2 " " $3 }'
}

# static_archive NAME [TRIPLET]: the path of a static library that Debian's
# archive installs for that architecture (this machine's by default).
static_archive() {
  local path="/usr/lib/${2:-$(gcc -print-multiarch)}/$1"
  [ -f "$path" ] || { echo "no $path: run scripts/install-deps" >&2; return 1; }
  echo "$path"
}

# fetch_sources WORK PREFIX PACKAGE...: true when PREFIX was built by the
# same build script (and the same files that `build_files` names, such as a
# toolchain file) from the installed packages that `linked_packages` names
# as they are now, and (when those changed or a refresh is asked for) from the
# source versions on offer; otherwise empties PREFIX and unpacks the sources
# into WORK/src, and false. mark_built records the versions once the prefix is
# complete: one line per source package, then the linked packages and the
# script; scripts/release lists them.
fetch_sources() {
  local work=$1 prefix=$2
  shift 2
  local linked
  linked="${linked_packages:+$(installed_sources "${linked_packages[@]}")
}script $(cat "$0" "${BASH_SOURCE[0]}" "${build_files[@]}" | sha256sum | cut -c1-16)"
  if [ "${ULVENARK_DEPS_REFRESH:-}" != 1 ] && [ -f "$prefix/versions" ] &&
    [ "$(tail -n +$(($# + 1)) "$prefix/versions")" = "$linked" ]; then
    return 0
  fi
  apt-get "${apt_private[@]}" -qq update
  wanted="$(source_versions "$@")
$linked"
  if [ -f "$prefix/versions" ] && [ "$(cat "$prefix/versions")" = "$wanted" ]; then
    return 0
  fi
  rm -rf "$prefix" "$work/src" && mkdir -p "$prefix" "$work/src"
  (cd "$work/src" && apt-get "${apt_private[@]}" -qq source "$@" >/dev/null)
  return 1
}
mark_built() {
  printf '%s\n' "$wanted" >"$1/versions"
}

# cmake_install SOURCE BUILD PREFIX OPTION...: a static release build of the
# CMake project in SOURCE, made in SOURCE/BUILD and installed into PREFIX.
# The library's file names (its __FILE__ uses, its debug information) start
# at SOURCE's own folder name, so that the programs linking it hold nothing
# of the folder it was built in.
cmake_install() {
  local source=$1 build=$2 prefix=$3
  shift 3
  cmake -S "$source" -B "$source/$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="-ffile-prefix-map=$(cd "$source/.." && pwd)/=" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$source/$build"
  cmake --install "$source/$build" >/dev/null
}

# The HTTP and HTTPS the program speaks, and nothing else of libcurl: no
# other protocols, compression, HTTP/2, international domain names, public
# suffix list, cookies, alt-svc, HSTS, DNS over HTTPS, .netrc or NTLM.
curl_http_only=(
  -DHTTP_ONLY=ON -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON
  -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF
  -DCURL_USE_LIBPSL=OFF -DUSE_LIBIDN2=OFF
  -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF -DCURL_USE_GSSAPI=OFF
  -DCURL_DISABLE_COOKIES=ON -DCURL_DISABLE_ALTSVC=ON -DCURL_DISABLE_HSTS=ON
  -DCURL_DISABLE_DOH=ON -DCURL_DISABLE_NETRC=ON -DCURL_DISABLE_NTLM=ON
  -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF
)

# add_notices DEST NAME=COPYRIGHT-FILE...: the license texts and notices of
# the libraries linked into a program, as their licenses ask of a binary
# redistribution: each library's Debian copyright file as NAME.copyright,
# and the common license texts those files refer to.
add_notices() {
  local dest=$1 pair license
  shift
  mkdir -p "$dest"
  for pair in "$@"; do
    cp "${pair#*=}" "$dest/${pair%%=*}.copyright"
  done
  { grep -oh '/usr/share/common-licenses/[A-Za-z0-9.+-]*[A-Za-z0-9]' "$dest"/*.copyright || true; } |
    sort -u | while read -r license; do cp "$license" "$dest/"; done
}
