#!/usr/bin/env bash
# Set-up keeps whichever libcurl development flavour a machine has: installing another would make
# apt remove the one there, and break what the user builds against it. The package query is
# replaced by a table of machines; nothing is installed or removed.
set -u
ROOT="${1:?the project root}"
cd "$ROOT" || exit 2
# shellcheck source=../../scripts/common.sh
source scripts/common.sh

failures=0
installed=""
deb_installed() { [[ " $installed " == *" $1 "* ]]; }

# machine (installed packages) | the curl package set-up wants | what it would install
check()
{
    installed="$1"
    local want got missing
    got=$(curl_dev_package)
    missing=$(missing_deps | tr '\n' ' ' | sed 's/ $//')
    want="$2"
    if [ "$got" != "$want" ] || [ "$missing" != "$3" ]; then
        echo "FAIL: with [$1]: chose '$got' (want '$want'), would install [$missing] (want [$3])"
        failures=$((failures + 1))
    fi
}

all_but_curl="${DEB_PACKAGES[*]}"
check "$all_but_curl libcurl4-openssl-dev" libcurl4-openssl-dev ""
check "$all_but_curl libcurl4-gnutls-dev" libcurl4-gnutls-dev ""
check "$all_but_curl libcurl4-nss-dev" libcurl4-nss-dev ""
check "$all_but_curl" libcurl4-gnutls-dev "libcurl4-gnutls-dev"
check "libcurl4-openssl-dev" libcurl4-openssl-dev "$all_but_curl"
check "" libcurl4-gnutls-dev "$all_but_curl libcurl4-gnutls-dev"

# A name that merely contains another's is not that package.
check "$all_but_curl libcurl4-openssl-dev-extra" libcurl4-gnutls-dev "libcurl4-gnutls-dev"

# No flavour is listed among the fixed packages: each would be installed whatever is there.
for p in "${DEB_PACKAGES[@]}"; do
    case "$p" in libcurl*) echo "FAIL: $p is installed on every machine"; failures=$((failures + 1)) ;; esac
done

# This machine: the real query agrees with dpkg about the flavour it has.
unset -f deb_installed
source scripts/common.sh
here=$(curl_dev_package)
if ! dpkg-query -W -f='${Status}' "$here" 2>/dev/null | grep -q "install ok installed"; then
    if dpkg-query -W -f='${Package} ${Status}\n' 'libcurl4-*-dev' 2>/dev/null | grep -q "install ok installed"; then
        echo "FAIL: chose $here on a machine that has another flavour"; failures=$((failures + 1))
    fi
fi

[ "$failures" -eq 0 ] && echo "ok"
exit $((failures > 0))
