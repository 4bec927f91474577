# Sourced by test.sh and run.sh: installs the Debian packages that are missing.
# Usage: ensure_packages PKG...
ensure_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Driving the real program through the accessibility tree on a virtual display.
E2E_PACKAGES=(xvfb xauth dbus at-spi2-core python3-pyatspi imagemagick openbox x11-utils xdotool)
# Building and checking the .deb and the desktop files.
PACKAGING_PACKAGES=(dpkg-dev file desktop-file-utils appstream)

# What building and testing needs.
BUILD_PACKAGES=(g++ cmake ninja-build pkg-config libgtest-dev libbenchmark-dev
                # the import formats: XML, zip containers, CSV, HTML, Markdown
                libpugixml-dev libzip-dev libcsv-dev libgumbo-dev libcmark-dev
                # the tool's command line (header-only: nothing in the package's Depends)
                libcli11-dev
                # the man pages, made from the programs' --help
                help2man
                # the sources' layout, checked before the build
                clang-format
                # the results of evaluated tests; the school's results server's client
                # library, and a server from the distribution that its tests start
                libsqlite3-dev libpq-dev postgresql
                # the printed result sheet's text, checked by the tests
                poppler-utils)
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# The program: Qt Widgets, the SVG icon plugins, Qt's Hungarian translations,
# and the platform plugins (offscreen for the tests, xcb for a desktop).
QT_PACKAGES=(qt6-base-dev qt6-svg-dev libqt6svg6 libqt6opengl6-dev libgl-dev
             qt6-translations-l10n qt6-qpa-plugins fonts-dejavu-core)
