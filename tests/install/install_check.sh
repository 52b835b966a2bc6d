#!/usr/bin/env bash
# install_check.sh BUILD VERSION SOURCE: installs BUILD into a temporary prefix and checks that
# exactly the program's files land there, that the desktop entry and the AppStream metadata
# pass their validators, and that the programs, the metadata and the man pages agree on VERSION.
set -euo pipefail
build="$1" version="$2" source="$3"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install check: $*" >&2; exit 1; }
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

cmake --install "$build" --prefix "$prefix" >/dev/null
id=fr.tatamix.Tatamix
expected="bin/tatamix
bin/tatamix-admin
share/bash-completion/completions/tatamix-admin
libexec/tatamix/tatamix-print
share/applications/$id.desktop
share/icons/hicolor/128x128/apps/$id.png
share/icons/hicolor/16x16/apps/$id.png
share/icons/hicolor/22x22/apps/$id.png
share/icons/hicolor/24x24/apps/$id.png
share/icons/hicolor/256x256/apps/$id.png
share/icons/hicolor/32x32/apps/$id.png
share/icons/hicolor/48x48/apps/$id.png
share/icons/hicolor/64x64/apps/$id.png
share/icons/hicolor/scalable/apps/$id.svg
share/man/man1/tatamix-admin.1
share/man/man1/tatamix.1
share/metainfo/$id.metainfo.xml
share/tatamix/codes_postaux.txt
share/tatamix/document_rules.txt
share/tatamix/grade_rules.txt"
actual="$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)"
[ "$actual" = "$(LC_ALL=C sort <<<"$expected")" ] || fail "installed tree differs:
$(diff <(LC_ALL=C sort <<<"$expected") <(printf '%s\n' "$actual") || true)"

# Each PNG is the size its folder names (width and height from the IHDR chunk).
for png in "$prefix"/share/icons/hicolor/*x*/apps/$id.png; do
  size="$(basename "$(dirname "$(dirname "$png")")")"
  [ "$(head -c 8 "$png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
  w=$((16#$(od -An -tx1 -j16 -N4 "$png" | tr -d ' \n')))
  h=$((16#$(od -An -tx1 -j20 -N4 "$png" | tr -d ' \n')))
  [ "${w}x${h}" = "$size" ] || fail "$png is ${w}x${h}, not $size"
done

desktop="$prefix/share/applications/$id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate refused $desktop"
grep -qx 'Name=Tatamix' "$desktop" || fail "no Name=Tatamix"
grep -qx 'Categories=Office;Database;' "$desktop" || fail "no Categories=Office;Database;"
grep -q '^Comment\[fr\]=.*adhérents' "$desktop" || fail "no French Comment"
grep -qx 'Exec=tatamix' "$desktop" || fail "Exec is not the installed tatamix"
grep -qx "Icon=$id" "$desktop" || fail "Icon does not name the installed icon"
# The window's class is the application's name (QCoreApplication::applicationName).
grep -qx "StartupWMClass=Tatamix" "$desktop" || fail "StartupWMClass is not the window's class"

# The stand-in addresses are set once, in CMake; the Debian files repeat them and must agree.
grep -q "<project_license>GPL-3.0-or-later</project_license>" "$prefix/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo does not say GPL-3.0-or-later"
grep -qx "Homepage: https://$(cache TATAMIX_HOMEPAGE_HOST)/" "$source/debian/control" || fail "debian/control Homepage"
grep -qx "Maintainer: $(cache TATAMIX_CONTACT)" "$source/debian/control" || fail "debian/control Maintainer"
grep -qx "Upstream-Contact: $(cache TATAMIX_CONTACT)" "$source/debian/copyright" || fail "debian/copyright contact"
grep -q "^ -- $(cache TATAMIX_CONTACT)  " "$source/debian/changelog" || fail "debian/changelog signer"
head -1 "$source/debian/changelog" | grep -q "^tatamix ($version) " || fail "debian/changelog is not at $version"

metainfo="$prefix/share/metainfo/$id.metainfo.xml"
appstreamcli validate --no-net "$metainfo" >/dev/null || { appstreamcli validate --no-net "$metainfo"; fail "appstreamcli refused $metainfo"; }
grep -q "<release version=\"$version\" date=\"[0-9]\{4\}-[0-9]\{2\}-[0-9]\{2\}\"" "$metainfo" || fail "no release $version"
grep -q '<summary xml:lang="fr">' "$metainfo" || fail "no French summary"
grep -q '<p xml:lang="fr">' "$metainfo" || fail "no French description"
# Screenshots are named only once published (TATAMIX_SCREENSHOTS_URL), each one of docs/screenshots/.
shots="$(grep -o '<image>[^<]*</image>' "$metainfo" | sed 's|.*/\([^/<]*\)</image>|\1|' || true)"
if [ -z "$(cache TATAMIX_SCREENSHOTS_URL)" ]; then
  [ -z "$shots" ] || fail "screenshots named without an address where they are published"
fi
for shot in $shots; do
  [ -f "$source/docs/screenshots/$shot" ] || fail "screenshot $shot is not in docs/screenshots/"
done

# The installed programs, the metadata and the man pages carry the one version.
[ "$(QT_QPA_PLATFORM=offscreen "$prefix/bin/tatamix" --version)" = "tatamix $version" ] || fail "tatamix --version"
[ "$("$prefix/bin/tatamix-admin" --version)" = "tatamix-admin $version" ] || fail "tatamix-admin --version"
# print runs in the helper under libexec, found from the installed tatamix-admin.
"$prefix/bin/tatamix-admin" init --data "$prefix/data" >/dev/null || fail "tatamix-admin init"
"$prefix/bin/tatamix-admin" print --report belts --data "$prefix/data" --pdf "$prefix/belts.pdf" | grep -q '"pages":1' ||
  fail "tatamix-admin print"
rm -rf "$prefix/data" "$prefix/belts.pdf"
# A command line the program does not take is refused before any window or file.
for args in "--data" "--data a --data b" "--bogus"; do
  status=0
  # shellcheck disable=SC2086
  QT_QPA_PLATFORM=offscreen HOME="$prefix" "$prefix/bin/tatamix" $args 2>/dev/null || status=$?
  [ "$status" = 2 ] || fail "tatamix $args exited $status, not 2"
done
[ ! -e "$prefix/Tatamix" ] || fail "a refused command line created a data folder"
for page in tatamix tatamix-admin; do
  head -1 "$prefix/share/man/man1/$page.1" | grep -q "\"Tatamix $version\"" || fail "$page.1 does not carry $version"
done
