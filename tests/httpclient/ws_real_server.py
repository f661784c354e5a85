#!/usr/bin/python3
"""A python3-websockets server for the client tests: what a conforming server
makes of this client. It refuses unmasked client frames, as RFC 6455 asks.

Usage: ws_real_server.py [SCENARIO]
Prints "PORT n", serves one connection as the scenario says, then prints
"CLOSED <code>" (the close code it received: 1005 for a close frame without
a code, 1006 when none came) and exits; gives up after 30 s.

  greet (default)  sends a text message, a 70000-byte binary message and
                   closes with code 1000
  echo             sends every message back
  ping-pong        pings the client (with data) and waits for its pong, then
                   sends "pong seen"; echoes messages as well
  close-code       sends "bye" and closes with code 4000
  drop             sends "going" and closes the TCP connection without a
                   close frame
"""

import asyncio
import signal
import sys

import websockets


async def echo(ws):
    async for message in ws:
        await ws.send(message)


async def greet(ws):
    await ws.send("greeting")
    await ws.send(bytes(i % 251 for i in range(70000)))
    await ws.close(code=1000)


async def ping_pong(ws):
    pong = await ws.ping(b"are you there")
    await asyncio.wait_for(pong, 10)
    await ws.send("pong seen")
    await echo(ws)


async def close_code(ws):
    await ws.send("bye")
    await ws.close(code=4000, reason="done")


async def drop(ws):
    await ws.send("going")
    ws.transport.close()


SCENARIOS = {"greet": greet, "echo": echo, "ping-pong": ping_pong, "close-code": close_code, "drop": drop}


async def main(scenario):
    done = asyncio.get_running_loop().create_future()

    async def handler(ws, path=None):
        try:
            await scenario(ws)
        except websockets.ConnectionClosed:
            pass
        await ws.wait_closed()
        if not done.done():
            done.set_result(ws.close_code)

    async with websockets.serve(handler, "127.0.0.1", 0, ping_interval=None) as server:
        port = server.sockets[0].getsockname()[1]
        print("PORT %d" % port, flush=True)
        code = await done
        print("CLOSED %s" % code, flush=True)


if __name__ == "__main__":
    signal.alarm(30)
    asyncio.run(main(SCENARIOS[sys.argv[1] if len(sys.argv) > 1 and sys.argv[1] else "greet"]))
    sys.exit(0)
