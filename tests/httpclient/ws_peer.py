#!/usr/bin/python3
"""WebSocket peer for the client tests, on raw sockets so that it can answer
exactly as a scenario needs, including wrongly.

Usage: ws_peer.py SCENARIO
Prints "PORT n" once listening on 127.0.0.1, then one line per event:
  REQUEST <request line>      HEADER <name>: <value>      KEYBYTES <n>
  KEY <masking key hex>       FRAME <opcode> <payload length> <payload hex, first 64 bytes>
  UNMASKED (a client frame without a mask: the peer hangs up, as servers do)
  EOF                         DONE
Serves one connection and exits; gives up after 30 seconds.
"""

import base64
import hashlib
import signal
import socket
import struct
import sys
import time

GUID = b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11"


def say(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def frame(opcode, payload=b"", length=None, mask=None):
    n = len(payload) if length is None else length
    head = bytes([0x80 | opcode])
    mbit = 0x80 if mask else 0
    if n < 126:
        head += bytes([mbit | n])
    elif n <= 0xFFFF:
        head += bytes([mbit | 126]) + struct.pack(">H", n)
    else:
        head += bytes([mbit | 127]) + struct.pack(">Q", n)
    if mask:
        head += mask
        payload = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
    return head + payload


def read_exact(conn, n):
    data = b""
    while len(data) < n:
        try:
            chunk = conn.recv(n - len(data))
        except ConnectionResetError:
            chunk = b""
        if not chunk:
            return None
        data += chunk
    return data


def read_frame(conn):
    """(opcode, payload) of the next frame from the client, or None at EOF."""
    head = read_exact(conn, 2)
    if head is None:
        return None
    n = head[1] & 0x7F
    if n >= 126:
        ext = read_exact(conn, 2 if n == 126 else 8)
        if ext is None:
            return None
        n = int.from_bytes(ext, "big")
    if not head[1] & 0x80:
        say("UNMASKED")
        return None
    key = read_exact(conn, 4)
    payload = read_exact(conn, n) if n else b""
    if key is None or payload is None:
        return None
    payload = bytes(b ^ key[i % 4] for i, b in enumerate(payload))
    opcode = head[0] & 0x0F
    say("KEY " + key.hex())
    say("FRAME %d %d %s" % (opcode, len(payload), payload[:64].hex()))
    return opcode, payload


def read_request(conn):
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(4096)
        if not chunk:
            return None
        data += chunk
    head = data.split(b"\r\n\r\n", 1)[0].decode("latin-1")
    lines = head.split("\r\n")
    say("REQUEST " + lines[0])
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers[name.strip().lower()] = value.strip()
        say("HEADER %s: %s" % (name.strip(), value.strip()))
    key = headers.get("sec-websocket-key", "")
    say("KEYBYTES %d" % len(base64.b64decode(key + "==="[: (4 - len(key) % 4) % 4])))
    return key


def accept_for(key):
    return base64.b64encode(hashlib.sha1(key.encode() + GUID).digest()).decode()


def reply(key, status="101 Switching Protocols", accept=None):
    accept = accept_for(key) if accept is None else accept
    return ("HTTP/1.1 %s\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Accept: %s\r\n\r\n" % (status, accept)).encode()


def padded_reply(key, line, total):
    """A good reply whose longest line has `line` bytes (without CR LF) and
    whose header, blank line included, has `total` bytes (0: no more than
    that line needs)."""
    text = reply(key)[:-2].decode() + "X-Filler: " + "a" * (line - 10) + "\r\n"
    total = total or len(text) + 2
    left = total - len(text) - 2
    while left > 0:
        n = left - 2
        if n > line:
            n = min(line, n - 13)  # leaves room for a last line of 11 bytes or more
        text += "X-Filler: " + "a" * (n - 10) + "\r\n"
        left -= n + 2
    text += "\r\n"
    assert len(text) == total and max(len(l) for l in text.split("\r\n")) == line
    return text.encode()


def send_endless(conn, piece, limit=16 << 20):
    """Sends the piece again and again until the client hangs up."""
    sent = 0
    try:
        while sent < limit:
            conn.sendall(piece)
            sent += len(piece)
    except OSError:
        pass


def drain(conn):
    """Logs the client's frames until it closes the connection."""
    while read_frame(conn) is not None:
        pass
    say("EOF")


def echo(conn):
    """Echoes data frames (as unmasked server frames) until EOF."""
    while True:
        got = read_frame(conn)
        if got is None:
            say("EOF")
            return
        opcode, payload = got
        if opcode in (1, 2):
            conn.sendall(frame(opcode, payload))


def main():
    scenario = sys.argv[1]
    signal.alarm(30)
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    say("PORT %d" % server.getsockname()[1])
    conn, _ = server.accept()
    server.close()
    conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    key = read_request(conn)
    if key is None:
        say("EOF")
    elif scenario == "silent":
        drain(conn)
    elif scenario == "reset":
        conn.close()
    elif scenario == "bad-status":
        conn.sendall(reply(key, status="200 OK"))
        drain(conn)
    elif scenario == "bad-accept":
        conn.sendall(reply(key, accept=accept_for(key + "x")))
        drain(conn)
    elif scenario == "accept-other-case":
        conn.sendall(reply(key, accept=accept_for(key).swapcase()))
        echo(conn)
    elif scenario == "names-lower-case":
        conn.sendall(reply(key).decode().replace("Upgrade:", "upgrade:").replace("Connection:", "connection:")
                     .replace("Sec-WebSocket-Accept:", "sec-websocket-accept:").encode())
        echo(conn)
    elif scenario == "names-upper-case":
        conn.sendall(reply(key).decode().replace("Sec-WebSocket-Accept:", "SEC-WEBSOCKET-ACCEPT:").encode())
        echo(conn)
    elif scenario == "accept-blanks":
        conn.sendall(reply(key).decode().replace("Accept: ", "Accept:\t  ").replace("\r\n\r\n", " \r\n\r\n")
                     .encode())
        echo(conn)
    elif scenario == "accept-in-other-name":
        conn.sendall(reply(key).decode().replace("Sec-WebSocket-Accept:", "X-Sec-WebSocket-Accept:").encode())
        drain(conn)
    elif scenario == "cut-reply":
        conn.sendall(reply(key)[:-2])
        conn.close()
    elif scenario == "endless-line":
        conn.sendall(b"HTTP/1.1 101 Switching Protocols\r\nX-Filler: ")
        send_endless(conn, b"a" * 4096)
    elif scenario == "endless-headers":
        conn.sendall(b"HTTP/1.1 101 Switching Protocols\r\n")
        send_endless(conn, b"X-Filler: " + b"a" * 100 + b"\r\n")
    elif scenario.startswith("reply-size:"):
        # reply-size:LINE:TOTAL; one byte past either bound is refused
        line, total = (int(v) for v in scenario.split(":")[1:])
        conn.sendall(padded_reply(key, line, total))
        drain(conn)
    elif scenario == "split-reply":
        whole = reply(key)
        for part in (whole[:10], whole[10:40], whole[40:]):
            conn.sendall(part)
            time.sleep(0.1)
        echo(conn)
    elif scenario == "frames-with-reply":
        conn.sendall(reply(key) + frame(1, b"first") + frame(2, b"\x00second"))
        echo(conn)
    elif scenario == "echo":
        conn.sendall(reply(key))
        echo(conn)
    elif scenario == "listen":
        conn.sendall(reply(key))
        drain(conn)
    elif scenario == "ping":
        conn.sendall(reply(key))
        conn.sendall(frame(9))
        echo(conn)
    elif scenario == "ping-with-data":
        conn.sendall(reply(key))
        conn.sendall(frame(9, b"beat"))
        echo(conn)
    elif scenario == "pong":
        conn.sendall(reply(key))
        conn.sendall(frame(10) + frame(10, b"beat") + frame(1, b"still-here"))
        echo(conn)
    elif scenario == "masked":
        conn.sendall(reply(key))
        conn.sendall(frame(1, b"Hello", mask=b"\x37\xfa\x21\x3d"))
        echo(conn)
    elif scenario == "server-close":
        conn.sendall(reply(key))
        conn.sendall(frame(1, b"bye") + frame(8, struct.pack(">H", 1000)))
        drain(conn)
    elif scenario == "vanish":
        conn.sendall(reply(key))
        time.sleep(0.2)
        conn.close()
    elif scenario == "oversize":
        conn.sendall(reply(key))
        conn.sendall(frame(2, b"", length=1 << 40))
        drain(conn)
    else:
        say("UNKNOWN " + scenario)
    say("DONE")


if __name__ == "__main__":
    main()
