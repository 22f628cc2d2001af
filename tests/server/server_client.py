"""server_client.py: a small client of tavora-server for the scripts that drive the real program.

It signs a player up through the web pages and the device-authorization flow (as the game and
a browser would), and speaks the save-sync protocol with percent-encoded form bodies.
"""
import http.cookiejar
import json
import re
import ssl
import urllib.parse
import urllib.request


class Client:
    def __init__(self, base, ca_file=None, timeout=10):
        self.base = base.rstrip("/") + "/"
        self.timeout = timeout
        ctx = ssl.create_default_context(cafile=ca_file) if ca_file else None
        self.jar = http.cookiejar.CookieJar()
        handlers = [urllib.request.HTTPCookieProcessor(self.jar)]
        if ctx:
            handlers.append(urllib.request.HTTPSHandler(context=ctx))
        self.opener = urllib.request.build_opener(*handlers)
        self.csrf = ""

    def request(self, path, fields=None, method=None):
        data = urllib.parse.urlencode(fields, quote_via=urllib.parse.quote).encode() if fields is not None else None
        req = urllib.request.Request(self.base + path.lstrip("/"), data=data, method=method)
        try:
            with self.opener.open(req, timeout=self.timeout) as r:
                return r.status, r.read().decode()
        except urllib.error.HTTPError as e:
            return e.code, e.read().decode()

    def page(self, path, fields=None):
        if fields is not None:
            fields = dict(fields, csrf=self.csrf)
        status, body = self.request(path, fields)
        m = re.search(r'name="csrf" value="([0-9a-f]{64})"', body)
        if m:
            self.csrf = m.group(1)
        return status, body

    def link_new_player(self, email, password="crash-trial-password"):
        """Signs up in the 'browser', approves a device code and returns (uid, atkn)."""
        status, body = self.request("device/code", {})
        code = json.loads(body)
        self.page("link?code=" + code["user_code"])
        status, _ = self.page("account/signup", {"email": email, "password": password, "code": code["user_code"]})
        assert status == 200, status
        status, _ = self.page("link", {"code": code["user_code"]})
        assert status == 200, status
        status, body = self.request("device/token", {"device_code": code["device_code"]})
        assert status == 200, (status, body)
        got = json.loads(body)
        return got["uid"], got["atkn"]

    def run(self, **fields):
        status, body = self.request("engine/run.php", fields)
        try:
            return json.loads(body)
        except ValueError:
            return {}

    def init(self, uid, atkn):
        reply = self.run(action="initmobile", uid=uid, atkn=atkn)
        return reply["data"]["stkn"], reply["data"]
