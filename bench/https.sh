#!/usr/bin/env bash
# Whole-process time and peak memory of one `ulvenark email` request over
# HTTPS to the stand-in, side by side with curl making the same request. Both
# trust the test CA the way they trust any public root: it is added to a copy
# of the system's roots (the bundle and the hashed folder), bound over
# /etc/ssl/certs in a mount namespace of this script's own. Needs an
# optimised build and root or user namespaces for the mount.
. "$(dirname "$0")/lib/preamble.sh"
ca=tests/fixtures/tls

if [ -z "${PRIVATE_ROOTS:-}" ]; then
  roots=$(mktemp -d)
  on_exit "rm -rf '$roots'"
  cp -a /etc/ssl/certs/. "$roots"
  cp "$ca/cert.pem" "$roots/ulvenark-test-ca.pem"
  cat "$ca/cert.pem" >>"$roots/ca-certificates.crt"
  openssl rehash "$roots" 2>/dev/null  # the bundle is skipped, as it should be
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(--map-root-user)
  PRIVATE_ROOTS=$roots unshare --mount "${as_root[@]}" "$0"
  exit
fi

mount --bind "$PRIVATE_ROOTS" /etc/ssl/certs
. scripts/lib/stand-in.sh
start_stand_in "$build" --tls "$ca/cert.pem" "$ca/key.pem"
unset SSL_CERT_FILE SSL_CERT_DIR

ours="$build/ulvenark email a@b.example"
theirs="curl -s -f -A ulvenark-cli/1.1.0 $ULVENARK_URL/api/v1/email?q=a%40b.example"
if ! { $ours && $theirs; } >/dev/null; then
  echo "a request over HTTPS failed" >&2
  exit 1
fi
versus_curl https 20 300 "$ours" "$theirs"
