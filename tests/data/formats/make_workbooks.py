#!/usr/bin/env python3
"""Writes the spreadsheet fixtures from the XML below: the parts a workbook needs and no more,
as the formats' documentation describes them. Run it again after changing a part."""
import random
import zipfile

CT = '''<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
</Types>'''
RELS = '''<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>'''
# The first sheet in order is "Kérdések", stored as sheet2.xml: found through the relationship.
WORKBOOK = '''<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Kérdések" sheetId="2" r:id="rId7"/><sheet name="Más" sheetId="1" r:id="rId3"/></sheets>
</workbook>'''
WB_RELS = '''<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/>
</Relationships>'''
SHARED = '''<?xml version="1.0" encoding="UTF-8"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="8" uniqueCount="8">
<si><t>Téma</t></si><si><t>Kérdés</t></si><si><t>Válasz 1</t></si><si><t>Válasz 2</t></si>
<si><t>Helyes</t></si><si><t>Földrajz</t></si>
<si><r><rPr><b/></rPr><t>Melyik </t></r><r><t xml:space="preserve">folyó?_x000D_
Kettő</t></r><rPh><t>nem része</t></rPh></si>
<si><t>Tisza</t></si>
</sst>'''
SHEET2 = '''<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<sheetData>
<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c><c r="D1" t="s"><v>3</v></c><c r="E1" t="s"><v>4</v></c></row>
<row r="3"><c r="A3" t="s"><v>5</v></c><c r="B3" t="s"><v>6</v></c><c r="C3" t="s"><v>7</v></c><c r="D3" t="inlineStr"><is><t>Duna</t></is></c><c r="E3"><v>1</v></c></row>
<row r="4"><c r="B4" t="inlineStr"><is><t>Mennyi 6 * 7?</t></is></c><c r="C4"><v>42</v></c><c r="D4"><v>3.5</v></c><c r="E4" t="str"><v>A</v></c></row>
</sheetData>
</worksheet>'''
SHEET1 = '''<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="inlineStr"><is><t>ez a lap nem számít</t></is></c></row>
</sheetData></worksheet>'''
ERR_SHEET = '''<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
<row r="1"><c r="A1" t="inlineStr"><is><t>Kérdés</t></is></c><c r="B1" t="inlineStr"><is><t>Válasz 1</t></is></c><c r="C1" t="inlineStr"><is><t>Helyes</t></is></c></row>
<row r="2"><c r="A2" t="inlineStr"><is><t>Mennyi a π?</t></is></c><c r="B2"><v>3.14</v></c><c r="C2"><v>1</v></c></row>
<row r="5"><c r="A5" t="s"><v>99</v></c><c r="B5"><v>1</v></c><c r="C5"><v>1</v></c></row>
</sheetData></worksheet>'''


def xlsx(name, sheets, shared=None, workbook=WORKBOOK, wb_rels=WB_RELS):
    with zipfile.ZipFile(name, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('[Content_Types].xml', CT)
        z.writestr('_rels/.rels', RELS)
        if workbook:
            z.writestr('xl/workbook.xml', workbook)
            z.writestr('xl/_rels/workbook.xml.rels', wb_rels)
        if shared:
            z.writestr('xl/sharedStrings.xml', shared)
        for path, xml in sheets.items():
            z.writestr(path, xml)


xlsx('basic.xlsx', {'xl/worksheets/sheet1.xml': SHEET1, 'xl/worksheets/sheet2.xml': SHEET2}, SHARED)
# No workbook part: the first sheet is sheet1.xml.
xlsx('errors.xlsx', {'xl/worksheets/sheet1.xml': ERR_SHEET}, workbook=None)

# A sheet that inflates to 96 MiB from about 100 KiB.
with zipfile.ZipFile('bomb.xlsx', 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    z.writestr('xl/worksheets/sheet1.xml', b'<worksheet><sheetData>' + b' ' * (96 << 20))

ODS_NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
          'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
          'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"')
CONTENT = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document-content {ODS_NS} office:version="1.2">
<office:body><office:spreadsheet>
<table:table table:name="Kérdések">
<table:table-column table:number-columns-repeated="5"/>
<table:table-header-rows>
<table:table-row><table:table-cell office:value-type="string"><text:p>Question</text:p></table:table-cell><table:table-cell><text:p>Answer 1</text:p></table:table-cell><table:table-cell><text:p>Answer 2</text:p></table:table-cell><table:table-cell><text:p>Answer 3</text:p></table:table-cell><table:table-cell><text:p>Correct</text:p></table:table-cell><table:table-cell table:number-columns-repeated="16379"/></table:table-row>
</table:table-header-rows>
<table:table-row table:number-rows-repeated="2"><table:table-cell table:number-columns-repeated="1024"/></table:table-row>
<table:table-row><table:table-cell office:value-type="string"><text:p>Két<text:s text:c="3"/>szóköz,<text:tab/>tab,<text:line-break/>sortörés</text:p><text:p>és <text:span text:style-name="T1">második</text:span> bekezdés</text:p></table:table-cell><table:table-cell table:number-columns-repeated="2" office:value-type="float" office:value="7"><text:p>7</text:p></table:table-cell><table:table-cell/><table:table-cell office:value-type="float" office:value="2"><text:p>2</text:p></table:table-cell></table:table-row>
</table:table>
<table:table table:name="Második"><table:table-row><table:table-cell><text:p>nem számít</text:p></table:table-cell></table:table-row></table:table>
</office:spreadsheet></office:body></office:document-content>'''
with zipfile.ZipFile('basic.ods', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.oasis.opendocument.spreadsheet')
    z.writestr('content.xml', CONTENT)

REPEAT = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document-content {ODS_NS}><office:body><office:spreadsheet><table:table table:name="Lap1">
<table:table-row table:number-rows-repeated="1000000"><table:table-cell table:number-columns-repeated="1000"><text:p>x</text:p></table:table-cell></table:table-row>
</table:table></office:spreadsheet></office:body></office:document-content>'''
with zipfile.ZipFile('repeat.ods', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('content.xml', REPEAT)

with open('notzip.xlsx', 'wb') as f:
    f.write(b'Kerdes;Valasz 1;Helyes\n')

# Nesting far deeper than a call stack: spans inside a cell, row groups inside a sheet.
DEEP = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document-content {ODS_NS}><office:body><office:spreadsheet><table:table table:name="Mély">
<table:table-row><table:table-cell><text:p>Kérdés</text:p></table:table-cell><table:table-cell><text:p>Válasz 1</text:p></table:table-cell><table:table-cell><text:p>Helyes</text:p></table:table-cell></table:table-row>
{'<table:table-row-group>' * 200000}<table:table-row><table:table-cell><text:p>{'<text:span>' * 200000}Mély?{'</text:span>' * 200000}</text:p></table:table-cell><table:table-cell><text:p>igen</text:p></table:table-cell><table:table-cell><text:p>1</text:p></table:table-cell></table:table-row>{'</table:table-row-group>' * 200000}
</table:table></office:spreadsheet></office:body></office:document-content>'''
with zipfile.ZipFile('deep.ods', 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    z.writestr('content.xml', DEEP)

# One long text named many times: a shared string in 600 cells, a cell repeated 1000 times.
# Each file is a few KiB and would ask for 600 MiB of copies.
MIB = 'x' * (1 << 20)
COPIES = ('<?xml version="1.0" encoding="UTF-8"?><worksheet><sheetData>'
          '<row r="1"><c t="inlineStr"><is><t>Kérdés</t></is></c><c t="inlineStr"><is><t>Válasz 1</t></is></c>'
          '<c t="inlineStr"><is><t>Helyes</t></is></c></row>'
          + ''.join(f'<row r="{r}"><c t="s"><v>0</v></c><c t="s"><v>0</v></c><c t="s"><v>0</v></c></row>'
                    for r in range(2, 202))
          + '</sheetData></worksheet>')
with zipfile.ZipFile('copies.xlsx', 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    z.writestr('xl/sharedStrings.xml', f'<sst><si><t>{MIB}</t></si></sst>')
    z.writestr('xl/worksheets/sheet1.xml', COPIES)
COPIES_ODS = f'''<?xml version="1.0" encoding="UTF-8"?>
<office:document-content {ODS_NS}><office:body><office:spreadsheet><table:table table:name="Lap1">
<table:table-row table:number-rows-repeated="1000"><table:table-cell table:number-columns-repeated="1000"><text:p>{'y' * 600000}</text:p></table:table-cell></table:table-row>
</table:table></office:spreadsheet></office:body></office:document-content>'''
with zipfile.ZipFile('copies.ods', 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    z.writestr('content.xml', COPIES_ODS)

# Dense cells packed far tighter than text, beside incompressible padding that is never read:
# the sheet's own packed size limits what it may unpack to, not the padding's.
DENSE_ROW = '<row>' + '<c><v>1</v></c>' * 1000 + '</row>'
with zipfile.ZipFile('dense.xlsx', 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    z.writestr('xl/worksheets/sheet1.xml',
               '<worksheet><sheetData>' + DENSE_ROW * ((20 << 20) // len(DENSE_ROW)) + '</sheetData></worksheet>')
    z.writestr('padding.bin', random.Random(1).randbytes(160 << 10))

# Shared strings read by a scan of their tags: only those the sheet names are taken, past
# comments, CDATA, prefixes, rich text and over a MiB of strings it never names.
SHARED_SCAN = ('<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE x:sst [<!ENTITY e "<si>">]>'
               '<x:sst xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
               '<!-- <si><t>nem</t></si> --><x:si><x:t>Kérdés</x:t></x:si><x:si/>'
               '<x:si><x:t><![CDATA[Mi </si> & <b>?]]></x:t></x:si>'
               '<x:si><x:r><x:t>Vál</x:t></x:r><x:r><x:rPr><x:b/></x:rPr><x:t>asz 1</x:t></x:r></x:si>'
               + '<x:si><x:t>kimarad</x:t></x:si>' * 60000 +
               '<x:si><x:t xml:space="preserve"> a &amp; b </x:t></x:si><x:si><x:t>Helyes</x:t></x:si></x:sst>')
SHARED_SHEET = ('<worksheet><sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>3</v></c>'
                '<c r="C1" t="s"><v>60005</v></c></row>'
                '<row r="2"><c r="A2" t="s"><v>2</v></c><c r="B2" t="s"><v>60004</v></c><c r="C2"><v>1</v></c></row>'
                '</sheetData></worksheet>')
with zipfile.ZipFile('shared.xlsx', 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
    z.writestr('xl/sharedStrings.xml', SHARED_SCAN)
    z.writestr('xl/worksheets/sheet1.xml', SHARED_SHEET)
# Tags that do not nest.
with zipfile.ZipFile('shared_broken.xlsx', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('xl/sharedStrings.xml', '<sst><si><t>Kérdés</t></si><si><t>x</si></t></sst>')
    z.writestr('xl/worksheets/sheet1.xml', SHARED_SHEET)
