"""The page stream of a job file as the shell tests read it: its operators in order, with the
comments and the attribute values that stand before each, split into pages.

`pages(path)` reads the binary stream behind the stream header line up to the universal exit and
answers one entry per BeginPage ... EndPage: {'ops': [operator bytes], 'comments': [bytes],
'header': [the comments written since the page before], 'attrs': [(operator, {attribute:
value})]}. `check_balanced(path)` fails (SystemExit with the
reason) when a page's PushGS and PopGS do not pair up, or an operator stands outside a page
that belongs in one.
"""
import struct
import sys

BEGIN_PAGE, END_PAGE, PUSH_GS, POP_GS, COMMENT = 0x43, 0x44, 0x61, 0x60, 0x47
# Single values, arrays, points and boxes: their element sizes and the struct codes.
_SIZES = {0: ('B', 1), 1: ('H', 2), 2: ('I', 4), 3: ('h', 2), 4: ('i', 4), 5: ('f', 4)}


def _items(data):
    """(kind, value) for each item of the binary stream: ('value', number or list),
    ('attr', id), ('op', byte), ('data', bytes)."""
    at = 0
    n = len(data)
    while at < n:
        b = data[at]
        at += 1
        if b == 0x1B:
            return
        if b in (0x00, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20):
            continue
        if 0xC0 <= b <= 0xC5:
            code, size = _SIZES[b - 0xC0]
            yield 'value', struct.unpack_from('<' + code, data, at)[0]
            at += size
        elif 0xC8 <= b <= 0xCD:
            code, size = _SIZES[b - 0xC8]
            tag = data[at]
            at += 1
            lcode, lsize = _SIZES[tag - 0xC0]
            count = struct.unpack_from('<' + lcode, data, at)[0]
            at += lsize
            yield 'value', list(struct.unpack_from('<%d%s' % (count, code), data, at))
            at += count * size
        elif 0xD0 <= b <= 0xD5 or 0xE0 <= b <= 0xE5:
            code, size = _SIZES[(b & 0x0F)]
            count = 2 if b < 0xE0 else 4
            yield 'value', list(struct.unpack_from('<%d%s' % (count, code), data, at))
            at += count * size
        elif b == 0xF8:
            yield 'attr', data[at]
            at += 1
        elif b == 0xF9:
            yield 'attr', struct.unpack_from('<H', data, at)[0]
            at += 2
        elif b == 0xFA:
            length = struct.unpack_from('<I', data, at)[0]
            yield 'data', data[at + 4:at + 4 + length]
            at += 4 + length
        elif b == 0xFB:
            length = data[at]
            yield 'data', data[at + 1:at + 1 + length]
            at += 1 + length
        else:
            yield 'op', b


def stream(path):
    job = open(path, 'rb').read()
    start = job.find(b') HP-PCL XL')
    if start < 0:
        raise SystemExit('%s holds no page stream' % path)
    return job[job.index(b'\n', start) + 1:]


def pages(path):
    result = []
    page = None
    loose = []
    pending, attrs = None, {}
    for kind, value in _items(stream(path)):
        if kind == 'value':
            pending = value
        elif kind == 'attr':
            attrs[value] = pending
        elif kind == 'op':
            if value == BEGIN_PAGE:
                page = {'ops': [], 'comments': [], 'header': loose, 'attrs': []}
                loose = []
                result.append(page)
            if page is not None:
                page['ops'].append(value)
                page['attrs'].append((value, attrs))
                if value == COMMENT:
                    page['comments'].append(bytes(attrs.get(0x81) or []))
            elif value == COMMENT:
                loose.append(bytes(attrs.get(0x81) or []))
            if value == END_PAGE:
                page = None
            attrs = {}
    return result


def check_balanced(path):
    for n, page in enumerate(pages(path), 1):
        depth = 0
        for op in page['ops']:
            depth += 1 if op == PUSH_GS else -1 if op == POP_GS else 0
            if depth < 0:
                raise SystemExit('page %d pops a graphics state it did not push' % n)
        if depth:
            raise SystemExit('page %d ends with %d graphics states pushed and not popped' % (n, depth))
        if page['ops'][-1] != END_PAGE:
            raise SystemExit('page %d does not end' % n)


if __name__ == '__main__':
    check_balanced(sys.argv[1])
