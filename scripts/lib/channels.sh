# shellcheck shell=bash
# Sourced by scripts/release: the npm packages and the container image, made
# from the programs and notices that the release has staged in the folders
# STAGE/ulvenark-VERSION-PLATFORM. Both are made without any network and
# without a container daemon, and the same sources give the same bytes.

channels_source="https://git.ulvenark.example/ulvenark/ulvenark"
channels_description="Security checks from your terminal, and an MCP server for AI tools"

# npm_packages STAGE OUT VERSION: with `npm pack`, into OUT, one package per
# platform holding its program and notices, chosen by npm through `os` and
# `cpu`, and the main package `ulvenark`, whose command starts the program
# of the platform's package (packaging/npm/ulvenark.js). No package has an
# install script: many install with --ignore-scripts.
npm_packages() {
  local stage=$1 out=$2 version=$3 work
  work=$(mktemp -d)
  mkdir -p "$out"
  npm_platform_package "$work" "$out" "$version" linux x64 "$stage/ulvenark-$version-linux-x86_64" bin/ulvenark
  npm_platform_package "$work" "$out" "$version" linux arm64 "$stage/ulvenark-$version-linux-aarch64" bin/ulvenark
  npm_platform_package "$work" "$out" "$version" win32 x64 "$stage/ulvenark-$version-windows-x86_64" ulvenark.exe

  local main=$work/ulvenark
  mkdir -p "$main/bin"
  install -m 755 packaging/npm/ulvenark.js "$main/bin/ulvenark.js"
  cp README.md "$main/"
  npm_license "$main"
  jq -n --arg version "$version" --argjson common "$(npm_common_fields)" '{ name: "ulvenark", version: $version } + $common + {
    bin: { ulvenark: "bin/ulvenark.js" },
    files: ["bin/ulvenark.js"],
    optionalDependencies: {
      "@ulvenark/linux-x64": $version,
      "@ulvenark/linux-arm64": $version,
      "@ulvenark/win32-x64": $version
    }
  }' >"$main/package.json"
  npm_pack "$main" "$out"
  rm -rf "$work"
}

# npm_platform_package WORK OUT VERSION OS CPU STAGED PROGRAM: the package
# @ulvenark/OS-CPU with the program PROGRAM of the staged folder STAGED as
# bin/ulvenark (.exe on Windows) and the notices of its libraries.
npm_platform_package() {
  local work=$1 out=$2 version=$3 os=$4 cpu=$5 staged=$6 program=$7
  local name="@ulvenark/$os-$cpu" dir=$work/$os-$cpu
  mkdir -p "$dir/bin"
  install -m 755 "$staged/$program" "$dir/bin/${program##*/}"
  cp -r "$staged/licenses" "$dir/licenses"
  npm_license "$dir"
  cat >"$dir/README.md" <<EOF
# $name

The \`ulvenark\` program for $os on $cpu, installed by the npm package
[ulvenark](https://www.npmjs.com/package/ulvenark) where it fits: install or
run that one (\`npx -y ulvenark\`), not this one. \`licenses/\` holds the
notices of the libraries built into the program.
EOF
  jq -n --arg name "$name" --arg version "$version" --arg os "$os" --arg cpu "$cpu" \
        --argjson common "$(npm_common_fields)" '{ name: $name, version: $version } + $common + {
    os: [$os],
    cpu: [$cpu],
    files: ["bin/", "licenses/"]
  }' >"$dir/package.json"
  npm_pack "$dir" "$out"
}

npm_common_fields() {
  jq -n --arg source "$channels_source" --arg description "$channels_description" '{
    description: $description,
    license: "Apache-2.0",
    repository: { type: "git", url: ("git+" + $source + ".git") },
    keywords: ["mcp", "mcp-server", "security", "threat-intelligence", "cli"],
    engines: { node: ">=18" }
  }'
}

# The project's license, where the sources hold one.
npm_license() {
  [ ! -e LICENSE ] || cp LICENSE "$1/"
}

npm_pack() {
  npm pack --ignore-scripts --silent --pack-destination "$2" "$1" >/dev/null
}

# oci_archive STAGE OUT VERSION STAMP: OUT/ulvenark-VERSION-oci.tar, an OCI
# image layout whose index names one image for linux/amd64 and linux/arm64:
# the static program alone on an empty base, with Debian's certificate roots
# in the hashed folder that the program reads, run as a user who is not root.
# Written by hand (the layout is a few JSON files and tar archives named by
# their digests), with the time STAMP, so that it is reproducible.
oci_archive() {
  local stage=$1 out=$2 version=$3 stamp=$4 work
  work=$(mktemp -d)
  mkdir -p "$work/layout/blobs/sha256"
  oci_certificates "$work/certs"
  local amd64 arm64
  amd64=$(oci_image "$work" "$version" "$stamp" amd64 "$stage/ulvenark-$version-linux-x86_64")
  arm64=$(oci_image "$work" "$version" "$stamp" arm64 "$stage/ulvenark-$version-linux-aarch64")
  local index
  index=$(oci_blob "$work" "$(jq -cjn --argjson amd64 "$amd64" --argjson arm64 "$arm64" '{
    schemaVersion: 2,
    mediaType: "application/vnd.oci.image.index.v1+json",
    manifests: [
      ($amd64 + { platform: { architecture: "amd64", os: "linux" } }),
      ($arm64 + { platform: { architecture: "arm64", os: "linux", variant: "v8" } })
    ]
  }')" application/vnd.oci.image.index.v1+json)
  jq -cjn --argjson index "$index" --arg version "$version" \
    '{ schemaVersion: 2, mediaType: "application/vnd.oci.image.index.v1+json",
       manifests: [$index + { annotations: { "org.opencontainers.image.ref.name": ("ulvenark:" + $version) } }] }' \
    >"$work/layout/index.json"
  printf '{"imageLayoutVersion":"1.0.0"}' >"$work/layout/oci-layout"
  oci_tar "$work/layout" "$stamp" >"$out/ulvenark-$version-oci.tar"
  rm -rf "$work"
}

# oci_certificates FOLDER: the roots of Debian's ca-certificates as a hashed
# folder (etc/ssl/certs/HASH.N, the certificates themselves rather than
# links), and the package's notice.
oci_certificates() {
  local certs=$1/etc/ssl/certs cert hash n
  mkdir -p "$certs" "$1/usr/share/doc/ca-certificates"
  cp /usr/share/doc/ca-certificates/copyright "$1/usr/share/doc/ca-certificates/"
  for cert in $(find /usr/share/ca-certificates/mozilla -name '*.crt' | LC_ALL=C sort); do
    hash=$(openssl x509 -noout -subject_hash -in "$cert")
    n=0
    while [ -e "$certs/$hash.$n" ]; do n=$((n + 1)); done
    install -m 644 "$cert" "$certs/$hash.$n"
  done
}

# oci_image WORK VERSION STAMP ARCH STAGED: the image of one platform's
# staged program; prints the descriptor of its manifest.
oci_image() {
  local work=$1 version=$2 stamp=$3 arch=$4 staged=$5
  local root=$work/root-$arch
  cp -a "$work/certs" "$root"
  install -D -m 755 "$staged/bin/ulvenark" "$root/usr/bin/ulvenark"
  mkdir -p "$root/usr/share/doc/ulvenark"
  cp -r "$staged/licenses" "$root/usr/share/doc/ulvenark/licenses"
  [ ! -e LICENSE ] || cp LICENSE "$root/usr/share/doc/ulvenark/"
  oci_tar "$root" "$stamp" >"$work/layer.tar"
  local diff_id layer config created
  diff_id=sha256:$(sha256sum <"$work/layer.tar" | cut -d' ' -f1)
  gzip -9n <"$work/layer.tar" >"$work/layer.tar.gz"
  layer=$(oci_blob "$work" "$work/layer.tar.gz" application/vnd.oci.image.layer.v1.tar+gzip file)
  created=$(date -u -d "@$stamp" +%Y-%m-%dT%H:%M:%SZ)
  config=$(oci_blob "$work" "$(jq -cjn --arg arch "$arch" --arg diff_id "$diff_id" --arg created "$created" \
      --argjson labels "$(oci_labels "$version" "$created")" '{
    created: $created,
    architecture: $arch,
    os: "linux",
    config: {
      User: "65532:65532",
      Entrypoint: ["/usr/bin/ulvenark"],
      Env: ["PATH=/usr/bin"],
      WorkingDir: "/",
      Labels: $labels
    },
    rootfs: { type: "layers", diff_ids: [$diff_id] },
    history: [{ created: $created, created_by: "scripts/release" }]
  } + (if $arch == "arm64" then { variant: "v8" } else {} end)')" application/vnd.oci.image.config.v1+json)
  oci_blob "$work" "$(jq -cjn --argjson config "$config" --argjson layer "$layer" \
      --argjson labels "$(oci_labels "$version" "$created")" '{
    schemaVersion: 2,
    mediaType: "application/vnd.oci.image.manifest.v1+json",
    config: $config,
    layers: [$layer],
    annotations: $labels
  }')" application/vnd.oci.image.manifest.v1+json
}

oci_labels() {
  jq -cn --arg version "$1" --arg created "$2" --arg source "$channels_source" \
         --arg description "$channels_description" '{
    "org.opencontainers.image.title": "ulvenark",
    "org.opencontainers.image.description": $description,
    "org.opencontainers.image.version": $version,
    "org.opencontainers.image.created": $created,
    "org.opencontainers.image.source": $source,
    "org.opencontainers.image.licenses": "Apache-2.0"
  }'
}

# oci_blob WORK CONTENT MEDIATYPE [file]: stores CONTENT (or, with "file", the
# file named CONTENT) under its digest; prints its descriptor.
oci_blob() {
  local work=$1 media=$3 file digest
  file=$(mktemp -p "$work")
  if [ "${4:-}" = file ]; then mv "$2" "$file"; else printf '%s' "$2" >"$file"; fi
  digest=$(sha256sum <"$file" | cut -d' ' -f1)
  jq -cjn --arg media "$media" --arg digest "sha256:$digest" --argjson size "$(stat -c %s "$file")" \
    '{ mediaType: $media, digest: $digest, size: $size }'
  mv "$file" "$work/layout/blobs/sha256/$digest"
}

# oci_tar FOLDER STAMP: the folder's contents as a tar archive on standard
# output, in a fixed order, readable by all, owned by root, with the time
# STAMP.
oci_tar() {
  chmod -R u=rwX,go=rX "$1"
  (cd "$1" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort |
     tar --no-recursion --owner=0 --group=0 --numeric-owner --mtime="@$2" -cf - -T -)
}
