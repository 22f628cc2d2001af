"""server_fixture.py: a throwaway tavora-server over TLS for the scenario scripts.

Makes a certificate authority and a certificate for 127.0.0.1 in a folder, starts the server on
a free loopback port with fault switches on, and writes the game's config.json so a headless
program reaches it (with --real-downloads its file downloads go there too).
"""
import json
import os
import ssl
import subprocess
import time
import urllib.parse
import urllib.request


def make_ca(folder):
    """ca.pem, server.pem and server.key for 127.0.0.1 in FOLDER (made once)."""
    os.makedirs(folder, exist_ok=True)
    if os.path.exists(os.path.join(folder, "server.pem")):
        return
    def run(*args):
        subprocess.run(args, cwd=folder, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
        "-days", "30", "-subj", "/CN=Tavora test CA", "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
        "-subj", "/CN=127.0.0.1")
    with open(os.path.join(folder, "ext.cnf"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
    run("openssl", "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
        "-out", "server.pem", "-days", "30", "-extfile", "ext.cnf")


class Server:
    def __init__(self, binary, folder, content):
        self.binary, self.folder, self.content = binary, folder, content
        make_ca(folder)
        self.ca = os.path.join(folder, "ca.pem")
        self.proc = None
        self.port = 0
        self.start()

    def start(self):
        port_file = os.path.join(self.folder, "port")
        if os.path.exists(port_file):
            os.remove(port_file)
        listen = "127.0.0.1:%d" % self.port  # a restart keeps its port
        self.log = open(os.path.join(self.folder, "server.log"), "a")
        self.proc = subprocess.Popen(
            [self.binary, "--listen", listen, "--data-dir", self.folder, "--content", self.content,
             "--tls-cert", os.path.join(self.folder, "server.pem"), "--tls-key", os.path.join(self.folder, "server.key"),
             "--port-file", port_file, "--test-faults"], stderr=self.log)
        for _ in range(500):
            if os.path.exists(port_file) and os.path.getsize(port_file) > 0:
                self.port = int(open(port_file).read())
                return
            if self.proc.poll() is not None:
                raise RuntimeError("tavora-server exited at start (%d)" % self.proc.returncode)
            time.sleep(0.01)
        raise RuntimeError("tavora-server did not start")

    def kill(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    def stop(self):
        self.kill()

    @property
    def base(self):
        return "https://127.0.0.1:%d/" % self.port

    def fault(self, kind, path, count=1, ms=1):
        """Arms a test fault for requests whose path starts with PATH."""
        ctx = ssl.create_default_context(cafile=self.ca)
        body = urllib.parse.urlencode({"kind": kind, "path": path, "count": count, "ms": ms}).encode()
        with urllib.request.urlopen(urllib.request.Request(self.base + "test/fault", data=body), context=ctx,
                                    timeout=10) as r:
            return json.loads(r.read())

    def config(self, data_dir, extra=None):
        """The game's config.json in DATA_DIR, pointing every address at this server."""
        cfg = {"content_server_url": self.base + "content/", "content_store_url": self.base + "store/",
               "time_service_url": self.base + "time", "game_server_url": self.base, "ca_file": self.ca}
        cfg.update(extra or {})
        os.makedirs(data_dir, exist_ok=True)
        with open(os.path.join(data_dir, "config.json"), "w") as f:
            json.dump(cfg, f)
