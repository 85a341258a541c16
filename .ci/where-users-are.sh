#!/usr/bin/env bash
# The shipped programs where users run them, and the README's first command
# as a user on a fresh machine runs it:
#   - the x86-64 program of the amd64 .tar.gz in an empty root, holding only
#     the program and the example source: no loader, no library, no /dev;
#   - the same program in a Debian 11 root, and the amd64 .deb installed
#     there with dpkg, whose installed program converts there too;
#   - the aarch64 program of the arm64 .tar.gz in an empty root under
#     qemu-aarch64-static, and the same program in the arm64 .deb;
#   - the README's first command, word for word from the README, on a fresh
#     clone of this checkout in a fresh Debian 12 root where only what the
#     README tells a user to install was installed, the way it says.
# Each program converts the example byte for byte with status 0, then meets
# a bad field: status 64, the diagnostic naming the source by its full name
# in the root, and a traceback naming the reading routine, the run's own and
# main, in that order, in the program's own Image.
#
# The Debian roots are made with mmdebstrap (minbase) from the Debian
# registry once and kept as tarballs in the cache folder, one per suite,
# variant and processor; every run unpacks a fresh copy, so no run sees
# another's changes. A missing cache is made anew. The script runs in a
# mount namespace of its own: every mount it makes ends with it, even when
# it is killed, and is unmounted before the roots are removed.
#
#   .ci/where-users-are.sh
#
# Environment: ZEPH_PACKAGE_DIR (default build/packages): the folder of the
# packages (zeph2morva_VERSION_amd64.deb, zeph2morva_VERSION_arm64.deb,
# zeph2morva-VERSION-linux-amd64.tar.gz, zeph2morva-VERSION-linux-arm64.tar.gz
# and SHA256SUMS); ZEPH_CI_CACHE (default ~/.cache/zeph2morva-ci): where the
# roots are kept; ZEPH_JOBS (default: the machine's cores): the processors
# the README's build may use (its own -j"$(nproc)" counts them).
set -euo pipefail
script=$(realpath "$0")
cd "$(dirname "$script")/.."

# Started again in a mount namespace of its own, whose mounts no process
# outside it sees, and which goes, with every mount in it, when the last
# process in it ends, however it ends. The script itself stays the process
# its caller started, so a signal sent to it reaches it.
if [[ ${ZEPH_ROOTS_OWN_MOUNTS:-} != 1 ]]; then
  exec env ZEPH_ROOTS_OWN_MOUNTS=1 unshare --mount --propagation private -- bash "$script" "$@"
fi

. .ci/common.sh
bash .ci/install-missing.sh mmdebstrap qemu-user-static git

repository=$PWD
packages=$(realpath -m "${ZEPH_PACKAGE_DIR:-build/packages}")
cache="${ZEPH_CI_CACHE:-${HOME:-/root}/.cache/zeph2morva-ci}/roots"
mirror=http://deb.debian.org/debian
source_name=ZEPH-data-A-sept08.txt
target_name=out-MORVA-A-sept08.txt
example_source=$repository/examples/$source_name
example_target=$repository/examples/$target_name
# What a program inside a root sees of the environment: nothing of this
# machine's but a search path; the traceback left on.
root_env=(env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8)

fail() {
  echo "where users are: $*"
  exit 1
}

work=$(mktemp -d /tmp/zeph-roots.XXXXXX)
mounts=()
# A root's tarball being made in the cache, removed if the run stops first.
making=
# The process group of the long command under way (making a root, apt, the
# README's build), started by run_waited.
waited=

# run_waited COMMAND...: runs the command in a process group of its own and
# waits for it, so that a run stopped by a signal can end that command, and
# every process it started, before the roots are unmounted and removed.
run_waited() {
  setsid "$@" <&0 &
  waited=$!
  local status=0
  wait "$waited" || status=$?
  waited=
  return "$status"
}

# Ends the command under way, if any: asked first, killed after 10 s.
end_waited() {
  [[ -n $waited ]] || return 0
  kill -TERM -- "-$waited" 2>/dev/null || true
  local tries
  for ((tries = 0; tries < 100; tries++)); do
    kill -0 -- "-$waited" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL -- "-$waited" 2>/dev/null || true
  wait "$waited" 2>/dev/null || true
  waited=
}

# Unmounts what this script mounted, the last first, then removes the
# roots, never crossing into a mount that is still there.
cleanup() {
  local index
  end_waited
  [[ -z $making ]] || rm -f "$making"
  for ((index = ${#mounts[@]} - 1; index >= 0; index--)); do
    umount "${mounts[index]}" 2>/dev/null || umount --lazy "${mounts[index]}" || true
  done
  mounts=()
  if grep -q " $work/" /proc/self/mountinfo; then
    echo "where users are: a mount under $work is left; $work is not removed"
    return
  fi
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The packages, and the version their names carry.
if [[ -f build/generated/zeph2morva_version.h ]]; then
  version=$(sed -n 's/^#define ZEPH2MORVA_VERSION "\(.*\)"$/\1/p' build/generated/zeph2morva_version.h)
else
  version=$(find "$packages" -maxdepth 1 -name 'zeph2morva_*_amd64.deb' -printf '%f\n' 2>/dev/null |
    sed -n 's/^zeph2morva_\(.*\)_amd64\.deb$/\1/p' | head -n 1)
fi
[[ -n $version ]] || fail "no version: neither build/generated/zeph2morva_version.h nor a zeph2morva_VERSION_amd64.deb in $packages"
deb_amd64=$packages/zeph2morva_${version}_amd64.deb
deb_arm64=$packages/zeph2morva_${version}_arm64.deb
tgz_amd64=$packages/zeph2morva-$version-linux-amd64.tar.gz
tgz_arm64=$packages/zeph2morva-$version-linux-arm64.tar.gz
missing=()
for file in "$deb_amd64" "$deb_arm64" "$tgz_amd64" "$tgz_arm64" "$packages/SHA256SUMS"; do
  [[ -f $file ]] || missing+=("$(basename "$file")")
done
((${#missing[@]} == 0)) || fail "$packages lacks ${missing[*]} (version $version; .ci/packages.sh makes them)"
(cd "$packages" && sha256sum --quiet --check SHA256SUMS) || fail "the packages in $packages do not match their SHA256SUMS"

# The program of a .tar.gz, into FILE: the one file named bin/zeph2morva.
program_of() {  # TARBALL FILE
  local member
  member=$(tar -tzf "$1" | grep -E '(^|/)bin/zeph2morva$') || fail "$(basename "$1") holds no bin/zeph2morva"
  [[ $(wc -l <<<"$member") == 1 ]] || fail "$(basename "$1") holds more than one bin/zeph2morva"
  tar -xzOf "$1" "$member" >"$2"
  chmod 755 "$2"
}

# The processor an ELF file is for, from its header's machine field.
elf_machine() {
  case $(od -An -tx1 -j18 -N2 "$1" | tr -d ' ') in
    3e00) echo x86-64 ;;
    b700) echo aarch64 ;;
    *) echo unknown ;;
  esac
}

# The cached tarball of a Debian root of SUITE (minbase, amd64) in
# root_tarball, made and timed when missing. Made under a temporary name and
# renamed when whole, so a run stopped while making it leaves no half root.
find_root_tarball() {  # SUITE
  root_tarball=$cache/debian-$1-minbase-amd64.tar
  [[ -s $root_tarball ]] && return
  mkdir -p "$cache"
  local started=$SECONDS
  making=$(mktemp "$cache/making-$1.XXXXXX")
  echo "== making the Debian $1 root (minbase) from $mirror"
  run_waited mmdebstrap --quiet --variant=minbase --architectures=amd64 --format=tar "$1" "$making" "$mirror" ||
    fail "mmdebstrap could not make the Debian $1 root"
  mv -f "$making" "$root_tarball"
  making=
  echo "made the Debian $1 root in $((SECONDS - started)) s: $root_tarball ($(du -h "$root_tarball" | cut -f1))"
}

# A fresh root of SUITE in DIR, from the cache; a cached tarball that no
# longer unpacks is made anew once.
fresh_root() {  # SUITE DIR
  local started=$SECONDS
  find_root_tarball "$1"
  mkdir "$2"
  if ! tar -xf "$root_tarball" -C "$2" --numeric-owner 2>"$work/unpack.err"; then
    cat "$work/unpack.err"
    echo "the cached Debian $1 root does not unpack: making it anew"
    rm -rf --one-file-system "$2" && rm -f "$root_tarball"
    find_root_tarball "$1"
    mkdir "$2"
    tar -xf "$root_tarball" -C "$2" --numeric-owner || fail "the Debian $1 root just made does not unpack"
  fi
  echo "a fresh Debian $1 root ($(cat "$2/etc/debian_version")) in $((SECONDS - started)) s"
}

good_line_count=$(wc -l <"$example_source")
# A source whose first line has a letter in the J of its first state.
bad_source=$work/bad-source
printf '       x  1  2  2  0  2   0    A                        12.3456789\r\n' >"$bad_source"

# Runs RUN... with the root's environment, standard input the null device
# whether or not the caller has one, and what it writes in $out and $err;
# a run that has not ended within a minute is stopped (status 124).
run_in_root() {
  timeout 60 "${root_env[@]}" "$@" </dev/null >"$out" 2>"$err"
}

# Runs the program with RUN... (a command run on this machine, in the
# folder FOLDER of ROOT as the root sees it), on the example and then on
# the bad source, and checks the target's, the source's and standard
# error's bytes and the status of each.
check_program() {  # LABEL ROOT FOLDER RUN...
  local label=$1 root=$2 folder=$3
  shift 3
  local here=$root$folder status out=$work/stdout err=$work/stderr
  mkdir -p "$here"

  cp "$example_source" "$here/$source_name"
  rm -f "$here/$target_name"
  status=0
  run_in_root "$@" || status=$?
  [[ $status == 0 ]] || { cat -A "$err"; fail "$label: the example ended with status $status"; }
  [[ ! -s $err && ! -s $out ]] || { cat -A "$out" "$err"; fail "$label: the example's run wrote to standard output or error"; }
  cmp "$here/$target_name" "$example_target" || fail "$label: the example's target differs from examples/$target_name"
  cmp "$here/$source_name" "$example_source" || fail "$label: the example's source changed"

  cp "$bad_source" "$here/$source_name"
  rm -f "$here/$target_name"
  status=0
  run_in_root "$@" || status=$?
  [[ ! -s $out ]] || { cat -A "$out"; fail "$label: the bad field's run wrote to standard output"; }
  [[ $status == 64 ]] || { cat -A "$err"; fail "$label: the bad field ended with status $status, not 64"; }
  local path=$folder/$source_name
  [[ $folder == / ]] && path=/$source_name
  cmp -s <(head -n 1 "$err") \
    <(printf 'forrtl: severe (64): input conversion error, unit 55, file %s\r\r\n' "$path") ||
    { cat -A "$err"; fail "$label: the diagnostic's first line is not the one expected"; }
  cmp -s <(sed -n 2p "$err") \
    <(printf 'Image              PC        Routine            Line        Source             \r\n') ||
    { cat -A "$err"; fail "$label: the traceback's heading is not the one expected"; }
  local frames
  frames=$(tr -d '\r' <"$err" | tail -n +3 |
    sed -n 's/^zeph2morva  *[0-9A-F]\{8,16\}  *\([A-Za-z_][A-Za-z_0-9]*\)  *Unknown  *Unknown *$/\1/p' |
    head -n 3 | tr '\n' ' ')
  [[ $frames == "readSourceLine runConversion main " ]] ||
    { cat -A "$err"; fail "$label: the traceback's first named frames are '$frames'"; }
  [[ -f $here/$target_name && ! -s $here/$target_name ]] || fail "$label: the bad source left a target of $(stat -c %s "$here/$target_name" 2>/dev/null) bytes"
  cmp "$here/$source_name" "$bad_source" || fail "$label: the bad source changed"
  echo "$label: the example converted byte for byte ($good_line_count source lines), a bad field gave 64, its diagnostic and traceback"
}

stage_started=$SECONDS
part_started=$SECONDS
echo "== the x86-64 program of $(basename "$tgz_amd64") in an empty root"
program_of "$tgz_amd64" "$work/zeph2morva-amd64"
[[ $(elf_machine "$work/zeph2morva-amd64") == x86-64 ]] || fail "$(basename "$tgz_amd64")'s program is not for x86-64"
empty=$work/empty-amd64
mkdir "$empty"
cp "$work/zeph2morva-amd64" "$empty/zeph2morva"
check_program "empty root, x86-64" "$empty" / chroot "$empty" /zeph2morva
echo "the root held: $(cd "$empty" && find . -mindepth 1 | sort | tr '\n' ' ')"
echo "empty root, x86-64: $((SECONDS - part_started)) s"

part_started=$SECONDS
echo "== the x86-64 program and $(basename "$deb_amd64") in a Debian 11 root"
bullseye=$work/bullseye
fresh_root bullseye "$bullseye"
cp "$work/zeph2morva-amd64" "$bullseye/usr/local/bin/zeph2morva"
check_program "Debian 11 root, the .tar.gz's program" "$bullseye" /srv/run \
  chroot "$bullseye" /bin/sh -c 'cd /srv/run && exec /usr/local/bin/zeph2morva'
rm "$bullseye/usr/local/bin/zeph2morva"
cp "$deb_amd64" "$bullseye/tmp/"
status=0
run_waited "${root_env[@]}" chroot "$bullseye" dpkg -i "/tmp/$(basename "$deb_amd64")" || status=$?
[[ $status == 0 ]] || fail "dpkg -i of $(basename "$deb_amd64") in the Debian 11 root ended with status $status"
installed=$("${root_env[@]}" chroot "$bullseye" dpkg-query -W -f '${Status} ${Version}' zeph2morva) ||
  fail "dpkg does not know zeph2morva after its install"
[[ $installed == "install ok installed $version" ]] || fail "the Debian 11 root's dpkg says zeph2morva is '$installed'"
check_program "Debian 11 root, the .deb's /usr/bin/zeph2morva" "$bullseye" /srv/deb \
  chroot "$bullseye" /bin/sh -c 'cd /srv/deb && command -v zeph2morva >/dev/null && exec zeph2morva'
[[ $("${root_env[@]}" chroot "$bullseye" /bin/sh -c 'command -v zeph2morva') == /usr/bin/zeph2morva ]] ||
  fail "the installed program is not /usr/bin/zeph2morva"
echo "Debian 11 root: $((SECONDS - part_started)) s"

part_started=$SECONDS
echo "== the aarch64 program of $(basename "$tgz_arm64") in an empty root under qemu-aarch64-static"
program_of "$tgz_arm64" "$work/zeph2morva-arm64"
[[ $(elf_machine "$work/zeph2morva-arm64") == aarch64 ]] || fail "$(basename "$tgz_arm64")'s program is not for aarch64"
empty=$work/empty-arm64
mkdir "$empty"
cp "$work/zeph2morva-arm64" "$empty/zeph2morva"
cp /usr/bin/qemu-aarch64-static "$empty/"
check_program "empty root, aarch64" "$empty" / chroot "$empty" /qemu-aarch64-static /zeph2morva
echo "the root held: $(cd "$empty" && find . -mindepth 1 | sort | tr '\n' ' ')"
# The arm64 .deb carries this very program, for that processor.
[[ $(dpkg-deb -f "$deb_arm64" Architecture) == arm64 ]] || fail "$(basename "$deb_arm64") is not for arm64"
dpkg-deb --fsys-tarfile "$deb_arm64" | tar -xO ./usr/bin/zeph2morva >"$work/zeph2morva-arm64-deb" ||
  fail "$(basename "$deb_arm64") holds no /usr/bin/zeph2morva"
cmp "$work/zeph2morva-arm64-deb" "$work/zeph2morva-arm64" ||
  fail "the program of $(basename "$deb_arm64") is not the one of $(basename "$tgz_arm64")"
echo "$(basename "$deb_arm64") carries the same program"
echo "empty root, aarch64: $((SECONDS - part_started)) s"

part_started=$SECONDS
echo "== the README's first command, in a fresh Debian 12 root"
# The Set-up section's own words: the install command it gives in its text,
# and its first indented command block.
setup=$(awk '/^## / { inside = ($0 == "## Set-up"); next } inside' README.md)
install_command=$(grep -o '`sudo apt-get install [^`]*`' <<<"$setup" | head -n 1 | tr -d '`')
[[ -n $install_command ]] || fail "the README's Set-up names no 'sudo apt-get install' command"
first_command=$(awk '/^    / { found = 1; print substr($0, 5); next } found { exit }' <<<"$setup")
[[ -n $first_command ]] || fail "the README's Set-up has no command block"
echo "install: $install_command"
echo "command: $first_command"

bookworm=$work/bookworm
fresh_root bookworm "$bookworm"
# The machine's own setting for reaching the registry; services that a
# package would start stay stopped in a root.
cp /etc/resolv.conf "$bookworm/etc/resolv.conf"
printf '#!/bin/sh\nexit 101\n' >"$bookworm/usr/sbin/policy-rc.d"
chmod 755 "$bookworm/usr/sbin/policy-rc.d"
mount -t proc proc "$bookworm/proc"
mounts+=("$bookworm/proc")
mount --bind /dev "$bookworm/dev"
mounts+=("$bookworm/dev")
in_bookworm=("${root_env[@]}" DEBIAN_FRONTEND=noninteractive chroot "$bookworm")

# A fresh machine's package lists are current: the root's were left out of
# its tarball.
run_waited "${in_bookworm[@]}" apt-get update -q >"$work/apt-update.log" 2>&1 ||
  { cat "$work/apt-update.log"; fail "apt-get update in the Debian 12 root"; }
# Run as root, where sudo adds nothing (minbase has none); apt's question
# answered yes, as the user does.
printf 'y\n' >"$work/yes"
"${in_bookworm[@]}" dpkg-query -W -f '${Package}\n' | sort >"$work/packages-before"
status=0
run_waited "${in_bookworm[@]}" /bin/sh -c "${install_command#sudo }" <"$work/yes" >"$work/apt-install.log" 2>&1 || status=$?
[[ $status == 0 ]] || { tail -n 40 "$work/apt-install.log"; fail "'$install_command' in the Debian 12 root ended with status $status"; }
"${in_bookworm[@]}" dpkg-query -W -f '${Package}\n' | sort >"$work/packages-after"
added=$(comm -13 "$work/packages-before" "$work/packages-after")
echo "'$install_command' installed $(wc -l <<<"$added") packages, make among them: $(grep -qx make <<<"$added" && echo yes || echo no)"
for package in libgtest-dev googletest libgmock-dev; do
  ! "${in_bookworm[@]}" dpkg -s "$package" >/dev/null 2>&1 || fail "the Debian 12 root has $package"
done
echo "the Debian 12 root has no GoogleTest: dpkg -s libgtest-dev fails"

clone=/home/user/zeph2morva
git clone --quiet --no-hardlinks --no-checkout "$repository" "$bookworm$clone"
git -C "$bookworm$clone" checkout --quiet --detach "$(git rev-parse HEAD)"
before=$(stat -c %y "$bookworm$clone/examples/$target_name")
# Held to ZEPH_JOBS processors, which the command's own "$(nproc)" counts.
limit=()
((jobs < $(nproc))) && limit=(taskset -c "0-$((jobs - 1))")
status=0
run_waited "${limit[@]}" "${root_env[@]}" chroot "$bookworm" /bin/sh -c "cd $clone && $first_command" \
  >"$work/first-command.out" 2>"$work/first-command.err" || status=$?
[[ $status == 0 ]] || { tail -n 40 "$work/first-command.out"; cat "$work/first-command.err"; fail "the README's first command ended with status $status"; }
[[ $(stat -c %y "$bookworm$clone/examples/$target_name") != "$before" ]] ||
  fail "the README's first command left the clone's examples/$target_name as it was: no line was written"
cmp "$bookworm$clone/examples/$target_name" "$example_target" || fail "the README's first command's target differs"
# Its last step shows the target: the command's output ends with it.
cmp -s <(tail -n "$(wc -l <"$example_target")" "$work/first-command.out") <(cat -A "$example_target") ||
  fail "the README's first command did not end by showing the target"
grep -qx 'ZEPH_BUILD_TESTS:BOOL=OFF' "$bookworm$clone/build/CMakeCache.txt" || fail "the build has the tests on"
built=$(cd "$bookworm$clone/build" && find . -path ./CMakeFiles -prune -o -type f -perm -u+x -print | sort | tr '\n' ' ')
[[ $built == "./zeph2morva " ]] || fail "the README's first command built more than the program: $built"
echo "the README's first command ended 0, converted the example byte for byte and built only the program: $built"
echo "README's first command: $((SECONDS - part_started)) s"
echo "where users are passed in $((SECONDS - stage_started)) s"
