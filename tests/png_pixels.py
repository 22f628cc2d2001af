"""png_pixels.py: reads the game's screenshots (8-bit RGB or RGBA PNG) into rows of pixels, and
maps nodes of a `tree` answer to screen rectangles, for tests that check what a player sees."""
import struct
import zlib


class Image:
    def __init__(self, path):
        data = open(path, "rb").read()
        if data[:8] != b"\x89PNG\r\n\x1a\n":
            raise ValueError("not a PNG: " + path)
        pos, idat = 8, b""
        while pos < len(data):
            (n,) = struct.unpack(">I", data[pos:pos + 4])
            kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
            pos += 12 + n
            if kind == b"IHDR":
                self.width, self.height, depth, colour = struct.unpack(">IIBB", body[:10])
                if depth != 8 or colour not in (2, 6):
                    raise ValueError("unsupported PNG %d/%d" % (depth, colour))
                self.channels = 3 if colour == 2 else 4
            elif kind == b"IDAT":
                idat += body
        # Rows are unfiltered on first use, top down (each row's filter reads the one above).
        self._raw = zlib.decompress(idat)
        self._stride = self.width * self.channels
        self.rows = []
        self._prev = bytearray(self._stride)

    def _row(self, y):
        ch, stride = self.channels, self._stride
        while len(self.rows) <= y:
            at = len(self.rows) * (stride + 1)
            f, line, prev = self._raw[at], bytearray(self._raw[at + 1:at + 1 + stride]), self._prev
            if f == 2:
                line = bytearray((a + b) & 255 for a, b in zip(line, prev))
            elif f in (1, 3, 4):
                for i in range(stride):
                    a = line[i - ch] if i >= ch else 0
                    b = prev[i]
                    if f == 1:
                        line[i] = (line[i] + a) & 255
                    elif f == 3:
                        line[i] = (line[i] + (a + b) // 2) & 255
                    else:
                        c = prev[i - ch] if i >= ch else 0
                        p = a + b - c
                        pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                        line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            self.rows.append(bytes(line))
            self._prev = line
        return self.rows[y]

    def pixel(self, x, y):
        """(r, g, b) at pixel column x, row y (row 0 at the top)."""
        x = min(max(int(x), 0), self.width - 1)
        y = min(max(int(y), 0), self.height - 1)
        o = x * self.channels
        r = self._row(y)
        return r[o], r[o + 1], r[o + 2]

    def count(self, x0, y0, x1, y1, pred, step=1):
        """Pixels of the rectangle (pixel coordinates, inclusive-exclusive) PRED holds for."""
        n = 0
        for y in range(max(0, int(y0)), min(self.height, int(y1)), step):
            for x in range(max(0, int(x0)), min(self.width, int(x1)), step):
                if pred(self.pixel(x, y)):
                    n += 1
        return n


def ignores_anchor(n):
    """Layers and scenes are placed by their lower-left corner (and scaled about their anchor)."""
    c = n["class"]
    return "Layer" in c or "Scene" in c or c in ("Hint", "Rate", "ModalDialog")


def to_world(path, px, py, ignores=ignores_anchor):
    """The design-space point of (px, py) in the last node of PATH (root first); IGNORES says
    which nodes are placed by their lower-left corner."""
    for n in reversed(path):
        ax, ay = n["anchor"][0] * n["size"][0], n["anchor"][1] * n["size"][1]
        sx, sy = n["scale"]
        x, y = n["position"]
        if ignores(n):
            px, py = x + ax + (px - ax) * sx, y + ay + (py - ay) * sy
        else:
            px, py = x + (px - ax) * sx, y + (py - ay) * sy
    return px, py


def world_centre(path, ignores=ignores_anchor):
    """The design-space centre of the last node of PATH."""
    n = path[-1]
    return to_world(path, n["size"][0] / 2.0, n["size"][1] / 2.0, ignores)


def world_rect(path):
    """(left, bottom, right, top) in design units of the last node of PATH."""
    n = path[-1]
    w, h = n["size"]
    xs, ys = zip(*[to_world(path, px, py) for px, py in ((0, 0), (w, 0), (0, h), (w, h))])
    return min(xs), min(ys), max(xs), max(ys)
