#!/usr/bin/env bash
# tests/channels/container_test.sh RELEASE BUILD: the container image of
# RELEASE (scripts/release's folder) as a user gets it: loaded into podman
# (its storage under build/channels/) and run with the host's network against
# the stand-in service of the build folder BUILD, over HTTPS with a test CA
# given through SSL_CERT_FILE; README's container configuration started by
# the MCP SDK's client; what the image holds for each platform.
#
# podman runs containers on this kind of machine only with the runc runtime,
# cgroupfs and the vfs storage driver, and without the default ulimits (the
# default crun fails on a hybrid cgroup set-up, and setting the limits is
# refused).
set -euo pipefail
cd "$(dirname "$0")/../.."
release=$1 build=$2
version=$(sed -n 's/^project(ulvenark VERSION \([^ ]*\).*/\1/p' CMakeLists.txt)
archive=$release/ulvenark-$version-oci.tar
work=$PWD/build/channels/container
fail() { echo "container test: $*" >&2; exit 1; }

rm -rf "$work" && mkdir -p "$work"
printf '[containers]\ndefault_ulimits = []\n' >"$work/containers.conf"
export CONTAINERS_CONF=$work/containers.conf
podman_options=(--root "$work/storage" --runroot "$work/run" --runtime runc
                --cgroup-manager cgroupfs --storage-driver vfs)
podman() { command podman "${podman_options[@]}" "$@"; }

podman load -q -i "$archive" >/dev/null || fail "podman could not load $archive"
image=localhost/ulvenark:$version
[ "$(podman image inspect --format '{{.Architecture}} {{.User}} {{.Config.Entrypoint}}' "$image")" = \
  "amd64 65532:65532 [/usr/bin/ulvenark]" ] || fail "the image runs: $(podman image inspect "$image")"
labels=$(podman image inspect --format '{{range $k, $v := .Labels}}{{$k}}={{$v}}{{"\n"}}{{end}}' "$image")
for label in "version=$version" "licenses=Apache-2.0" "source=https://"; do
  grep -q "^org.opencontainers.image.$label" <<<"$labels" || fail "the image has no label $label"
done
line=$(podman run --rm "$image" --version) || fail "--version ended with status $?"
[ "$line" = "ulvenark $version" ] || fail "--version says: $line"

# A test CA and the stand-in's certificate for 127.0.0.1, signed by it.
(
  cd "$work"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=ulvenark test CA" \
    -keyout ca.key -out ca.pem 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout server.key -out server.csr 2>/dev/null
  printf 'subjectAltName=IP:127.0.0.1\n' >server.ext
  openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
    -extfile server.ext -out server.pem 2>/dev/null
)
. scripts/lib/stand-in.sh
start_stand_in "$build" --tls "$work/server.pem" "$work/server.key"
[[ $ULVENARK_URL = https://* ]] || fail "the stand-in serves $ULVENARK_URL"

# A lookup over HTTPS: the test CA given to the container, or the image's own
# roots, which do not hold it.
ca_options=(-v "$work/ca.pem:/etc/test-ca.pem:ro" -e SSL_CERT_FILE=/etc/test-ca.pem)
for case in "with the test CA|1|MALICIOUS  evil.example" "with the image's roots|2|evil.example: could not reach"; do
  IFS='|' read -r name expected first <<<"$case"
  options=()
  [ "$name" = "with the test CA" ] && options=("${ca_options[@]}")
  status=0
  answer=$(podman run --rm --network host -e ULVENARK_URL "${options[@]}" "$image" lookup evil.example 2>&1) ||
    status=$?
  [ "$status" -eq "$expected" ] || fail "lookup $name ended with status $status: $answer"
  [[ $(head -1 <<<"$answer") = "$first"* ]] || fail "lookup $name said: $answer"
done

podman_json=$(printf '%s\n' "${podman_options[@]}" | jq -Rsc 'split("\n")[:-1]')
node tests/mcp-sdk/channel_config.mjs "$PWD" tests/channels/container_test.sh \
  "$build/tools/stand-in/ulvenark-stand-in" "$HOME" "$(jq -cn --argjson options "$podman_json" '{
    command: "podman",
    options: $options,
    run: ["--network", "host"],
    env: { CONTAINERS_CONF: env.CONTAINERS_CONF }
  }')" || fail "README's container configuration did not work"

# Each platform's image: its program, for that machine; Debian's certificate
# roots in a folder where OpenSSL looks each up by the hash of its subject;
# the notices.
# All of it at most 1.5 times the size of the programs.
mkdir "$work/layout"
tar -C "$work/layout" -xf "$archive"
blob() { echo "$work/layout/blobs/sha256/${1#sha256:}"; }
index=$(blob "$(jq -r '.manifests[0].digest' "$work/layout/index.json")")
programs=0
for case in "amd64|x86-64|" "arm64|ARM aarch64|qemu-aarch64-static"; do
  IFS='|' read -r arch kind emulator <<<"$case"
  manifest=$(blob "$(jq -r --arg arch "$arch" '.manifests[] | select(.platform.architecture == $arch) | .digest' "$index")")
  root=$work/root-$arch
  mkdir "$root"
  tar -C "$root" -xzf "$(blob "$(jq -r '.layers[0].digest' "$manifest")")"
  [[ $(file -b "$root/usr/bin/ulvenark") = *"$kind"*static-pie* ]] ||
    fail "$arch: the program is $(file -b "$root/usr/bin/ulvenark")"
  line=$($emulator "$root/usr/bin/ulvenark" --version) || fail "$arch: --version ended with status $?"
  [ "$line" = "ulvenark $version" ] || fail "$arch: --version says: $line"
  [ "$(sha256sum /usr/share/ca-certificates/mozilla/*.crt | cut -d' ' -f1 | sort)" = \
    "$(sha256sum "$root"/etc/ssl/certs/* | cut -d' ' -f1 | sort)" ] || fail "$arch: the image's roots are not Debian's"
  for cert in "$root"/etc/ssl/certs/*; do
    [[ ${cert##*/} = "$(openssl x509 -noout -subject_hash -in "$cert")".[0-9] ]] ||
      fail "$arch: $cert is not named by its hash"
  done
  [ -s "$root/usr/share/doc/ca-certificates/copyright" ] && [ -n "$(ls "$root/usr/share/doc/ulvenark/licenses")" ] ||
    fail "$arch: the notices are missing"
  programs=$((programs + $(stat -c %s "$root/usr/bin/ulvenark")))
done
size=$(stat -c %s "$archive")
[ $((size * 2)) -le $((programs * 3)) ] || fail "the image has $size bytes for programs of $programs"
echo "container test: ok ($size bytes for programs of $programs)"
