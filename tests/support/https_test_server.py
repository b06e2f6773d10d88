#!/usr/bin/env python3
"""A small HTTPS server on loopback for the HTTP client's tests.

Prints the port it listens on, then serves until killed:
  /echo        the request as JSON: method, path, headers (lower-case names), body
  /status/N    status N, body "status N"
  /big/N       N bytes with a Content-Length
  /stream/N    N bytes without a length, ended by closing the connection
  /stall       never answers
  /trickle     the headers at once, then the body at 2 bytes a second
"""
import argparse
import http.server
import json
import os
import ssl
import sys
import threading
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, code, body, content_type="text/plain"):
        data = body.encode("utf-8") if isinstance(body, str) else body
        self.send_response(code)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def trickle(self, content_type="text/plain"):
        """Answers at once with a long body, then sends it at 2 bytes a second
        until the client gives up (or an hour went by)."""
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", "7200")
        self.end_headers()
        for _ in range(3600):
            self.wfile.write(b"[ ")
            self.wfile.flush()
            time.sleep(1)

    def handle_any(self):
        length = int(self.headers.get("Content-Length", 0) or 0)
        body = self.rfile.read(length) if length > 0 else b""
        parts = self.path.split("?")[0].strip("/").split("/")
        if parts[0] == "echo":
            self.send(200, json.dumps({
                "method": self.command,
                "path": self.path,
                "headers": {k.lower(): v for k, v in self.headers.items()},
                "body": body.decode("utf-8", "replace"),
            }), "application/json")
        elif parts[0] == "status" and len(parts) > 1:
            self.send(int(parts[1]), "status " + parts[1])
        elif parts[0] == "big" and len(parts) > 1:
            self.send(200, b"x" * int(parts[1]))
        elif parts[0] == "stream" and len(parts) > 1:
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            left = int(parts[1])
            while left > 0:
                chunk = min(left, 700)
                self.wfile.write(b"y" * chunk)
                self.wfile.flush()
                left -= chunk
            self.close_connection = True
        elif parts[0] == "stall":
            time.sleep(3600)
        elif parts[0] == "trickle":
            self.trickle()
        else:
            self.send(404, "no such path")

    do_GET = handle_any
    do_POST = handle_any
    do_DELETE = handle_any


class QuietServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # refused handshakes are what some tests expect


def serve(handler):
    """Serves the handler class over HTTPS on a free loopback port, with the
    certificate and key given by --cert and --key; prints the port, then
    serves until killed. Other arguments are left to the handler class, in
    its attribute extra_args."""
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    args, extra = parser.parse_known_args()
    handler.extra_args = extra
    server = QuietServer(("127.0.0.1", 0), handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    # The handshake happens in the handler's thread, so a client that gives
    # up mid-handshake never blocks the accepting thread.
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    parent = os.getppid()

    def watch_parent():
        # Ends with the test run even when the test binary dies without
        # killing it.
        while os.getppid() == parent:
            time.sleep(0.5)
        os._exit(0)

    threading.Thread(target=watch_parent, daemon=True).start()
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(serve(Handler))
