"""Prints every cell of a .xls or .xlsx workbook as sheet, row, column, type and value, one per line."""
import sys


def dump_xls(path):
    import xlrd
    book = xlrd.open_workbook(path)
    for sheet in book.sheets():
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                cell = sheet.cell(r, c)
                if cell.ctype != xlrd.XL_CELL_EMPTY:
                    yield sheet.name, r, c, cell.ctype, repr(cell.value)


def dump_xlsx(path):
    import openpyxl
    book = openpyxl.load_workbook(path, read_only=True)
    for sheet in book.worksheets:
        for r, row in enumerate(sheet.iter_rows(values_only=True)):
            for c, value in enumerate(row):
                if value is not None:
                    yield sheet.title, r, c, type(value).__name__, repr(value)


def main():
    path = sys.argv[1]
    rows = dump_xlsx(path) if path.lower().endswith(".xlsx") else dump_xls(path)
    out = sys.stdout
    for row in rows:
        out.write("\t".join(str(part) for part in row) + "\n")


if __name__ == "__main__":
    main()
