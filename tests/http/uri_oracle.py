"""Percent-encoding oracle: reads one hex-encoded text per line from stdin and
prints, per line, the text as urllib.parse.quote encodes it (nothing safe, and
the four marks quote leaves alone escaped as well) and the hex of what
urllib.parse.unquote_to_bytes makes of it; an empty result prints as "-"."""
import sys
from urllib.parse import quote, unquote_to_bytes

for line in sys.stdin:
    data = bytes.fromhex(line.strip())
    encoded = quote(data, safe='')
    for mark in '-._~':
        encoded = encoded.replace(mark, '%%%02X' % ord(mark))
    decoded = unquote_to_bytes(data)
    print(encoded or '-', decoded.hex() or '-')
