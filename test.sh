#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and runs every test: the debug suite, the
# loader fuzzer for a minute, then the whole suite again under Address- and UB-Sanitizer.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${QT_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}" \
    "${E2E_PACKAGES[@]}" "${PACKAGING_PACKAGES[@]}"

jobs=$(nproc)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
build() {
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1" -j "$jobs" "${@:2}"
}

scripts/check_format.sh
build debug
ctest --preset debug -j "$jobs"

if command -v clang++ >/dev/null; then
    build fuzz --target load_fuzz
    corpus=$(mktemp -d)
    trap 'rm -rf "$corpus"' EXIT
    cp fuzz/corpus/* "$corpus"/
    # A crash, a sanitizer report, or one allocation over 16 MiB for inputs of at most
    # 4 KiB fails the run.
    build/fuzz/bin/load_fuzz -max_total_time="${FUZZ_SECONDS:-60}" -max_len=4096 \
        -malloc_limit_mb=16 -rss_limit_mb=1024 -print_final_stats=1 "$corpus" 2>&1 | tail -n 12
    echo "fuzz: loader survived ${FUZZ_SECONDS:-60} s"

    # The text form, seeded with the sample bank and the end-to-end fixture.
    build fuzz --target text_form_fuzz
    mkdir -p "$corpus/text_form"
    cp data/vemsa.txt tests/e2e/fixture.txt "$corpus/text_form"/
    build/fuzz/bin/text_form_fuzz -max_total_time="${FORMAT_FUZZ_SECONDS:-20}" -max_len=4096 \
        -malloc_limit_mb=64 -rss_limit_mb=1024 "$corpus/text_form" 2>&1 | tail -n 3
    echo "fuzz: text form survived ${FORMAT_FUZZ_SECONDS:-20} s"

    # Each import format's reader, seeded with its hand-written fixtures. Workbooks unpack
    # up to tens of MiB by design, hence their larger allocation limit; what their cells name
    # is bounded by what they unpack to, so each input has 10 s and 512 MiB. The text readers
    # take an input of at most 4 KiB in milliseconds: 10 s for one is a hang.
    build fuzz --target gift_fuzz aiken_fuzz moodle_xml_fuzz csv_fuzz xlsx_fuzz ods_fuzz
    fixtures=tests/data/formats
    for entry in "gift:*.gift:16:10" "aiken:*.aiken.txt:16:10" "moodle_xml:*.xml:16:10" \
                "csv:*.csv *.tsv:16:10" "xlsx:basic.xlsx errors.xlsx shared.xlsx:128:10:512" \
                "ods:*.ods:128:10:512"; do
        IFS=: read -r name seeds limit timeout rss <<<"$entry"
        seed_dir="$corpus/$name"
        mkdir -p "$seed_dir"
        (cd "$fixtures" && cp $seeds "$seed_dir"/)
        # A workbook's XML parts, which the target also takes on their own.
        if [ -d "fuzz/seeds/$name" ]; then cp "fuzz/seeds/$name"/* "$seed_dir"/; fi
        "build/fuzz/bin/${name}_fuzz" -max_total_time="${FORMAT_FUZZ_SECONDS:-20}" -max_len=4096 \
            -malloc_limit_mb="$limit" -rss_limit_mb="${rss:-1024}" -timeout="${timeout:-1200}" \
            -print_final_stats=1 "$seed_dir" 2>&1 |
            tail -n 3
        echo "fuzz: $name reader survived ${FORMAT_FUZZ_SECONDS:-20} s"
    done
fi

# The .deb, installed on this machine: the installed program taken through a test on its
# own sample bank, then removed again.
build release
(cd build/release && cpack -G DEB >/dev/null)
deb=$(ls build/release/vemsa_*.deb)
echo "package: $deb"
dpkg-deb --field "$deb" Depends
$sudo apt-get install -y -qq "./$deb" >/dev/null
trap '$sudo apt-get remove -y -qq vemsa >/dev/null 2>&1 || true; rm -rf "${corpus:-}"' EXIT
tests/e2e/run.sh /usr/bin/vemsa /usr/bin/vemsa-bank --installed
# The installed editor on a copy of the installed bank, then the installed program on it.
test -f /usr/share/applications/hu.vemsa.Szerkeszto.desktop
tests/e2e/editor_run.sh /usr/bin/vemsa-szerkeszto /usr/lib/vemsa/vemsa /usr/bin/vemsa-bank \
    /usr/lib/vemsa/Vemsa.dat
$sudo apt-get remove -y -qq vemsa >/dev/null
echo "package: installed, driven end to end, removed"

build asan
ctest --preset asan -j "$jobs"
