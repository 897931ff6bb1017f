#!/usr/bin/env bash
# Builds the Debian packages dorvanik and dorvanik-service from this checkout and checks them with
# lintian. Installs what is missing first: the packaging tools (tools/debian-packaging-packages.txt)
# and the build dependencies that debian/control names.
# The tracked and new files of the checkout (not the build folders) are copied to
# build-deb/dorvanik-VERSION/, built there with dpkg-buildpackage, and the packages land in
# build-deb/ ($DORVANIK_DEB_OUT sets another folder). Exits non-zero when the build fails or
# lintian reports an error or a warning.
set -euo pipefail
source "$(dirname "$0")/../tools/setup.sh"
out="${DORVANIK_DEB_OUT:-$ROOT/build-deb}"
started=$(date +%s)

dorvanik_install_packages "$ROOT/tools/debian-packaging-packages.txt"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

version=$(dpkg-parsechangelog -l "$ROOT/debian/changelog" -S Version)
tree="$out/dorvanik-$version"
mkdir -p "$out"
rm -rf "$tree" "$out"/dorvanik*_"$version"_*.deb "$out"/dorvanik_"$version"_*.{changes,buildinfo}
mkdir -p "$tree"
git -C "$ROOT" ls-files -z --cached --others --exclude-standard |
    (cd "$ROOT" && tar --null --no-recursion -T - -cf -) | tar -xf - -C "$tree"

commit=$(git -C "$ROOT" rev-parse HEAD)
rm -f "$out/built-from"

cd "$tree"
if ! dpkg-checkbuilddeps 2>/dev/null; then
    echo "Installing the build dependencies of debian/control"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -q ./
fi
# Repeated builds reuse compiled objects when ccache is there; the tree's path stays the same.
if command -v ccache >/dev/null; then
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_BASEDIR="$out"
fi
export DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}"
nice -n 10 dpkg-buildpackage -us -uc -b
built=$(date +%s)
cd "$out"
rm -rf "$tree"
# The commit the packages were built from, so that a check never tries packages of another one.
echo "$commit" >"$out/built-from"

echo "== lintian"
changes="$out/dorvanik_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).changes"
status=0
lintian --display-info --fail-on error,warning "$changes" || status=$?
echo "Built in $((built - started)) s:"
ls -1 "$out"/*_"$version"_*.deb
exit $status
