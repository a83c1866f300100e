# Cross-builds the libraries the Windows build links (zlib, minizip, libpng, libjpeg-turbo,
# jsoncpp, FreeType, GoogleTest, libplist) as static mingw-w64 libraries from Debian's own sources, into
# one folder a set of versions:
#
#   $VIGIL_WINDOWS_CACHE/deps-<key>/{include,lib,lib/pkgconfig}
#
# <key> is a digest of the source versions (those of the Linux -dev packages installed here), the
# compiler's version and this file's recipe number, so a second run finds the folder and builds
# nothing. Sources come through a private apt state (its own deb-src list, index and download
# folder under the cache), which leaves the system's apt setup untouched. Source it; do not run it.

WINDOWS_DEPS_RECIPE=3
WIN_TRIPLE=x86_64-w64-mingw32

# Source package and the installed package whose version it should match.
WINDOWS_DEPS=(
    "zlib zlib1g-dev"
    "minizip libminizip-dev"
    "libpng1.6 libpng-dev"
    "libjpeg-turbo libjpeg-dev"
    "libjsoncpp libjsoncpp-dev"
    "freetype libfreetype-dev"
    "googletest libgtest-dev"
    "libplist libplist-dev"
)

# Prints "source=version" for each library, from the installed packages.
windows_dep_versions() {
    local entry src bin ver
    for entry in "${WINDOWS_DEPS[@]}"; do
        read -r src bin <<<"$entry"
        ver=$(dpkg-query -W -f='${source:Version}' "$bin" 2>/dev/null || true)
        echo "$src=${ver:-unknown}"
    done
}

windows_deps_key() {
    { windows_dep_versions; "$WIN_TRIPLE-g++-posix" -dumpfullversion; echo "recipe $WINDOWS_DEPS_RECIPE"; } |
        sha256sum | cut -c1-16
}

# apt-get (or, with "cache" first, apt-cache) with the private state under $1.
private_apt() {
    local state="$1"; shift
    local tool=apt-get
    if [ "$1" = cache ]; then tool=apt-cache; shift; fi
    "$tool" -q -o Dir::Etc::SourceList="$state/sources.list" -o Dir::Etc::SourceParts="$state/parts" \
        -o Dir::State::Lists="$state/lists" -o Dir::Cache="$state/cache" \
        -o Dir::State::Status=/var/lib/dpkg/status -o APT::Sandbox::User=root "$@"
}

# The private state: deb-src lines for the suites the system's deb lines name.
prepare_private_apt() {
    local state="$1"
    mkdir -p "$state/lists/partial" "$state/cache/archives/partial" "$state/parts"
    : >"$state/sources.list"
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        sed -n 's/^deb \(.*deb\.debian\.org.*\)$/deb-src \1/p' "$f" >>"$state/sources.list"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        # One stanza a block: keep the Debian ones, as source entries.
        awk -v RS= -v ORS='\n\n' '/deb\.debian\.org/' "$f" | sed 's/^Types: .*/Types: deb-src/' \
            >"$state/parts/$(basename "$f")"
    done
    private_apt "$state" update -qq
}

# Unpacks the sources of $1 (version $2 preferred, then the other listed versions, newest first)
# into $3/<dir>, printing that directory.
fetch_source() {
    local src="$1" want="$2" work="$3" state="$4"
    local versions v
    versions=$( { echo "$want"; private_apt "$state" cache showsrc "$src" 2>/dev/null |
        sed -n 's/^Version: //p' | sort -rV; } | awk 'NF && !seen[$0]++')
    mkdir -p "$work/$src"
    for v in $versions; do
        rm -rf "$work/$src"/*
        # Some listed versions are not served; the next one is tried.
        if (cd "$work/$src" && private_apt "$state" source -qq --download-only "$src=$v" >/dev/null 2>&1); then
            (cd "$work/$src" && dpkg-source -x --skip-patches ./*.dsc unpacked >/dev/null 2>&1 ||
                dpkg-source -x ./*.dsc unpacked >/dev/null)
            echo "$src $v" >>"$work/versions.txt"
            echo "$work/$src/unpacked"
            return 0
        fi
    done
    echo "no source of $src could be downloaded" >&2
    return 1
}

# cmake for one library, installed into the prefix.
cross_cmake() {
    local srcdir="$1" builddir="$2" prefix="$3"; shift 3
    local launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S "$srcdir" -B "$builddir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/windows-toolchain.cmake" "${launcher[@]}" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DBUILD_SHARED_LIBS=OFF -DCMAKE_POLICY_DEFAULT_CMP0074=NEW -Wno-dev -Wno-deprecated "$@" >/dev/null
    cmake --build "$builddir" -j "$JOBS" >/dev/null
    cmake --install "$builddir" >/dev/null
}

# pkg-config files for the two libraries built by hand, as their Linux packages describe them.
write_pc_files() {
    local prefix="$1"
    mkdir -p "$prefix/lib/pkgconfig"
    cat >"$prefix/lib/pkgconfig/zlib.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: zlib
Description: zlib compression library
Version: 1.2.13
Libs: -L\${libdir} -lz
Cflags: -I\${includedir}
PC
    cat >"$prefix/lib/pkgconfig/minizip.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include/minizip
Name: minizip
Description: Minizip zip file reading library
Version: 1.1
Requires: zlib
Libs: -L\${libdir} -lminizip
Cflags: -I\${includedir}
PC
    cat >"$prefix/lib/pkgconfig/libplist-2.0.pc" <<PC
prefix=$prefix
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libplist
Description: A library to handle Apple Property Lists whereas they are binary or XML
Version: 2.2.0
Libs: -L\${libdir} -lplist-2.0
Libs.private: -lpthread
Cflags: -I\${includedir}
PC
}

# Builds every library into $VIGIL_WINDOWS_CACHE/deps-<key>, unless it is there; sets WINDOWS_DEPS_DIR.
build_windows_deps() {
    local cache; cache=$(realpath -m "$1")
    local key; key=$(windows_deps_key)
    WINDOWS_DEPS_DIR="$cache/deps-$key"
    if [ -f "$WINDOWS_DEPS_DIR/.complete" ]; then
        echo "Windows libraries: reusing $WINDOWS_DEPS_DIR"
        return 0
    fi
    local started=$SECONDS
    echo "Windows libraries: building into $WINDOWS_DEPS_DIR"
    rm -rf "$WINDOWS_DEPS_DIR"
    local work="$cache/work-$key" state="$cache/apt-state" prefix="$WINDOWS_DEPS_DIR"
    rm -rf "$work"
    mkdir -p "$work" "$prefix"
    prepare_private_apt "$state"

    local entry src ver dir
    declare -A srcdir
    while IFS='=' read -r src ver; do
        dir=$(fetch_source "$src" "$ver" "$work" "$state")
        srcdir[$src]="$dir"
    done < <(windows_dep_versions)

    # zlib: the static library only, so nothing can pick an import library instead.
    # (Debian's zlib source has no Windows resource files, so its own build cannot be used.)
    local z="${srcdir[zlib]}" c
    mkdir -p "$work/b-zlib" "$prefix/include" "$prefix/lib"
    for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
        inftrees trees uncompr zutil; do
        "$WIN_TRIPLE-gcc-posix" -O2 -c "$z/$c.c" -o "$work/b-zlib/$c.o"
    done
    "$WIN_TRIPLE-ar" rcs "$prefix/lib/libz.a" "$work/b-zlib"/*.o
    cp "$z/zlib.h" "$z/zconf.h" "$prefix/include/"

    # minizip: the unzip half and its I/O layer, all the program reads archives with.
    local mz="${srcdir[minizip]}"
    mkdir -p "$work/b-minizip" "$prefix/include/minizip"
    for c in ioapi unzip; do
        "$WIN_TRIPLE-gcc-posix" -O2 -I"$prefix/include" -c "$mz/$c.c" -o "$work/b-minizip/$c.o"
    done
    "$WIN_TRIPLE-ar" rcs "$prefix/lib/libminizip.a" "$work/b-minizip"/*.o
    cp "$mz/ioapi.h" "$mz/unzip.h" "$prefix/include/minizip/"
    # libplist (the C library only, no tools, no C++ wrapper), compiled directly: the source
    # comes without its generated build files. WIN32 is undefined so that it builds as on other
    # systems (pthread_once and a constructor instead of a DllMain of its own, no dllexport):
    # linked statically into the replacement CoreFoundation DLL, it adds no exports and no
    # entry point there.
    local pl="${srcdir[libplist]}"
    mkdir -p "$work/b-plist" "$prefix/include/plist"
    for c in src/base64 src/bytearray src/hashtable src/ptrarray src/time64 src/xplist src/bplist \
        src/plist libcnary/node libcnary/node_list; do
        "$WIN_TRIPLE-gcc-posix" -O2 -UWIN32 -D__LITTLE_ENDIAN__=1 -I"$pl/include" -I"$pl/src" \
            -I"$pl/libcnary/include" -c "$pl/$c.c" -o "$work/b-plist/$(basename "$c").o"
    done
    "$WIN_TRIPLE-ar" rcs "$prefix/lib/libplist-2.0.a" "$work/b-plist"/*.o
    cp "$pl/include/plist/plist.h" "$prefix/include/plist/"
    write_pc_files "$prefix"

    cross_cmake "${srcdir[libpng1.6]}" "$work/b-png" "$prefix" -DPNG_SHARED=OFF -DPNG_TESTS=OFF \
        -DPNG_EXECUTABLES=OFF -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
    cross_cmake "${srcdir[libjpeg-turbo]}" "$work/b-jpeg" "$prefix" -DENABLE_SHARED=OFF \
        -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DCMAKE_SYSTEM_PROCESSOR=AMD64
    cross_cmake "${srcdir[libjsoncpp]}" "$work/b-jsoncpp" "$prefix" -DJSONCPP_WITH_TESTS=OFF \
        -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF \
        -DJSONCPP_WITH_PKGCONFIG_SUPPORT=ON
    cross_cmake "${srcdir[freetype]}" "$work/b-freetype" "$prefix" -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_PNG=ON -DFT_REQUIRE_ZLIB=ON \
        -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
    cross_cmake "${srcdir[googletest]}" "$work/b-gtest" "$prefix" -Dgtest_disable_pthreads=OFF

    cp "$work/versions.txt" "$prefix/versions.txt"
    touch "$prefix/.complete"
    rm -rf "$work"
    echo "Windows libraries: built in $((SECONDS - started)) s ($(tr '\n' ' ' <"$prefix/versions.txt"))"
}
