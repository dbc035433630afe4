"""What a scenario's screenshot must be: a whole PNG of the window's size that is not one flat
colour (a picture of nothing drawn). Standard library only."""
import struct
import zlib


def _read(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, header = 8, [], None
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            break
        pos += 12 + length
    if header is None:
        raise ValueError("no image header")
    return header, zlib.decompress(b"".join(idat))


def _rows(width, height, bpp, raw):
    """The unfiltered rows, top to bottom."""
    stride = width * bpp
    if len(raw) != height * (stride + 1):
        raise ValueError("pixel data of the wrong length")
    prev = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, row = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            for i in range(bpp, stride):
                row[i] = (row[i] + row[i - bpp]) & 255
        elif kind == 2:
            row = bytearray((a + b) & 255 for a, b in zip(row, prev))
        elif kind == 3:
            for i in range(stride):
                left = row[i - bpp] if i >= bpp else 0
                row[i] = (row[i] + ((left + prev[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                a = row[i - bpp] if i >= bpp else 0
                b, c = prev[i], prev[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        elif kind != 0:
            raise ValueError("unknown row filter %d" % kind)
        yield row
        prev = row


def problem(path, width, height):
    """Why the picture at `path` is not a screenshot of a drawn frame, or None."""
    try:
        (w, h, depth, colour_type, _, _, interlace), raw = _read(path)
        if (w, h) != (width, height):
            return "%dx%d, expected %dx%d" % (w, h, width, height)
        bpp = {2: 3, 6: 4}.get(colour_type)
        if depth != 8 or bpp is None or interlace:
            return "not 8-bit RGB or RGBA"
        first = None
        for row in _rows(w, h, bpp, raw):
            colours = {bytes(row[i:i + bpp]) for i in range(0, len(row), bpp)}
            if first is None:
                first = next(iter(colours))
            # Stops at the first row that shows a second colour: drawn pictures do at once.
            if len(colours) > 1 or first not in colours:
                return None
        return "blank: one colour all over"
    except (OSError, ValueError, zlib.error, struct.error) as e:
        return "unreadable (%s)" % e


def window_size(args):
    """The window size the game draws at for these command-line arguments."""
    size = (1280, 720)
    for i, a in enumerate(args[:-1]):
        if a == "--window":
            w, _, h = args[i + 1].partition("x")
            size = (int(w), int(h))
    return size
