"""A small FastCGI client (responder role) for the benchmarks: one request
per connection, as nginx and lighttpd send them by default."""
import socket
import struct

BEGIN_REQUEST, END_REQUEST, PARAMS, STDIN, STDOUT, STDERR = 1, 3, 4, 5, 6, 7


def _record(kind, content=b""):
    return struct.pack(">BBHHBx", 1, kind, 1, len(content), 0) + content


def _length(n):
    return bytes([n]) if n < 128 else struct.pack(">I", n | 0x80000000)


def encode_params(params):
    out = b""
    for name, value in params.items():
        n, v = name.encode(), value.encode()
        out += _length(len(n)) + _length(len(v)) + n + v
    return out


def request_bytes(params, body=b""):
    """The whole request as one buffer: begin, parameters, standard input."""
    data = _record(BEGIN_REQUEST, struct.pack(">HB5x", 1, 0))
    p = encode_params(params)
    for at in range(0, len(p), 65535):
        data += _record(PARAMS, p[at:at + 65535])
    data += _record(PARAMS)
    for at in range(0, len(body), 65535):
        data += _record(STDIN, body[at:at + 65535])
    return data + _record(STDIN)


def _read_exact(sock, n):
    buf = b""
    while len(buf) < n:
        chunk = sock.recv(n - len(buf))
        if not chunk:
            raise ConnectionError("the answer ended before its end record")
        buf += chunk
    return buf


def exchange(address, data):
    """Sends the request bytes to a Unix socket path (str) or (host, port);
    returns (stdout bytes, stderr bytes, application status)."""
    family = socket.AF_UNIX if isinstance(address, str) else socket.AF_INET
    with socket.socket(family, socket.SOCK_STREAM) as sock:
        sock.connect(address)
        sock.sendall(data)
        out, err = [], []
        while True:
            _, kind, _, length, padding = struct.unpack(">BBHHBx", _read_exact(sock, 8))
            content = _read_exact(sock, length + padding)[:length]
            if kind == STDOUT:
                out.append(content)
            elif kind == STDERR:
                err.append(content)
            elif kind == END_REQUEST:
                return b"".join(out), b"".join(err), struct.unpack(">I", content[:4])[0]
