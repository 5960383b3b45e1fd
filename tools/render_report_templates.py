#!/usr/bin/env python3
"""Fills the report templates of data/tex_templates with plausible values and compiles them.

The pieces are produced the way the report builder produces them: "file_N" names from one
counter, "label_N" labels, placeholders "(-Name-)" collected in order of first use and looked up
without regard to case, list sections cut between "%(-XBegin-)" and "%(-XEnd-)" lines ending in
CR LF, 14-bin histograms with their data files, and pdflatex run twice in the build folder.
It needs no part of the C++ program, so the templates can be checked on their own.

  tools/render_report_templates.py [--out DIR] [--logo FILE | --no-logo] [--phases 1|3]
                                   [--events N] [--fail] [--notes] [--png DIR]
"""
import argparse
import math
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
TEMPLATES = ROOT / "data" / "tex_templates"
CRLF = "\r\n"


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def latex_escape(text):
    out = []
    for ch in text:
        if ch in "&%$#_{}":
            out.append("\\" + ch)
        elif ch == "~":
            out.append("\\textasciitilde{}")
        elif ch == "^":
            out.append("\\textasciicircum{}")
        elif ch == "\\":
            out.append("\\textbackslash{}")
        else:
            out.append(ch)
    return "".join(out)


def general(x):
    return ("%.15g" % x)


class Build:
    def __init__(self, folder):
        self.folder = folder
        self.counter = 0
        self.labels = 0

    def name(self, ext):
        self.counter += 1
        return self.folder / ("file_%d%s" % (self.counter, ext))

    def label(self):
        self.labels += 1
        return "label_%d" % self.labels


def write_text(path, text):
    if path.exists():
        path.unlink()
    path.write_bytes(text.encode("utf-8"))


class Template:
    def __init__(self, build, template, with_label=False):
        self.file = build.name(".tex")
        self.label = build.label() if with_label else None
        raw = (TEMPLATES / template).read_bytes()
        self.content = raw.decode("utf-8-sig")
        self.values = {}  # lower-case key -> [key, value]; None value = removed
        rest = self.content
        while rest:
            p1 = rest.find("(-")
            if p1 < 0:
                break
            p2 = rest.find("-)", p1 + 2)
            if p2 < 0:
                break
            key = rest[p1:p2 + 2]
            self.values.setdefault(key.lower(), [key, ""])
            rest = rest[p2 + 2:]

    def set(self, name, value):
        entry = self.values.get(("(-%s-)" % name).lower())
        if entry is None or entry[1] is None:
            return
        entry[1] = None if value == "" else value

    def render(self):
        text = self.content
        for key, value in self.values.values():
            if value is not None:
                text = text.replace(key, value)
        return text

    def write(self):
        if self.label:
            self.set("UniqueLabel", self.label)
        write_text(self.file, self.render())


class SectionList:
    def __init__(self, build, template, word):
        self.file = build.name(".tex")
        self.label = build.label()
        self.word = word
        self.text = (TEMPLATES / template).read_bytes().decode("utf-8-sig")
        self.items = []

    def write(self):
        begin = "%%(-%sBegin-)%s" % (self.word, CRLF)
        end = "%%(-%sEnd-)%s" % (self.word, CRLF)
        b = self.text.find(begin)
        e = self.text.find(end, b + len(begin)) if b >= 0 else -1
        if b < 0 or e < 0:
            sys.exit("%s: the %s markers are missing or do not end in CR LF" % (self.word, self.word))
        section = self.text[b + len(begin):e]
        out = "".join(section.replace("(-%sFile-)" % self.word, item.file.name, 1) for item in self.items)
        write_text(self.file, out)


def histogram(values, n, lower, upper):
    lo, hi = min(values), max(values)
    L = lower if lower >= 0 else lo
    U = upper if upper >= 0 else hi
    inner = U - L
    low_w = L - lo if lo < L else 0.0
    high_w = hi - U if hi > U else 0.0
    total = inner + low_w + high_w
    lower_count = math.ceil(low_w * (n - 4) / total) + 2
    upper_count = math.ceil(high_w * (n - 4) / total) + 2 + (1 if hi == U else 0)
    w = inner / (n - lower_count - upper_count)
    bottom = L - lower_count * w
    top = U + upper_count * w
    step = (top - bottom) / n
    bins, edge = [], bottom
    for i in range(n):
        low = edge
        edge = edge + step
        bins.append({"low": low, "high": edge, "count": 0,
                     "outer": i < lower_count or i >= n - upper_count})
    for x in values:
        for b in bins:
            if b["low"] <= x < b["high"]:
                b["count"] += 1
                break
    return bins


def write_csv(path, bins):
    max_count = max(b["count"] for b in bins)
    lines = ["band,count,limit"]
    prev_outer = False
    for i, b in enumerate(bins):
        c = -1 if b["outer"] and b["count"] == 0 else b["count"]
        if b["outer"] and (i == 0 or not prev_outer):
            limit = str(max_count)
        elif not b["outer"] and i > 0 and prev_outer:
            limit = "0"
        else:
            limit = ""
        lines.append("%.3f,%d,%s" % (b["low"], c, limit))
        prev_outer = b["outer"]
    lines.append("%.3f,-1,0" % bins[-1]["high"])
    path.write_bytes((CRLF.join(lines) + CRLF).encode("ascii"))


def percentile95(values):
    s = sorted(values)
    rank = 0.95 * (len(s) - 1)
    i = int(rank)
    return s[i] if i + 1 >= len(s) else s[i] + (rank - i) * (s[i + 1] - s[i])


def series(rng, kind, count, fail):
    if kind == 1:
        base = [rng.gauss(221.0, 4.0) for _ in range(count)]
        for i in range(0, count, 97 if fail else 400):
            base[i] = rng.uniform(186.0, 200.0) if i % 2 else rng.uniform(232.0, 238.0)
        return base
    if kind == 18:
        return [rng.gauss(60.0, 0.03) + (0.15 if fail and i % 15 == 0 else 0.0) for i in range(count)]
    if kind == 20:
        return [abs(rng.gauss(4.5 if not fail else 9.5, 1.2)) for _ in range(count)]
    if kind == 17:
        return [abs(rng.gauss(1.1, 0.35)) for _ in range(count)]
    return [abs(rng.gauss(0.45, 0.15)) for _ in range(count)]


def parse_rules():
    import xml.dom.minidom as minidom
    doc = minidom.parse(str(ROOT / "data" / "prodist_partial.xml"))
    root = doc.getElementsByTagName("standard")[0]
    rules = []
    for node in root.childNodes:
        if node.nodeType != node.ELEMENT_NODE:
            continue
        def text(tag, node=node):
            child = node.getElementsByTagName(tag)[0].firstChild
            return child.nodeValue if child else ""
        rules.append({"meas": int(node.getAttribute("meas")), "name": node.getAttribute("name"),
                      "description": text("description"), "histogram": text("histogram") == "true",
                      "type": text("type"), "xlabel": text("xlabel"), "indicator": text("indicator"),
                      "limitSup": f32(float(text("limitSup"))), "limitInf": f32(float(text("limitInf"))),
                      "samples": f32(float(text("samples")))})
    return rules


# Common events first; 34 events cover every type.
EVENT_ORDER = [27, 28, 29, 30, 0, 4, 31, 32, 26, 25, 33] + [t for t in range(1, 25) if t != 4]


def events_xml():
    import xml.dom.minidom as minidom
    doc = minidom.parse(str(ROOT / "data" / "event_description.xml"))
    root = doc.getElementsByTagName("eventDescription")[0]
    out = {}
    for node in root.childNodes:
        if node.nodeType == node.ELEMENT_NODE:
            t = int(node.getAttribute("type"))
            d = node.getElementsByTagName("description")[0].firstChild.nodeValue
            out.setdefault(t, (node.getAttribute("name"), d))
    return out


def png_logo(path):
    """A small two-colour logo, written without any imaging library."""
    w, h = 240, 80
    rows = []
    for y in range(h):
        row = bytearray([0])
        for x in range(w):
            if (x - 40) ** 2 + (y - 40) ** 2 < 34 ** 2:
                row += bytes((30, 110, 60)) if x < 40 else bytes((240, 180, 20))
            elif 85 < x < 230 and (20 < y < 34 or 46 < y < 60):
                row += bytes((60, 60, 70))
            else:
                row += bytes((255, 255, 255))
        rows.append(bytes(row))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b"")
    path.write_bytes(png)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default="build/report-templates", help="build folder (emptied first)")
    ap.add_argument("--logo", help="logo image; default: a generated PNG")
    ap.add_argument("--no-logo", action="store_true", help="leave the logo placeholders empty")
    ap.add_argument("--phases", type=int, choices=(1, 3), default=3)
    ap.add_argument("--events", type=int, default=6)
    ap.add_argument("--samples", type=int, default=1008)
    ap.add_argument("--fail", action="store_true", help="data that fails several rules")
    ap.add_argument("--notes", action="store_true", help="fill the cover notes")
    ap.add_argument("--outlier", action="store_true", help="one 300 V reading in the voltage of L1")
    ap.add_argument("--undefined", action="store_true",
                    help="the frequency phase has no readings: no data file, shown as not judged")
    ap.add_argument("--png", help="also write page images (pdftoppm -r 60) into this folder")
    args = ap.parse_args()

    folder = Path(args.out).resolve()
    if folder.exists():
        shutil.rmtree(folder)
    folder.mkdir(parents=True)
    rng = random.Random(11)
    b = Build(folder)
    vn, fn = 220.0, 60.0
    phases = ["L1", "L2", "L3"][:args.phases]
    customer = latex_escape("Indústria & Comércio Ação_Teste Ltda. #1 (100% $ {ok} ~ ^ \\)")
    company = latex_escape("Voltímetro Serviços Elétricos & Cia")
    operator = latex_escape("João da Silva")

    report = Template(b, "pqa_report_ptBR.tex")
    histograms = SectionList(b, "histograms.tex", "Histogram")
    cover = Template(b, "front_cover.tex", True)
    heading = Template(b, "heading.tex", True)
    hyperlink = Template(b, "hyperlink.tex", True)
    summary = Template(b, "summary.tex")
    rows = []
    entry = Template(b, "summary_entry.tex")
    tables = SectionList(b, "tablesList.tex", "Table")
    signature = Template(b, "signature.tex", True)
    event_list = SectionList(b, "eventsList.tex", "Event")

    if args.no_logo:
        logo = ""
    elif args.logo:
        logo = args.logo
    else:
        logo = str(folder / "logo.png")
        png_logo(Path(logo))
    for key, value in (("Logo", logo), ("CustomerName", customer),
                       ("CustomerMonitoringLocation", latex_escape("Subestação Norte, quadro QGBT-2 (entrada)")),
                       ("SiteOperator", latex_escape("Maria Conceição")),
                       ("Standard", "PRODIST Módulo 8 (\\textless 1kV) - Brasil"), ("Operator", operator),
                       ("AquisitionPeriod", "01/09/2017 13:30:00 - 08/09/2017 13:30:00"),
                       ("DeviceType", "RU-4410"), ("DeviceName", latex_escape("Analisador_03")),
                       ("ConnectionMode", "3P WYE"), ("CurrentClamp", "Custom"),
                       ("NominalVoltage", general(vn)), ("NominalFrequency", general(fn)),
                       ("PtRatio", "1"), ("CtRatio", "1000")):
        cover.set(key, value)
    if args.notes:
        cover.set("CampaignNote", "\\par\\noindent\\textbf{Nota:} O registro tem 864 leituras de 10 minutos; o PRODIST avalia 1008 leituras válidas "
                           "consecutivas de 10 minutos.\\par A regra \\textbf{Flutuação de tensão} não foi avaliada: "
                           "o registro não tem essa grandeza.")
    heading.set("CompanyLogo", logo)
    heading.set("CompanyName", company)
    heading.set("CustomerName", customer)
    hyperlink.set("Operator", operator)
    hyperlink.set("CompanyName", company)

    events = events_xml()
    for i in range(args.events):
        t = EVENT_ORDER[i % len(EVENT_ORDER)]
        ev = Template(b, "events.tex", True)
        name, text = events[t]
        ph = "System" if t in (31, 32) else phases[i % len(phases)]
        ev.set("eventTitle", name + " " + ph)
        ev.set("eventDate", "%02d/09/2017 %02d:%02d:%02d" % (1 + i % 7, (13 + 3 * i) % 24, (7 * i) % 60, (11 * i) % 60))
        ev.set("eventDescription", text)
        ev.write()
        event_list.items.append(ev)

    verdict = True
    for rule in parse_rules():
        meas_phases = ["System"] if rule["meas"] in (17, 18) else phases
        multi = len(meas_phases) > 1
        for ph in meas_phases:
            values = series(rng, rule["meas"], args.samples, args.fail and ph != "L3")
            values = [f32(v) for v in values]
            if args.outlier and rule["meas"] == 1 and ph == phases[0]:
                values[len(values) // 2] = 300.0
            title = rule["name"] + (" - " + ph if multi else "")
            rel = rule["type"] == "relative"
            n = len(values)
            if rule["histogram"] and args.undefined and rule["meas"] == 18:
                piece = Template(b, "histogram.tex", True)
                for key, value in (("ParameterTitle", title), ("ParameterDescription", rule["description"]),
                                   ("SamplesCount", "0"), ("HistoXLabel", rule["xlabel"]),
                                   ("Result", "\\textcolor{gray}{NÃO AVALIADO} (a fase não tem leituras)")):
                    piece.set(key, value)
                piece.write()
                histograms.items.append(piece)
                entry.set("UniqueLabel", piece.label)
                entry.set("VariableName", title)
                entry.set("VariableTolerance", "%.1fHz $\\leq$ %s $\\leq$ %.1fHz"
                          % (rule["limitInf"], rule["indicator"], rule["limitSup"]))
                entry.set("VariableApproved", "\\textcolor{gray}{NÃO AVALIADO}")
                rows.append(entry.render())
                continue
            if rule["histogram"]:
                lo = f32(rule["limitInf"] * vn) if rel else rule["limitInf"]
                hi = f32(rule["limitSup"] * vn) if rel else rule["limitSup"]
                data = b.name(".csv")
                bins = histogram(values, 14, lo, hi)
                write_csv(data, bins)
                outer = sum(x["count"] for x in bins if x["outer"])
                inner = sum(x["count"] for x in bins if not x["outer"])
                ok = outer <= n * rule["samples"]
                piece = Template(b, "histogram.tex", True)
                lim = (lambda v: "%.0fV" % (v * vn)) if rel else (lambda v: "%.1fHz" % v)
                for key, value in (("ParameterTitle", title), ("NominalValue", general(vn) + "V" if rel else general(fn) + "Hz"),
                                   ("MinimumRule", lim(rule["limitInf"])), ("MaximumRule", lim(rule["limitSup"])),
                                   ("ParameterDescription", rule["description"]), ("SamplesCount", str(n)),
                                   ("OuterSamples", str(outer)), ("OuterLimits", "%.0f" % (n * rule["samples"])),
                                   ("PercentageLimit", "%.1f\\%%" % (rule["samples"] * 100)),
                                   ("PercentageValidSamples", "%.1f\\%%" % (100 - 100 * inner / n)),
                                   ("AverageValue", "%.3f" % (sum(values) / n)), ("MinimumValue", "%.3f" % min(values)),
                                   ("MaximumValue", "%.3f" % max(values)),
                                   ("HistoMaxY", str(max(x["count"] for x in bins))),
                                   ("HistoMinX", general(bins[0]["low"])), ("HistoMaxX", general(bins[-1]["high"])),
                                   ("HistoYLabel", "Ocorrências"), ("HistoXLabel", rule["xlabel"]),
                                   ("Result", "\\textcolor{aoenglish}{APROVADO}" if ok else "\\textcolor{red}{REPROVADO}"),
                                   ("HistoData", data.stem)):
                    piece.set(key, value)
                piece.write()
                histograms.items.append(piece)
                tolerance = "%s $\\leq$ %s $\\leq$ %s" % (lim(rule["limitInf"]), rule["indicator"], lim(rule["limitSup"]))
            else:
                p95 = percentile95(values)
                limit = rule["limitSup"] * 100
                ok = limit > p95
                unit = "~pu" if rule["meas"] == 19 else "\\%"
                fmt = (lambda v: "%.2f%s" % (v, unit))
                piece = Template(b, "table.tex", True)
                for key, value in (("ParameterTitle", title), ("ParameterDescription", rule["description"]),
                                   ("SamplesCount", str(n)),
                                   ("IndicatorLimit", ("%.1f~pu" if rule["meas"] == 19 else "%.0f\\%%") % limit),
                                   ("IndicatorValue", fmt(p95)), ("MinimumValue", fmt(min(values))),
                                   ("MaximumValue", fmt(max(values))), ("indicator", rule["indicator"]),
                                   ("Result", "\\textcolor{aoenglish}{APROVADO}" if ok else "\\textcolor{red}{REPROVADO}")):
                    piece.set(key, value)
                tables.items.append(piece)
                piece.write()
                tolerance = "%s $\\leq$ %s" % (rule["indicator"], ("%.1f~pu" if rule["meas"] == 19 else "%.0f\\%%") % limit)
            verdict = verdict and ok
            entry.set("UniqueLabel", piece.label)
            entry.set("VariableName", title)
            entry.set("VariableTolerance", tolerance)
            entry.set("VariableApproved", "\\textcolor{aoenglish}{OK}" if ok else "\\textcolor{red}{NOK}")
            rows.append(entry.render())

    entry.set("UniqueLabel", event_list.label)
    entry.set("VariableName", "Lista de Eventos")
    entry.set("VariableTolerance", " ")
    entry.set("VariableApproved", " ")
    rows.append(entry.render())

    histograms.write()
    cover.write()
    heading.write()
    hyperlink.write()
    write_text(summary.file, summary.content.replace("(-SummaryList-)", "".join(r + CRLF for r in rows)))
    tables.write()
    event_list.write()
    signature.set("Result", "\\textcolor{aoenglish}{APROVADO}" if verdict else "\\textcolor{red}{REPROVADO}")
    signature.set("CompanyName", company)
    signature.set("CustomerName", customer)
    signature.set("OperatorName", operator)
    signature.set("SiteOperator", latex_escape("Maria Conceição"))
    signature.write()
    for key, piece in (("front_cover", cover), ("hyperlink", hyperlink), ("Summary", summary),
                       ("histograms", histograms), ("tables", tables), ("signature_sheet", signature),
                       ("event_list", event_list)):
        report.set(key, piece.file.name)
    report.set("header", heading.file.stem)
    report.set("UniqueLabel", event_list.label)
    report.write()

    for run in (1, 2):
        proc = subprocess.run(["pdflatex", "-interaction=nonstopmode", "-halt-on-error", "-no-shell-escape",
                               report.file.name], cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=300)
        if proc.returncode != 0:
            log = proc.stdout.decode("utf-8", "replace").splitlines()
            first = next((i for i, line in enumerate(log) if line.startswith("!")), max(0, len(log) - 20))
            sys.exit("pdflatex run %d failed:\n%s" % (run, "\n".join(log[first:first + 20])))
    pdf = report.file.with_suffix(".pdf")
    log = report.file.with_suffix(".log").read_text("utf-8", "replace")
    for pattern in (r"Overfull \\hbox \((\d+\.\d+)pt", r"LaTeX Warning: (Reference|Label).*", r"Missing character.*"):
        for m in re.finditer(pattern, log):
            print("warning:", m.group(0))
    print(pdf)
    if args.png:
        out = Path(args.png)
        out.mkdir(parents=True, exist_ok=True)
        subprocess.run(["pdftoppm", "-png", "-r", "60", str(pdf), str(out / "page")], check=True)


if __name__ == "__main__":
    main()
