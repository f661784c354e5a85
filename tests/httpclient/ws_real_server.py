#!/usr/bin/python3
"""A python3-websockets server for the client tests. It only sends: the
client's own frames are unmasked, which a conforming server refuses.

Prints "PORT n", then sends a text message, a 70000-byte binary message and
closes with code 1000. Prints "CLOSED <code>" and exits; gives up after 30 s.
"""

import asyncio
import signal
import sys

import websockets


async def main():
    done = asyncio.get_running_loop().create_future()

    async def handler(ws, path=None):
        await ws.send("greeting")
        await ws.send(bytes(i % 251 for i in range(70000)))
        await ws.close(code=1000)
        if not done.done():
            done.set_result(ws.close_code)

    async with websockets.serve(handler, "127.0.0.1", 0, ping_interval=None) as server:
        port = server.sockets[0].getsockname()[1]
        print("PORT %d" % port, flush=True)
        code = await done
        print("CLOSED %s" % code, flush=True)


if __name__ == "__main__":
    signal.alarm(30)
    asyncio.run(main())
    sys.exit(0)
