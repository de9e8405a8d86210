#!/usr/bin/env python3
"""A stand-in for the Tone3000 online library, for tests only (Python standard library).

It never talks to anything but its own loopback socket.

Starting it
    python3 tone3000_standin.py [--port N] [--port-file FILE] [--config FILE] [--parent-pid PID]

    --port 0 (the default) binds a free port on 127.0.0.1. Once it listens, the stand-in prints
    "PORT <n>" on standard output and, with --port-file, writes the number to FILE (written to a
    temporary name first and renamed, so a reader never sees half a number). Poll for that file.
    --parent-pid makes it exit by itself once that process is gone, so a crashed test leaves no
    server behind (tests still kill it when they end). --config FILE loads a JSON config object
    (same keys as POST /_control/config) before serving.

    Site address: http://127.0.0.1:<port>      API base: http://127.0.0.1:<port>/api/v1

What it serves
    POST /api/v1/auth/session           {"api_key"} -> {"access_token","refresh_token","expires_in"}
                                        401 for a key not in "apiKeys"
    POST /api/v1/auth/session/refresh   {"access_token","refresh_token"} -> a new pair; 401 when the
                                        refresh token is unknown or expired
    GET  /api/v1/tones/search           needs a valid bearer token; "page", "page_size", "sort",
                                        "query" (matched in title), "gear", "size" (a tone is kept
                                        when one of its models has that size); pagination in
                                        "meta" or "pagination" (config "paginationForm": "meta",
                                        "pagination", "both", "none"), with "has_more" unless
                                        "hasMoreKey" is false
    GET  /api/v1/models                 needs a bearer token; "tone_id" -> {"data": [models]}
    GET  /downloads/<name>              needs a bearer token (unless "openDownloads"); the bytes of
                                        config "files"[<name>] (a path) or a small text body
    GET  /api/v1/auth?redirect_url=U    the login page: 302 to U + "?api_key=" + config "loginKey"
                                        (set "loginKey" to "" to redirect without a key)

    A bearer token is valid when it is a live access token, or when it is one of "bearerKeys"
    (keys the service accepts directly as bearer tokens).

Scripting it (JSON bodies; every answer is JSON)
    POST /_control/config   merge keys into the config: "apiKeys" (list), "bearerKeys" (list),
                            "loginKey", "tones" (list of tone objects, each with its "models"
                            list; served as given minus "models"), "files" ({name: path}),
                            "paginationForm", "hasMoreKey", "openDownloads"
    POST /_control/expire   {"access": true, "refresh": true}: every token issued so far stops
                            working (the chosen kinds)
    POST /_control/faults   {"faults": [rule, ...]} replaces the fault rules. A rule matches a
                            request by "path" (exact path without query; "*" for any) and optional
                            "method", applies to the next "times" matching requests (default 1;
                            -1 = always) and then does one of:
                              "status" + "body"      answer with that status and body text
                              "delayMs"              wait, then answer normally (or as below)
                              "drop": true           close the connection without an answer
                              "truncateAfter": N     announce the full length, send N body
                                                     bytes, close
                              "extraLength": N       announce N bytes more than are sent
                              "stallAfter": N, "stallMs": M   send N body bytes, wait M ms,
                                                     then send the rest
                              "location": U          with "status": a redirect to U
                              "trickleBps": N        send the body N bytes a second
                              "hugeBytes": N         answer 200 with N bytes of "x" (sent in
                                                     64 KB pieces, as long as the client
                                                     reads); "hideLength": true sends no
                                                     length and closes at the end
    GET  /_control/log      {"requests": [{"method","path","query","authorization","body"}]}
    POST /_control/reset    back to the defaults: config, tokens, faults and log
"""

import argparse
import json
import os
import secrets
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

API = "/api/v1"


def default_config():
    return {
        "apiKeys": ["test-key"],
        "bearerKeys": [],
        "loginKey": "test-key",
        "tones": default_tones(),
        "files": {},
        "paginationForm": "meta",
        "hasMoreKey": True,
        "openDownloads": False,
    }


def default_tones():
    tones = []
    for n in range(1, 31):
        gear = "amp" if n % 3 else "pedal"
        tones.append({
            "id": str(n),
            "title": "Stand-in Tone %d" % n,
            "description": "Tone number %d" % n,
            "gear": gear,
            "platform": "nam",
            "user": {"username": "creator%d" % (n % 4)},
            "makes": [{"name": "Maker"}],
            "tags": [{"name": "clean" if n % 2 else "high-gain"}],
            "downloads_count": 100 + n,
            "favorites_count": n,
            "models_count": 2,
            "url": "/tones/%d" % n,
            "models": [
                {"id": "%d01" % n, "name": "Standard", "size": "standard",
                 "model_url": "/downloads/tone-%d-standard.nam" % n},
                {"id": "%d02" % n, "name": "Lite", "size": "lite",
                 "model_url": "/downloads/tone-%d-lite.nam" % n},
            ],
        })
    return tones


class State:
    def __init__(self):
        self.lock = threading.Lock()
        self.reset()

    def reset(self):
        self.config = default_config()
        self.access = {}   # token -> generation
        self.refresh = {}  # token -> generation
        self.access_generation = 0
        self.refresh_generation = 0
        self.faults = []
        self.log = []

    def issue_pair(self):
        access = "at-" + secrets.token_hex(8)
        refresh = "rt-" + secrets.token_hex(8)
        self.access[access] = self.access_generation
        self.refresh[refresh] = self.refresh_generation
        return {"access_token": access, "refresh_token": refresh, "expires_in": 3600}

    def access_valid(self, token):
        return self.access.get(token) == self.access_generation

    def refresh_valid(self, token):
        return self.refresh.get(token) == self.refresh_generation

    def take_fault(self, method, path):
        for rule in self.faults:
            if rule.get("path", "*") not in ("*", path):
                continue
            if "method" in rule and rule["method"].upper() != method:
                continue
            times = rule.get("times", 1)
            if times == 0:
                continue
            if times > 0:
                rule["times"] = times - 1
            return dict(rule)
        return None


STATE = State()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "Tone3000Standin/1"

    def log_message(self, fmt, *args):  # keep test output quiet
        pass

    # ---- plumbing ----
    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def send_bytes(self, status, payload, content_type="application/json", fault=None):
        extra = 0
        cut = None
        if fault:
            extra = int(fault.get("extraLength", 0))
            if "truncateAfter" in fault:
                cut = int(fault["truncateAfter"])
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        if fault and "location" in fault:
            self.send_header("Location", fault["location"])
        self.send_header("Content-Length", str(len(payload) + extra))
        self.end_headers()
        body = payload if cut is None else payload[:cut]
        try:
            if fault and "trickleBps" in fault:
                rate = max(1, int(fault["trickleBps"]))
                for i in range(len(body)):
                    self.wfile.write(body[i:i + 1])
                    self.wfile.flush()
                    time.sleep(1.0 / rate)
                body = b""
            if fault and "stallAfter" in fault:
                split = int(fault["stallAfter"])
                self.wfile.write(body[:split])
                self.wfile.flush()
                time.sleep(int(fault.get("stallMs", 0)) / 1000.0)
                body = body[split:]
            self.wfile.write(body)
            self.wfile.flush()
        except OSError:
            pass
        if cut is not None or extra:
            self.close_connection = True
            try:
                self.connection.shutdown(2)
            except OSError:
                pass

    def send_huge(self, size, hide_length):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if hide_length:
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(size))
        self.end_headers()
        piece = b"x" * 65536
        sent = 0
        try:
            while sent < size:
                count = min(len(piece), size - sent)
                self.wfile.write(piece[:count])
                sent += count
            self.wfile.flush()
        except OSError:
            self.close_connection = True

    def send_json(self, status, obj, fault=None):
        self.send_bytes(status, json.dumps(obj).encode("utf-8"), fault=fault)

    def bearer(self):
        header = self.headers.get("Authorization") or ""
        return header[len("Bearer "):].strip() if header.startswith("Bearer ") else ""

    def authorised(self):
        token = self.bearer()
        with STATE.lock:
            return bool(token) and (STATE.access_valid(token) or token in STATE.config["bearerKeys"])

    # ---- dispatch ----
    def do_GET(self):
        self.dispatch("GET", b"")

    def do_POST(self):
        self.dispatch("POST", self.read_body())

    def dispatch(self, method, body):
        parsed = urllib.parse.urlsplit(self.path)
        path = parsed.path
        query = dict(urllib.parse.parse_qsl(parsed.query, keep_blank_values=True))
        if path.startswith("/_control/"):
            return self.control(path, body)
        with STATE.lock:
            STATE.log.append({"method": method, "path": path, "query": parsed.query,
                              "authorization": self.headers.get("Authorization") or "",
                              "accept": self.headers.get("Accept") or "",
                              "contentType": self.headers.get("Content-Type") or "",
                              "body": body.decode("utf-8", "replace")})
            fault = STATE.take_fault(method, path)
        if fault:
            if "delayMs" in fault:
                time.sleep(fault["delayMs"] / 1000.0)
            if fault.get("drop"):
                self.close_connection = True
                try:
                    self.connection.shutdown(2)
                except OSError:
                    pass
                return
            if "hugeBytes" in fault:
                return self.send_huge(int(fault["hugeBytes"]), bool(fault.get("hideLength")))
            if "status" in fault:
                return self.send_bytes(int(fault["status"]), fault.get("body", "").encode("utf-8"),
                                       "text/plain", fault)
        try:
            self.route(method, path, query, body, fault)
        except (ValueError, KeyError) as error:
            self.send_json(400, {"error": "bad request: %s" % error}, fault)

    def route(self, method, path, query, body, fault):
        if method == "POST" and path == API + "/auth/session":
            return self.session(body, fault)
        if method == "POST" and path == API + "/auth/session/refresh":
            return self.refresh_session(body, fault)
        if method == "GET" and path == API + "/auth":
            return self.login_page(query)
        if method == "GET" and path == API + "/tones/search":
            return self.search(query, fault) if self.authorised() else self.unauthorised(fault)
        if method == "GET" and path == API + "/models":
            return self.models(query, fault) if self.authorised() else self.unauthorised(fault)
        if method == "GET" and path.startswith("/downloads/"):
            with STATE.lock:
                open_downloads = STATE.config["openDownloads"]
            if not open_downloads and not self.authorised():
                return self.unauthorised(fault)
            return self.download(urllib.parse.unquote(path[len("/downloads/"):]), fault)
        self.send_json(404, {"error": "not found"}, fault)

    def unauthorised(self, fault):
        self.send_json(401, {"error": "unauthorized"}, fault)

    # ---- service ----
    def session(self, body, fault):
        key = str(json.loads(body or b"{}").get("api_key", "")).strip()
        with STATE.lock:
            if key not in STATE.config["apiKeys"]:
                answer = None
            else:
                answer = STATE.issue_pair()
        if answer is None:
            return self.send_json(401, {"error": "invalid api key"}, fault)
        self.send_json(200, answer, fault)

    def refresh_session(self, body, fault):
        request = json.loads(body or b"{}")
        with STATE.lock:
            token = str(request.get("refresh_token", ""))
            answer = STATE.issue_pair() if STATE.refresh_valid(token) else None
            if answer:
                del STATE.refresh[token]
        if answer is None:
            return self.send_json(401, {"error": "refresh token expired"}, fault)
        self.send_json(200, answer, fault)

    def login_page(self, query):
        target = query.get("redirect_url", "")
        with STATE.lock:
            key = STATE.config["loginKey"]
        if not target:
            return self.send_bytes(400, b"missing redirect_url", "text/plain")
        if key:
            separator = "&" if "?" in target else "?"
            target += separator + urllib.parse.urlencode({"api_key": key})
        self.send_response(302)
        self.send_header("Location", target)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def search(self, query, fault):
        page = max(1, int(query.get("page", "1") or 1))
        size = max(1, int(query.get("page_size", "10") or 10))
        text = query.get("query", "").lower()
        gear = query.get("gear", "")
        model_size = query.get("size", "")
        with STATE.lock:
            config = json.loads(json.dumps(STATE.config))
        tones = [t for t in config["tones"]
                 if text in str(t.get("title", "")).lower()
                 and (not gear or t.get("gear") == gear)
                 and (not model_size or any(str(m.get("size", "")).lower() == model_size
                                            for m in t.get("models", [])))]
        total_pages = max(1, (len(tones) + size - 1) // size)
        chosen = tones[(page - 1) * size: page * size]
        has_more = page < total_pages
        data = [{k: v for k, v in t.items() if k != "models"} for t in chosen]
        pagination = {"current_page": page, "total_pages": total_pages,
                      "next_page": page + 1 if has_more else None}
        if config["hasMoreKey"]:
            pagination["has_more"] = has_more
        answer = {"data": data}
        form = config["paginationForm"]
        if form in ("meta", "both"):
            answer["meta"] = pagination
        if form in ("pagination", "both"):
            answer["pagination"] = pagination
        self.send_json(200, answer, fault)

    def models(self, query, fault):
        tone_id = query.get("tone_id", "")
        with STATE.lock:
            tones = [t for t in STATE.config["tones"] if str(t.get("id")) == tone_id]
        if not tones:
            return self.send_json(404, {"error": "no such tone"}, fault)
        self.send_json(200, {"data": tones[0].get("models", [])}, fault)

    def download(self, name, fault):
        with STATE.lock:
            source = STATE.config["files"].get(name)
        if source is None:
            payload = ("stand-in model file " + name + "\n").encode("utf-8")
        else:
            try:
                with open(source, "rb") as handle:
                    payload = handle.read()
            except OSError:
                return self.send_json(404, {"error": "file not found"}, fault)
        self.send_bytes(200, payload, "application/octet-stream", fault)

    # ---- control ----
    def control(self, path, body):
        request = json.loads(body or b"{}") if body else {}
        with STATE.lock:
            if path == "/_control/config":
                STATE.config.update(request)
            elif path == "/_control/expire":
                if request.get("access", True):
                    STATE.access_generation += 1
                if request.get("refresh", False):
                    STATE.refresh_generation += 1
            elif path == "/_control/faults":
                STATE.faults = list(request.get("faults", []))
            elif path == "/_control/log":
                log = list(STATE.log)
                return self.send_json(200, {"requests": log})
            elif path == "/_control/reset":
                STATE.reset()
            else:
                return self.send_json(404, {"error": "unknown control"})
        self.send_json(200, {"ok": True})


def watch_parent(pid, server):
    while True:
        time.sleep(0.5)
        try:
            os.kill(pid, 0)
        except OSError:
            server.shutdown()
            return


def main():
    parser = argparse.ArgumentParser(description="Tone3000 stand-in for tests")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--port-file")
    parser.add_argument("--config")
    parser.add_argument("--parent-pid", type=int)
    args = parser.parse_args()
    if args.config:
        with open(args.config, "r", encoding="utf-8") as handle:
            STATE.config.update(json.load(handle))
    ThreadingHTTPServer.daemon_threads = True
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    port = server.server_address[1]
    if args.port_file:
        temporary = args.port_file + ".tmp"
        with open(temporary, "w", encoding="utf-8") as handle:
            handle.write(str(port))
        os.replace(temporary, args.port_file)
    print("PORT %d" % port, flush=True)
    if args.parent_pid:
        threading.Thread(target=watch_parent, args=(args.parent_pid, server), daemon=True).start()
    try:
        server.serve_forever(poll_interval=0.1)
    except KeyboardInterrupt:
        pass
    server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
