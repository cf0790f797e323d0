"""The lab's report: one static HTML page with the table, every pair's last
screens as pictures, what each station said about its pace, the problems,
and a plot of the frame rates. The page and its pictures lie in one folder
and load nothing else: it opens from the file system, with no server and no
script."""
import os
import time
from html import escape

from parvolab.fresh_files import open_folder, write_fresh
from parvolab.rate_plot import rate_svg
from parvolab.settings import LabError
from parvolab.table import HEAD, NUMERIC, last_line, table_row

PAGE = "index.html"
PLOT = "frames-per-second.svg"
# The snaps each station's key script takes last (parvolab.stations), with
# what they show.
# what they show, in the order the page sets them out: the two stations'
# screens side by side, then the result window beside the notes.
PICTURES = (("initiator", "done", "Initiator when its test ended (Esc)"),
            ("responder", "table", "Responder: its table, before its own Esc"),
            ("initiator", "result", "Initiator: the first result window (Space)"))

STYLE = """
body { font-family: sans-serif; margin: 0 auto; padding: 12px; max-width: 1400px; color: #111; }
h1 { font-size: 1.5em; margin: 0.2em 0; }
h2 { font-size: 1.2em; margin: 1.2em 0 0.4em; border-top: 1px solid #bbb; padding-top: 0.6em; }
.scroll { overflow-x: auto; }
table { border-collapse: collapse; font-size: 0.9em; white-space: nowrap; }
th, td { border: 1px solid #ccc; padding: 3px 6px; text-align: left; }
td.n { text-align: right; font-variant-numeric: tabular-nums; }
tr.clean td:first-child { border-left: 6px solid #2a7; }
tr.errors td:first-child { border-left: 6px solid #d62; }
.pair { display: grid; grid-template-columns: minmax(0, 1fr) minmax(0, 1fr); gap: 12px; }
figure { margin: 0; }
figure img { width: 100%; height: auto; image-rendering: pixelated; border: 1px solid #444; }
figcaption { font-size: 0.85em; color: #444; }
.missing { border: 1px dashed #a00; color: #a00; padding: 2em 1em; }
.notes { font-size: 0.9em; }
.notes pre { white-space: pre-wrap; word-break: break-word; background: #f4f4f4; padding: 4px; }
.bad { color: #a00; }
img.plot { max-width: 100%; height: auto; }
@media (max-width: 700px) { .pair { grid-template-columns: minmax(0, 1fr); } }
"""


def station_output(station):
    try:
        with open(os.path.join(station.home, "output"), encoding="utf-8", errors="replace") as f:
            return f.read().strip()
    except (OSError, TypeError):
        return ""


def copy_picture(folder_fd, station, snap, name):
    """The station's picture of a snap, into the report; False when it made none."""
    try:
        with open(os.path.join(station.home, "shots", snap + ".png"), "rb") as f:
            data = f.read()
    except (OSError, TypeError):
        return False
    write_fresh(folder_fd, name, data)
    return True


def table_html(results):
    lines = ['<div class="scroll"><table id="results">',
             "<tr>" + "".join("<th>%s</th>" % escape(h) for h in HEAD) + "</tr>"]
    for o in results:
        cells = table_row(o)
        # The pair's number leads to its screens, further down.
        shown = ['<a href="#pair-%d">%s</a>' % (o["pair"], escape(cells[0]))] + [escape(c) for c in cells[1:]]
        lines.append('<tr class="%s">' % ("clean" if o["clean"] else "errors") + "".join(
            '<td%s>%s</td>' % (' class="n"' if k in NUMERIC else "", c)
            for k, c in enumerate(shown)) + "</tr>")
    lines.append("</table></div>")
    return "\n".join(lines)


def station_notes(o, who, station):
    lag = o[who + "_lag_ms"]
    pace = "fell %d ms behind real time" % lag if lag is not None else "kept pace"
    if o[who + "_ended_early"]:
        pace += "; its test ended before its Esc"
    status = o[who + "_status"]
    said = station_output(station)
    lines = ["<p><b>%s</b> %s on %s: %s, ended with status %s, %.1f %% of a core</p>"
             % (who.capitalize(), escape(o[who]), escape(o[who + "_host"]), escape(pace),
                escape(str(status)), 100 * (o[who + "_cpu"] or 0))]
    if said:
        lines.append("<pre>%s</pre>" % escape(said))
    return "\n".join(lines)


def pair_html(folder_fd, pair, o):
    figures = []
    for who, snap, caption in PICTURES:
        station = pair.initiator if who == "initiator" else pair.responder
        name = "pair-%d-%s-%s.png" % (o["pair"], who, snap)
        if copy_picture(folder_fd, station, snap, name):
            shown = ('<a href="%s"><img src="%s" width="720" height="400" alt="%s"></a>'
                     % (name, name, escape(caption)))
        else:
            shown = '<div class="missing">no picture: the station did not reach this screen</div>'
        figures.append("<figure>%s<figcaption>%s</figcaption></figure>" % (shown, escape(caption)))
    verdict = "clean" if o["clean"] else "with errors"
    problems = "".join("<li>%s</li>" % escape(p) for p in o["problems"])
    rate = o["frames_per_second"]
    return "\n".join([
        '<section id="pair-%d">' % o["pair"],
        "<h2>Pair %d: %s &gt; %s, %s</h2>" % (o["pair"], escape(o["initiator_host"]),
                                             escape(o["responder_host"]), verdict),
        '<div class="pair">', "\n".join(figures),
        '<div class="notes">',
        "<p>Result %s, window: %s; %s</p>" % (
            "%02Xh" % o["result"] if o["result"] is not None else "none", escape(o["window"]),
            "%d Data frames a second" % round(rate) if rate is not None else "no rate"),
        station_notes(o, "initiator", pair.initiator),
        station_notes(o, "responder", pair.responder),
        ('<p class="bad">Problems:</p><ul class="bad">%s</ul>' % problems) if problems
        else "<p>No problems.</p>",
        "</div></div></section>"])


def check_report_folder(path):
    """Before the lab runs: the report's folder can be made and written."""
    try:
        folder_fd = open_folder(path)
    except OSError as e:
        raise LabError("the report's folder %s: %s" % (path, e.strerror))
    try:
        if not os.access(".", os.W_OK, dir_fd=folder_fd):
            raise LabError("the report's folder %s cannot be written" % path)
    finally:
        os.close(folder_fd)


def write_report(path, lab_file, seconds, pairs, results):
    """The report in the folder `path` (made if missing): index.html, the
    plot and the pictures; files of the same names are replaced."""
    folder_fd = open_folder(path)
    try:
        write_fresh(folder_fd, PLOT, rate_svg(results).encode("utf-8"))
        sections = [pair_html(folder_fd, p, o) for p, o in zip(pairs, results)]
        problems = "".join("<li>pair %d: %s</li>" % (o["pair"], escape(p))
                           for o in results for p in o["problems"])
        page = "\n".join([
            "<!DOCTYPE html>", '<html lang="en"><head><meta charset="utf-8">',
            '<meta name="viewport" content="width=device-width, initial-scale=1">',
            "<title>Lab %s</title>" % escape(os.path.basename(lab_file)),
            "<style>%s</style></head><body>" % STYLE,
            "<h1>Lab %s</h1>" % escape(os.path.basename(lab_file)),
            "<p>%d s of test, written at %s UTC. <b id=\"verdict\">%s</b></p>"
            % (seconds, time.strftime("%Y-%m-%d %H:%M", time.gmtime()), escape(last_line(results))),
            table_html(results),
            ('<ul class="bad">%s</ul>' % problems) if problems else "",
            '<p><img class="plot" src="%s" alt="Data frames a second per pair"></p>' % PLOT,
            "\n".join(sections), "</body></html>", ""])
        write_fresh(folder_fd, PAGE, page.encode("utf-8"))
    finally:
        os.close(folder_fd)
