"""Reads a table velkarin-cli wrote, with openpyxl (an independent reader),
and prints what the tests check, one "name=value" a line."""
import sys

import openpyxl

book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
print(f"sheets={len(book.worksheets)}")
print(f"title={sheet.title}")
print(f"freeze={sheet.freeze_panes}")
print(f"filter={sheet.auto_filter.ref}")
print(f"rows={sheet.max_row}")
for cell in sheet[1]:
    print(f"header.{cell.column_letter}={cell.value}|bold={cell.font.b}")
for letter in "ABCDEF":
    print(f"width.{letter}={sheet.column_dimensions[letter].width}")
for row in sheet.iter_rows(min_row=2):
    values = "|".join("" if c.value is None else str(c.value) for c in row[:5])
    print(f"time{row[0].row}={'' if row[5].value is None else row[5].value}")
    result = row[3]
    fill = result.fill.fgColor.rgb if result.fill.fill_type == "solid" else "none"
    colour = result.font.color
    font = colour.rgb if colour is not None and colour.type == "rgb" else "none"
    print(f"row{row[0].row}={values}|number={all(isinstance(c.value, (int, float)) for c in (row[0], row[4]))}|fill={fill}|font={font}")
