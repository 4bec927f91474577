#!/usr/bin/env python3
"""Hostile workbooks against the import: time and peak memory of whole runs.

Shapes, each a few bytes to a few MB that name far more than they hold:
  ods-repeats   892 bytes of ODS: one row of 999 cells, each number-columns-repeated="1000",
                the row number-rows-repeated="537" (half a billion cells)
  xlsx-empty-si 55 million empty <si/> in the shared strings, the sheet naming the first and
                the last of them
  xlsx-long-si  one 500 KB shared string named from 1000 cells
  xlsx-plain    an ordinary sheet of 20 000 questions as inline strings: the yardstick
Runs `vemsa-bank import FILE -o OUT` on each, R times, and prints the median wall time, the
peak resident memory, and the peak as a multiple of what the workbook unpacks to. Each
hostile shape must be refused or read in time and memory of the order of the yardstick's: the
run fails when a shape's peak passes 4 times its unpacked XML plus 64 MiB.

Usage: bench/workbook_shapes.py [TOOL] [R]   (default build/release/bin/vemsa-bank 3)
"""
import os, random, statistics, subprocess, sys, tempfile, time, zipfile

tool = sys.argv[1] if len(sys.argv) > 1 else "build/release/bin/vemsa-bank"
reps = int(sys.argv[2]) if len(sys.argv) > 2 else 3

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"')
HEADER = ('<row r="1"><c t="inlineStr"><is><t>Kérdés</t></is></c><c t="inlineStr"><is><t>Válasz 1'
          '</t></is></c><c t="inlineStr"><is><t>Helyes</t></is></c></row>')


def ods_repeats(path):
    cell = '<table:table-cell table:number-columns-repeated="1000"><text:p>x</text:p></table:table-cell>'
    content = (f'<office:document-content {NS}><office:body><office:spreadsheet><table:table '
               f'table:name="Lap1"><table:table-row table:number-rows-repeated="537">{cell * 999}'
               '</table:table-row></table:table></office:spreadsheet></office:body></office:document-content>')
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr('content.xml', content)
    return len(content)


def xlsx_empty_si(path):
    # One bit of chance per item, so that it packs no tighter than the unpacking bound allows.
    tok = [b'<si/>', b'<si />']
    table = [b''.join(tok[(v >> s) & 1] for s in range(8)) for v in range(256)]
    rnd = random.Random(1)
    size = 0
    sheet = ('<worksheet><sheetData>' + HEADER + '<row r="2"><c t="s"><v>0</v></c><c t="s"><v>54999999</v>'
             '</c><c><v>1</v></c></row></sheetData></worksheet>')
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED, compresslevel=6) as z:
        with z.open('xl/sharedStrings.xml', 'w', force_zip64=True) as f:
            for part in [b'<sst>'] + [b''.join(table[b] for b in rnd.randbytes(125000)) for _ in range(55)] + [b'</sst>']:
                f.write(part)
                size += len(part)
        z.writestr('xl/worksheets/sheet1.xml', sheet)
    return size + len(sheet)


def xlsx_long_si(path):
    rows = ''.join(f'<row r="{r}"><c t="s"><v>0</v></c><c t="s"><v>0</v></c><c><v>1</v></c></row>'
                   for r in range(2, 502))
    sst = '<sst><si><t>' + 'y' * 500000 + '</t></si></sst>'
    sheet = '<worksheet><sheetData>' + HEADER + rows + '</sheetData></worksheet>'
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr('xl/sharedStrings.xml', sst)
        z.writestr('xl/worksheets/sheet1.xml', sheet)
    return len(sst) + len(sheet)


def xlsx_plain(path):
    rnd = random.Random(2)
    words = "alma körte szilva barack víz föld tűz levegő folyó hegy város király".split()
    def t(n):
        return ' '.join(rnd.choice(words) for _ in range(n))
    rows = ''.join(f'<row r="{r}"><c t="inlineStr"><is><t>{t(12)}?</t></is></c><c t="inlineStr"><is><t>{t(5)}'
                   f'</t></is></c><c><v>1</v></c></row>' for r in range(2, 20002))
    sheet = '<worksheet><sheetData>' + HEADER + rows + '</sheetData></worksheet>'
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('xl/worksheets/sheet1.xml', sheet)
    return len(sheet)


def run(args):
    """Wall seconds, peak RSS in bytes and exit status of one whole process. The peak is taken
    by /usr/bin/time: a child forked from this script would count the script's own memory."""
    with tempfile.NamedTemporaryFile('r') as peak:
        start = time.perf_counter()
        proc = subprocess.run(['/usr/bin/time', '-f', '%M', '-o', peak.name] + args,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        wall = time.perf_counter() - start
        kib = int(peak.read().split()[-1])
    return wall, kib * 1024, proc.returncode, proc.stderr.decode(errors='replace')


def main():
    failed = False
    with tempfile.TemporaryDirectory() as d:
        print(f"{'shape':14} {'file':>10} {'unpacked':>10} {'time s':>8} {'peak MiB':>9} {'peak/unp':>9}  result")
        for name, make, ext in [("xlsx-plain", xlsx_plain, "xlsx"), ("ods-repeats", ods_repeats, "ods"),
                                ("xlsx-empty-si", xlsx_empty_si, "xlsx"), ("xlsx-long-si", xlsx_long_si, "xlsx")]:
            path = os.path.join(d, f"{name}.{ext}")
            unpacked = make(path)
            runs = [run([tool, "import", path, "-o", os.path.join(d, "out.dat")]) for _ in range(reps)]
            wall = statistics.median(r[0] for r in runs)
            peak = max(r[1] for r in runs)
            status, err = runs[-1][2], runs[-1][3]
            result = "read" if status == 0 else f"refused: {err.splitlines()[0][:90]}" if err else f"status {status}"
            print(f"{name:14} {os.path.getsize(path):>10} {unpacked:>10} {wall:>8.2f} {peak / 2**20:>9.1f} "
                  f"{peak / max(unpacked, 1):>9.2f}  {result}")
            if peak > 4 * unpacked + (64 << 20):
                print(f"  {name}: peak {peak >> 20} MiB passes 4 x {unpacked >> 20} MiB + 64 MiB")
                failed = True
    sys.exit(1 if failed else 0)


main()
