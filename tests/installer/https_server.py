#!/usr/bin/env python3
"""A static HTTPS server on the loopback interface, standing in for Microsoft's download servers.

    https_server.py DIR CERT_CHAIN KEY PORT_FILE LOG_FILE

Serves DIR on 127.0.0.1 at a free port, which it writes to PORT_FILE once it listens; every request
is appended to LOG_FILE as "METHOD PATH STATUS".
"""

import functools
import http.server
import ssl
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_request(self, code="-", size="-"):
        with open(self.server.request_log, "a") as log:
            log.write("%s %s %s\n" % (self.command, self.path, code))

    def log_message(self, *args):
        pass


def main():
    directory, chain, key, port_file, log_file = sys.argv[1:6]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0),
                                             functools.partial(Handler, directory=directory))
    server.request_log = log_file
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(chain, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    with open(port_file, "w") as f:
        f.write("%d\n" % server.server_address[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
