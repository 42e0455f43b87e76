#!/bin/sh
# Makes the self-signed certificate the update tests' https stand-in presents (for 127.0.0.1).
# No system trusts it, which is the point: a check against it must fail. Run once; the output
# is committed.
set -e
cd "$(dirname "$0")"
openssl req -x509 -newkey rsa:2048 -nodes -days 36500 -subj "/CN=127.0.0.1" \
    -addext "subjectAltName=IP:127.0.0.1" -keyout untrusted-key.pem -out untrusted-cert.pem
