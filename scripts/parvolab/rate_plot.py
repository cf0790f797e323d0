"""The report's plot: each pair's Data frames a second against what a
10 Mbit/s segment carries, as an SVG of its own (no library, nothing
loaded from outside)."""
from html import escape

from parvolab.settings import LIMIT_PER_SECOND

ROW = 22          # pixels a pair's bar takes
LABELS = 150      # the pair's label left of its bar
BARS = 440        # the widest bar
TOP, BOTTOM = 34, 42


def rate_svg(results):
    top_rate = max([LIMIT_PER_SECOND * 1.1] + [o["frames_per_second"] or 0 for o in results])
    x = lambda rate: LABELS + BARS * rate / top_rate  # noqa: E731
    width, height = LABELS + BARS + 40, TOP + ROW * len(results) + BOTTOM
    out = ['<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 %d %d" width="%d" height="%d" '
           'font-family="sans-serif" font-size="12">' % (width, height, width, height),
           '<title>Data frames a second per pair</title>',
           '<rect width="100%" height="100%" fill="#fff"/>',
           '<text x="%d" y="18" font-size="14" font-weight="bold">Data frames a second, each '
           'answered by an Echo</text>' % LABELS]
    for k, o in enumerate(results):
        y = TOP + ROW * k
        label = "%d  %s > %s" % (o["pair"], o["initiator_host"], o["responder_host"])
        out.append('<text x="%d" y="%d" text-anchor="end">%s</text>'
                   % (LABELS - 8, y + 15, escape(label)))
        rate = o["frames_per_second"]
        if rate is None:
            out.append('<text x="%d" y="%d" fill="#a00">no rate: the Initiator showed no counts'
                       '</text>' % (LABELS + 4, y + 15))
            continue
        colour = "#2a7" if o["clean"] else "#d62"
        out.append('<rect x="%d" y="%d" width="%.1f" height="%d" fill="%s"><title>pair %d: '
                   '%d frames/s</title></rect>'
                   % (LABELS, y + 3, x(rate) - LABELS, ROW - 6, colour, o["pair"], round(rate)))
        out.append('<text x="%.1f" y="%d" font-size="11">%d</text>' % (x(rate) + 4, y + 15, round(rate)))
    # The axis, and the segment's limit.
    axis_y = TOP + ROW * len(results) + 4
    out.append('<line x1="%d" y1="%d" x2="%d" y2="%d" stroke="#000"/>' % (LABELS, axis_y, LABELS + BARS, axis_y))
    step = 100
    for tick in range(0, int(top_rate) + 1, step):
        out.append('<line x1="%.1f" y1="%d" x2="%.1f" y2="%d" stroke="#000"/>'
                   '<text x="%.1f" y="%d" text-anchor="middle" font-size="11">%d</text>'
                   % (x(tick), axis_y, x(tick), axis_y + 4, x(tick), axis_y + 16, tick))
    limit = x(LIMIT_PER_SECOND)
    out.append('<line x1="%.1f" y1="%d" x2="%.1f" y2="%d" stroke="#33c" stroke-dasharray="4 3"/>'
               % (limit, TOP - 4, limit, axis_y))
    out.append('<text x="%.1f" y="%d" text-anchor="middle" fill="#33c" font-size="11">'
               '%d a second on 10 Mbit/s</text>' % (limit, axis_y + 30, round(LIMIT_PER_SECOND)))
    out.append("</svg>")
    return "\n".join(out) + "\n"
