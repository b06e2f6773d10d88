#!/usr/bin/env python3
"""An object store on loopback for the creature server client's tests.

Speaks the subset the client uses, over HTTPS (see https_test_server.py):
  GET    /storage/v1/b/B?key=K                   bucket metadata ("storage#bucket")
  GET    /storage/v1/b/B/o?key=K[&prefix=P]      the bucket's objects, by name
  POST   /upload/storage/v1/b/B/o?uploadType=media&name=N&key=K   stores the body
  GET    /storage/v1/b/B/o/N?key=K&alt=media     an object's content
  DELETE /storage/v1/b/B/o/N?key=K               removes an object
Every request must carry the key given with --api-key (else 403). Objects live
in memory. A bucket exists once something was stored in it.

Test controls (no key needed), under /_test/:
  POST /_test/fault    {"mode": M, "names": [...]}: every store request from
                       now on gets the fault M, "" for none:
                       "status:N" (status N), "big" (a 9 MiB body), "malformed"
                       (broken JSON), "html" (an HTML page with status 200),
                       "object" (a JSON object where content belongs), "stall"
                       (no answer), "trickle" (the headers at once, then the
                       body at 2 bytes a second), "drop" (the connection
                       closed mid-body),
                       "lie" (a Content-Length longer than the body),
                       "endless" (a chunked body at "rate" bytes a second,
                       300 unless given, that never ends), "slow" (the
                       object asked for, padded with spaces to "size" bytes,
                       at "rate" bytes a second), "names"
                       (a listing of the given names), "redirect" (a 302 to
                       /_test/landed)
  GET  /_test/landed   where a redirect points: a creature document; the visit
                       is kept among the requests
  GET  /_test/requests the store requests so far: method, path, whether the
                       key was right
  POST /_test/reset    forgets objects, requests and the fault
"""
import json
import threading
import time
import urllib.parse

from https_test_server import Handler as BaseHandler
from https_test_server import serve

lock = threading.Lock()
objects = {}  # (bucket, name) -> bytes
buckets = set()
requests = []
fault = {"mode": ""}


class StoreHandler(BaseHandler):
    def api_key(self):
        return self.extra_args[self.extra_args.index("--api-key") + 1]

    def send_json(self, code, value):
        self.send(code, json.dumps(value), "application/json")

    def error(self, code, message):
        self.send_json(code, {"error": {"code": code, "message": message}})

    def control(self, parts, body):
        global fault
        with lock:
            if parts[1] == "fault":
                fault = json.loads(body or b"{}")
                self.send_json(200, fault)
            elif parts[1] == "landed":
                requests.append({"method": self.command, "path": self.path, "key": False})
                self.send(200, '[["landed"]]', "application/json")
            elif parts[1] == "requests":
                self.send_json(200, requests)
            elif parts[1] == "reset":
                objects.clear()
                buckets.clear()
                requests.clear()
                fault = {"mode": ""}
                self.send_json(200, {})
            else:
                self.error(404, "no such control")

    def faulty(self):
        """Answers with the fault set, if any; True when it did."""
        with lock:
            mode = fault.get("mode", "")
            names = list(fault.get("names", []))
            rate = float(fault.get("rate", 300))
            size = int(fault.get("size", 0))
        if not mode:
            return False
        if mode.startswith("status:"):
            self.error(int(mode.split(":")[1]), "fault")
        elif mode == "big":
            self.send(200, b"[" + b" " * (9 << 20) + b"]", "application/json")
        elif mode == "malformed":
            self.send(200, '{"items": [{"name": "a.json"', "application/json")
        elif mode == "html":
            self.send(200, "<html><body><h1>Welcome</h1></body></html>", "text/html")
        elif mode == "object":
            self.send_json(200, {"name": "fish.json", "size": "12"})
        elif mode == "stall":
            time.sleep(3600)
        elif mode == "trickle":
            self.trickle("application/json")
        elif mode == "endless":
            self.endless(rate)
        elif mode == "slow":
            return self.slowly(rate, size)
        elif mode in ("drop", "lie"):
            body = b'{"items": [{"name": "cut.json"}, {"name": "off.json"}]}'
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body) + (5000 if mode == "lie" else 0)))
            self.end_headers()
            self.wfile.write(body if mode == "lie" else body[: len(body) // 2])
            self.wfile.flush()
            self.close_connection = True
            if mode == "drop":
                self.connection.close()
        elif mode == "redirect":
            self.send_response(302)
            self.send_header("Location", "/_test/landed")
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif mode == "names":
            self.send_json(200, {"kind": "storage#objects", "items": [{"name": n} for n in names]})
        else:
            self.error(500, "unknown fault " + mode)
        return True

    def endless(self, rate):
        """A chunked body of spaces at `rate` bytes a second, in tenths of a
        second, until the client gives up (or an hour went by)."""
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        piece = b" " * max(1, int(rate / 10))
        try:
            for _ in range(36000):
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                self.wfile.flush()
                time.sleep(0.1)
        except OSError:
            pass
        self.close_connection = True

    def slowly(self, rate, size):
        """The stored object asked for, padded with spaces to `size` bytes, at
        `rate` bytes a second in tenths of a second; False (the store answers
        as usual) for anything else."""
        parts = [urllib.parse.unquote(p) for p in urllib.parse.urlsplit(self.path).path.strip("/").split("/")]
        with lock:
            found = objects.get((parts[3], parts[5])) if len(parts) == 6 and parts[4] == "o" else None
        if found is None or self.command != "GET":
            return False
        body = found + b" " * max(0, size - len(found))
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        step = max(1, int(rate / 10))
        for at in range(0, len(body), step):
            self.wfile.write(body[at:at + step])
            self.wfile.flush()
            time.sleep(0.1)
        return True

    def handle_any(self):
        length = int(self.headers.get("Content-Length", 0) or 0)
        body = self.rfile.read(length) if length > 0 else b""
        url = urllib.parse.urlsplit(self.path)
        query = urllib.parse.parse_qs(url.query)
        parts = [urllib.parse.unquote(p) for p in url.path.strip("/").split("/")]
        if parts[0] == "_test" and len(parts) == 2:
            return self.control(parts, body)
        key_ok = query.get("key", [""])[0] == self.api_key()
        with lock:
            requests.append({"method": self.command, "path": self.path, "key": key_ok})
        if not key_ok:
            return self.error(403, "bad key")
        if self.faulty():
            return
        upload = parts[:4] == ["upload", "storage", "v1", "b"]
        if upload:
            parts = parts[1:]
        if parts[:3] != ["storage", "v1", "b"] or len(parts) < 4:
            return self.error(404, "no such path")
        bucket = parts[3]
        rest = parts[4:]
        with lock:
            if upload and self.command == "POST" and rest == ["o"]:
                name = query.get("name", [""])[0]
                objects[(bucket, name)] = body
                buckets.add(bucket)
                return self.send_json(200, {"kind": "storage#object", "bucket": bucket, "name": name,
                                            "size": str(len(body))})
            if self.command == "GET" and not rest:
                if bucket not in buckets:
                    return self.error(404, "no such bucket")
                return self.send_json(200, {"kind": "storage#bucket", "name": bucket})
            if self.command == "GET" and rest == ["o"]:
                prefix = query.get("prefix", [""])[0]
                names = sorted(n for (b, n) in objects if b == bucket and n.startswith(prefix))
                listing = {"kind": "storage#objects"}
                if names:
                    listing["items"] = [{"kind": "storage#object", "bucket": bucket, "name": n} for n in names]
                return self.send_json(200, listing)
            if len(rest) == 2 and rest[0] == "o":
                found = objects.get((bucket, rest[1]))
                if found is None:
                    return self.error(404, "no such object")
                if self.command == "DELETE":
                    del objects[(bucket, rest[1])]
                    self.send_response(204)
                    self.send_header("Content-Length", "0")
                    self.end_headers()
                    return
                if self.command == "GET" and query.get("alt", [""])[0] == "media":
                    return self.send(200, found, "application/json")
        return self.error(404, "no such path")

    do_GET = handle_any
    do_POST = handle_any
    do_DELETE = handle_any


if __name__ == "__main__":
    serve(StoreHandler)
