#!/usr/bin/env python3
"""search.cgi in the persistent mode behind a real web server, set up as the
README shows: nginx passing to a program spawn-fcgi started, or lighttpd
spawning the program itself. The sample site is indexed into a temporary
data folder, the server is started on a free loopback port from a
configuration in a temporary folder (no root needed), and a few requests
through it must give exactly the bytes search.cgi gives as a CGI program
(search time aside): the body, and the content type of its header.

  fastcgi_servers.py nginx|lighttpd     (KERV_BUILD_DIR: the built tree)

Exit status 77 (skipped) when the server is not installed (without
spawn-fcgi, the program opens nginx's socket itself); 1 on a difference.
"""
import http.client
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse

SKIP = 77
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
BUILD = os.environ.get("KERV_BUILD_DIR", os.path.join(SOURCE, "build"))

REQUESTS = [
    ("GET", "kerv_query=pruning", ""),
    ("GET", "kerv_query=prun*&kerv_xml=1", ""),
    ("GET", "kerv_query=winter+pruning&kerv_format=json", ""),
    ("POST", "", "kerv_query=pruning&kerv_page=2&kerv_per_page=2"),
]


def fail(message):
    print(f"fastcgi_servers: {message}", file=sys.stderr)
    sys.exit(1)


def find(program, *places):
    for p in (shutil.which(program), *places):
        if p and os.access(p, os.X_OK):
            return p
    return None


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def without_time(text):
    text = re.sub(rb"<kerv-searchtime>[0-9.]+</kerv-searchtime>", b"<kerv-searchtime>T</kerv-searchtime>", text)
    text = re.sub(rb"(<div class=\"searchtime\"><br /><br />[^<]*) [0-9]+\.[0-9]{3} ", rb"\1 T ", text)
    return re.sub(rb"(\"search_seconds\": ?)[0-9.]+", rb"\1T", text)


def cgi_answer(program, method, query, body):
    env = {"GATEWAY_INTERFACE": "CGI/1.1", "REQUEST_METHOD": method, "QUERY_STRING": query,
           "REMOTE_ADDR": "127.0.0.1", "PATH": "/usr/bin:/bin"}
    if method == "POST":
        env.update(CONTENT_TYPE="application/x-www-form-urlencoded", CONTENT_LENGTH=str(len(body)))
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
        if name in os.environ:
            env[name] = os.environ[name]
    r = subprocess.run([program], env=env, input=body.encode(), capture_output=True,
                       cwd=os.path.dirname(program), check=True)
    head, _, rest = r.stdout.partition(b"\n\n")
    content_type = head.split(b":", 1)[1].strip().decode()
    return content_type, rest


def http_answer(port, method, query, body):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    path = "/search/search.cgi" + ("?" + query if query else "")
    headers = {"Content-Type": "application/x-www-form-urlencoded"} if method == "POST" else {}
    conn.request(method, path, body=body.encode() if body else None, headers=headers)
    r = conn.getresponse()
    data = r.read()
    conn.close()
    if r.status != 200:
        fail(f"{method} {path}: HTTP {r.status}\n{data[:2000].decode('utf-8', 'replace')}")
    return r.getheader("Content-Type"), data


def wait_for_port(port, process, log):
    for _ in range(100):
        if process.poll() is not None:
            fail(f"the server stopped (status {process.returncode}):\n{read(log)}")
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.2):
                return
        except OSError:
            time.sleep(0.05)
    fail(f"the server did not listen on port {port}:\n{read(log)}")


def read(path):
    try:
        with open(path, errors="replace") as f:
            return f.read()[-3000:]
    except OSError:
        return ""


def nginx_config(tmp, port, data, sock):
    user = "user root;\n" if os.geteuid() == 0 else ""
    return f"""{user}worker_processes 1;
error_log {tmp}/error.log;
pid {tmp}/nginx.pid;
events {{ worker_connections 64; }}
http {{
    access_log off;
    client_body_temp_path {tmp}/body;
    proxy_temp_path {tmp}/proxy;
    fastcgi_temp_path {tmp}/fastcgi;
    uwsgi_temp_path {tmp}/uwsgi;
    scgi_temp_path {tmp}/scgi;
    # One connection to the program, kept for request after request.
    upstream kerv {{
        server unix:{sock};
        keepalive 1;
    }}
    server {{
        listen 127.0.0.1:{port};
        location = /search/search.cgi {{
            include /etc/nginx/fastcgi_params;
            fastcgi_pass kerv;
            fastcgi_keep_conn on;
        }}
    }}
}}
"""


def lighttpd_config(tmp, port, data, sock):
    return f"""server.document-root = "{tmp}"
server.bind = "127.0.0.1"
server.port = {port}
server.errorlog = "{tmp}/error.log"
server.modules = ("mod_fastcgi")
fastcgi.server = ("/search/search.cgi" => ((
    "socket" => "{sock}",
    "bin-path" => "{data}/search.cgi",
    "max-procs" => 1,
    "check-local" => "disable",
)))
"""


def main():
    server = sys.argv[1] if len(sys.argv) > 1 else ""
    if server not in ("nginx", "lighttpd"):
        fail("usage: fastcgi_servers.py nginx|lighttpd")
    binary = find(server, f"/usr/sbin/{server}")
    if binary is None:
        print(f"fastcgi_servers {server} skipped: {server} is not installed")
        sys.exit(SKIP)
    spawner = find("spawn-fcgi", "/usr/bin/spawn-fcgi")
    tmp = tempfile.mkdtemp(prefix="kerv-fcgi-server-")
    processes = []
    try:
        data = os.path.join(tmp, "data")
        subprocess.run([os.path.join(BUILD, "kerv-index"), "--quiet", "--config",
                        os.path.join(SOURCE, "sample", "kerv-index.conf"), "--output", data,
                        os.path.join(SOURCE, "sample", "site")], check=True, capture_output=True)
        program = os.path.join(data, "search.cgi")
        shutil.copy2(os.path.join(BUILD, "search.cgi"), program)
        sock = os.path.join(tmp, "search.sock")
        port = free_port()
        log = os.path.join(tmp, "error.log")
        conf = os.path.join(tmp, f"{server}.conf")
        with open(conf, "w") as f:
            f.write((nginx_config if server == "nginx" else lighttpd_config)(tmp, port, data, sock))
        if server == "nginx":
            # spawn-fcgi -n stays in the foreground: the program runs as its child.
            # Without spawn-fcgi the program opens the socket itself.
            if spawner is not None:
                cmd = [spawner, "-n", "-s", sock, "-M", "0600", "-d", data, "--", program]
                env = None
            else:
                cmd, env = [program], dict(os.environ, KERV_FASTCGI_LISTEN=sock)
            spawn = subprocess.Popen(cmd, cwd=data, env=env, stdout=subprocess.DEVNULL,
                                     stderr=open(log + ".fcgi", "w"))
            processes.append(spawn)
            for _ in range(100):
                if os.path.exists(sock):
                    break
                time.sleep(0.02)
            cmd = [binary, "-p", tmp, "-c", conf, "-g", "daemon off;"]
        else:
            cmd = [binary, "-D", "-f", conf]
        web = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)
        processes.append(web)
        wait_for_port(port, web, log)
        for method, query, body in REQUESTS:
            want_type, want = cgi_answer(program, method, query, body)
            got_type, got = http_answer(port, method, query, body)
            what = f"{server}: {method} {query}{body}"
            if got_type != want_type:
                fail(f"{what}: Content-Type {got_type!r}, CGI gives {want_type!r}")
            if without_time(got) != without_time(want):
                fail(f"{what}: the answers differ\n--- through {server}\n"
                     f"{got[:3000].decode('utf-8', 'replace')}\n--- CGI\n{want[:3000].decode('utf-8', 'replace')}")
            if b"esult" not in got:
                fail(f"{what}: not a results answer:\n{got[:1500].decode('utf-8', 'replace')}")
        print(f"fastcgi_servers {server}: {len(REQUESTS)} requests, the same bytes as CGI")
    finally:
        for p in reversed(processes):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
