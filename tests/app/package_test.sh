#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as Debian's tools see it: scripts/make_package.sh builds
# it (a Release build in its own folder), lintian finds no error in it, it
# holds exactly the files it should with the fields it should, both programs
# run from it unpacked, and man and bash read its pages and completion.
#
#   tests/app/package_test.sh [BUILD_DIR]      (default: build-package)
set -euo pipefail
cd "$(dirname "$0")/../.."
dir=${1:-build-package}
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
started=$SECONDS

deb=$(scripts/make_package.sh "$dir" | tail -n 1)
echo "package: $deb (built in $((SECONDS - started)) s)"
version=$(dpkg-deb -f "$deb" Version)

# Every file, and no other: a file staged by mistake (a compiled MIME
# database, a test program) shows here.
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
expected="usr/bin/kavrell
usr/bin/kavrell-cli
usr/share/applications/kavrell.desktop
usr/share/bash-completion/completions/kavrell
usr/share/bash-completion/completions/kavrell-cli
usr/share/doc/kavrell/changelog.gz
usr/share/doc/kavrell/copyright
usr/share/icons/hicolor/scalable/apps/kavrell.svg
usr/share/kavrell/world-land-50m.kvmap
usr/share/man/man1/kavrell-cli.1.gz
usr/share/man/man1/kavrell.1.gz
usr/share/mime/packages/kavrell-kiss-log.xml"
got=$(cd "$root" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
[ "$got" = "$expected" ] || fail "the package holds other files than expected:
$(diff <(echo "$expected") <(echo "$got") || true)"

# The control fields: the section, and the libraries found by dpkg-shlibdeps.
[ "$(dpkg-deb -f "$deb" Section)" = hamradio ] || fail "Section is $(dpkg-deb -f "$deb" Section)"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libqt6core6 libqt6widgets6 libqt6serialport6 libacl1; do
  tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/ .*//' | grep -qxF "$library" || fail "Depends lacks $library: $depends"
done

# Both programs run from the unpacked tree (their libraries are the
# system's), stripped and hardened as they are.
# Both name the version of the package, the same build and the licence.
cli_version=$("$root/usr/bin/kavrell-cli" --version)
grep -qE "^Kavrell $version( |\$)" <<<"$cli_version" || fail "kavrell-cli --version does not print Kavrell $version: $cli_version"
grep -q "GPL-3.0-or-later" <<<"$cli_version" || fail "kavrell-cli --version names no licence: $cli_version"
[ "$("$root/usr/bin/kavrell" --version 2>/dev/null)" = "$cli_version" ] ||
  fail "kavrell --version does not print what kavrell-cli --version prints"
# The licence, in Debian's machine-readable form, and the file types claimed.
grep -qx "License: GPL-3.0-or-later" "$root/usr/share/doc/kavrell/copyright" ||
  fail "the copyright file names no GPL-3.0-or-later licence"
! grep -q "PLACEHOLDER" "$root/usr/share/doc/kavrell/copyright" || fail "the copyright file holds a placeholder"
! grep -q '^MimeType=.*text/plain' "$root/usr/share/applications/kavrell.desktop" ||
  fail "the menu entry claims every text file"
# The manual page names the package's own paths.
if command -v man >/dev/null; then
  man -l "$root/usr/share/man/man1/kavrell.1.gz" 2>/dev/null | grep -qF "/usr/share/kavrell/world" ||
    fail "kavrell.1 does not name /usr/share/kavrell"
fi
rows=$("$root/usr/bin/kavrell-cli" -q --text samples/archive.log --csv - | wc -l)
[ "$rows" -gt 10 ] || fail "the packaged kavrell-cli decodes samples/archive.log to $rows CSV lines"

# man renders both pages from the package, without a warning.
if command -v man >/dev/null; then
  for page in kavrell kavrell-cli; do
    file=$root/usr/share/man/man1/$page.1.gz
    man -l "$file" 2>/dev/null | grep -qE "^ *$page +- " || fail "man -l $page.1.gz shows no NAME line"
    warnings=$(man --warnings -E UTF-8 -l -Tutf8 -Z "$file" 2>&1 >/dev/null || true)
    [ -z "$warnings" ] || fail "$page.1.gz: man warns: $warnings"
  done
else
  echo "SKIP: man is not installed (apt-get install man-db)"
fi

# bash-completion finds the completion of both programs where the package puts it.
if [ -r /usr/share/bash-completion/bash_completion ]; then
  for program in kavrell kavrell-cli; do
    bash -c 'source /usr/share/bash-completion/bash_completion
             source "$1" && complete -p "$2"' _ "$root/usr/share/bash-completion/completions/$program" "$program" \
      >/dev/null 2>&1 || fail "the completion file $program defines no completion of $program"
  done
else
  echo "SKIP: bash-completion is not installed (apt-get install bash-completion)"
fi

# Debian's own checks. Errors fail the test; warnings are shown.
if command -v lintian >/dev/null; then
  lintian_started=$SECONDS
  if ! lintian --fail-on error --allow-root "$deb"; then
    fail "lintian reports errors"
  fi
  echo "lintian: $((SECONDS - lintian_started)) s"
else
  echo "SKIP: lintian is not installed (apt-get install lintian); the package was not checked by it"
fi

echo "package test: $((SECONDS - started)) s"
[ "$failures" -eq 0 ] || exit 1
echo "PASS"
