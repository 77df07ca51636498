"""Reads the binary pictures (PGM, PPM) the interpreters write for the shell tests."""


def read(name):
    """(width, height, samples per pixel, the pixels' bytes) of a P5 or P6 file."""
    data = open(name, 'rb').read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b'#':
            at = data.index(b'\n', at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    samples = {b'P5': 1, b'P6': 3}[fields[0]]
    width, height = int(fields[1]), int(fields[2])
    return width, height, samples, data[at + 1:at + 1 + width * height * samples]
