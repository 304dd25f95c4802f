#!/usr/bin/env python3
"""A scripted HTTP server on the loopback interface for the viewer's tests.

    tools/http_test_server.py --script REPLIES.json --record DIR
        [--port-file FILE] [--lifetime SECONDS]

It listens on 127.0.0.1 on a free port (written to --port-file), takes one
connection at a time, reads the request up to its empty line, stores the exact
bytes in DIR/request-N.bin (N = 1, 2, ...) and answers with the next reply of
the script. After --lifetime seconds (default 120) it stops by itself.

The script is a JSON list; each reply is an object:
    "segments": ["...", ...]   texts sent one after the other (default none)
    "pause_ms": N              pause between two segments (default 0)
    "hold_ms": N               wait before closing, after the last segment
    "read": false              answer without reading the request first
When the script is used up, further connections are closed at once.
Each finished connection appends one line to DIR/log.txt:
    N <request byte count> <reply byte count sent>
"""
import argparse
import json
import os
import socket
import sys
import time


def read_request(conn, deadline):
    data = b""
    while b"\r\n\r\n" not in data:
        left = deadline - time.monotonic()
        if left <= 0:
            break
        conn.settimeout(min(left, 5.0))
        try:
            chunk = conn.recv(4096)
        except (socket.timeout, OSError):
            break
        if not chunk:
            break
        data += chunk
    return data


def serve(listener, replies, record, deadline):
    number = 0
    while time.monotonic() < deadline:
        listener.settimeout(min(1.0, max(0.05, deadline - time.monotonic())))
        try:
            conn, _ = listener.accept()
        except socket.timeout:
            continue
        number += 1
        reply = replies[number - 1] if number <= len(replies) else {"segments": []}
        sent = 0
        with conn:
            conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            request = b""
            if reply.get("read", True):
                request = read_request(conn, min(deadline, time.monotonic() + 5.0))
            with open(os.path.join(record, "request-%d.bin" % number), "wb") as f:
                f.write(request)
            try:
                for i, segment in enumerate(reply.get("segments", [])):
                    if i > 0 and reply.get("pause_ms", 0) > 0:
                        time.sleep(reply["pause_ms"] / 1000.0)
                    payload = segment.encode("latin-1")
                    conn.sendall(payload)
                    sent += len(payload)
                hold = reply.get("hold_ms", 0) / 1000.0
                end = min(deadline, time.monotonic() + hold)
                while time.monotonic() < end:
                    time.sleep(min(0.05, end - time.monotonic()))
                conn.shutdown(socket.SHUT_WR)
            except OSError:
                pass
        with open(os.path.join(record, "log.txt"), "a") as f:
            f.write("%d %d %d\n" % (number, len(request), sent))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--script", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--port-file")
    parser.add_argument("--lifetime", type=float, default=120.0)
    args = parser.parse_args()
    with open(args.script) as f:
        replies = json.load(f)
    if not isinstance(replies, list):
        sys.exit("the script must be a JSON list of replies")
    os.makedirs(args.record, exist_ok=True)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(4)
    port = listener.getsockname()[1]
    if args.port_file:
        tmp = args.port_file + ".tmp"
        with open(tmp, "w") as f:
            f.write("%d\n" % port)
        os.replace(tmp, args.port_file)
    deadline = time.monotonic() + args.lifetime
    try:
        serve(listener, replies, args.record, deadline)
    except KeyboardInterrupt:
        pass
    finally:
        listener.close()


if __name__ == "__main__":
    main()
