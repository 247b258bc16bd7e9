"""End-to-end tests of the download helper on the network as offices have it: TLS servers
with good, expired, wrong-name and self-signed certificates, and a local proxy (CONNECT
included, with and without 407) that is the only way to the shop it serves.

The certificates come from an authority made for this run (tests/support/test_ca.py),
trusted through the system's store while the tests run and removed afterwards; run as
anyone but root, the tests that need it trusted are skipped and the module says what it
would have added. Like test_fetch.py (whose servers and checks these share), the tests run
the Linux helper, or with KIVO_FETCH_WINE the Windows helper under Wine; there the proxy is
set in the prefix's registry as Internet Options writes it (KIVO_FETCH_WINE needs
WINEPREFIX), and removed again afterwards.
"""

import atexit
import contextlib
import shutil
import socket
import ssl
import struct
import subprocess
import sys
import tempfile
import unittest
import urllib.parse
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "support"))

from test_ca import TestCertificates  # noqa: E402
from test_fetch import (EXIT_CERTIFICATE, EXIT_PROXY_AUTH, EXIT_REDIRECT_REFUSED,  # noqa: E402
                        WINE, FetchCase, Server, helper_env, start_server, stop_server)
from test_proxy import TestProxy  # noqa: E402

CERTS = None
CERTS_FOLDER = None


def setUpModule():
    global CERTS, CERTS_FOLDER
    CERTS_FOLDER = tempfile.mkdtemp(prefix="kivo-fetch-certs-")
    CERTS = TestCertificates(CERTS_FOLDER)
    # Removed however the run ends, short of a kill (which the next run mends).
    atexit.register(tearDownModule)
    CERTS.__enter__()


def tearDownModule():
    CERTS.untrust()
    shutil.rmtree(CERTS_FOLDER, ignore_errors=True)


def needs_trust(test):
    def run(self, *args):
        if not CERTS.trusted:
            self.skipTest("the test authority is not trusted (not root)")
        return test(self, *args)
    run.__name__ = test.__name__
    return run


class TlsServer(Server):
    """The test servers' answers over TLS, with one of the run's certificates."""

    def __init__(self, name):
        super().__init__()
        self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.context.load_cert_chain(*CERTS.pair(name))

    def get_request(self):
        # The handshake runs in the request's own thread, so that a client
        # that never finishes it holds up nobody else.
        sock, address = self.socket.accept()
        return self.context.wrap_socket(sock, server_side=True,
                                        do_handshake_on_connect=False), address

    def handle_error(self, request, client_address):
        # A client that refuses the certificate ends the handshake: what the
        # tests want to see, not an error.
        if not isinstance(sys.exc_info()[1], OSError):
            super().handle_error(request, client_address)

    def url(self, path, host="localhost"):
        if isinstance(path, str):
            path = path.encode()
        return b"https://%s:%d" % (host.encode(), self.server_address[1]) + path


def http_url(server, path, host="127.0.0.1"):
    return ("http://%s:%d%s" % (host, server.server_address[1], path)).encode()


def go(to):
    """The path that redirects to `to` (bytes)."""
    return "/go/" + urllib.parse.quote(to.decode(), safe="")


def closed_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


# -- the proxy as the system names it ---------------------------------------------------

INTERNET_SETTINGS = r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Internet Settings"


def connection_settings(proxy=None, script=None):
    """The value DefaultConnectionSettings as Internet Options writes it: a named proxy
    with "<local>" bypassed, or the address of a configuration script."""
    def text(b):
        return struct.pack("<I", len(b)) + b
    flags = 1 | (2 if proxy else 0) | (4 if script else 0)  # direct, proxy, script
    return (struct.pack("<III", 0x46, 1, flags) + text((proxy or "").encode()) +
            text(b"<local>" if proxy else b"") + text((script or "").encode()) + bytes(32))


def wine_registry(lines):
    path = Path(tempfile.mkstemp(suffix=".reg")[1])
    try:
        data = "Windows Registry Editor Version 5.00\r\n\r\n" + "\r\n".join(lines) + "\r\n"
        path.write_bytes(b"\xff\xfe" + data.encode("utf-16-le"))
        # Drive Z: is the Unix root. No pipes: Wine's services would hold them.
        subprocess.run([WINE, "regedit", "/S", "Z:" + str(path).replace("/", "\\")],
                       env=helper_env(), check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
    finally:
        path.unlink()


@contextlib.contextmanager
def system_proxy(proxy_url=None, script_url=None):
    """Makes `proxy_url` the helper's proxy (or, on Windows, the script at `script_url`
    its automatic configuration) while the block runs; yields the environment the helper
    is to be run with."""
    if not WINE:
        yield {"http_proxy": proxy_url, "https_proxy": proxy_url}
        return
    server = proxy_url.split("//", 1)[1].split("@")[-1] if proxy_url else None
    blob = ",".join("%02x" % b for b in connection_settings(server, script_url))
    values = (['"ProxyEnable"=dword:00000001', '"ProxyServer"="%s"' % server,
               '"ProxyOverride"="<local>"'] if server else
              ['"AutoConfigURL"="%s"' % script_url])
    wine_registry(["[%s]" % INTERNET_SETTINGS] + values +
                  ["", "[%s\\Connections]" % INTERNET_SETTINGS,
                   '"DefaultConnectionSettings"=hex:%s' % blob])
    try:
        yield {}
    finally:
        wine_registry(["[%s]" % INTERNET_SETTINGS, '"ProxyEnable"=-', '"ProxyServer"=-',
                       '"ProxyOverride"=-', '"AutoConfigURL"=-', "",
                       "[%s\\Connections]" % INTERNET_SETTINGS, '"DefaultConnectionSettings"=-'])


# -- the tests -----------------------------------------------------------------------------

class TlsTest(FetchCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.tls = {name: start_server(TlsServer(name))
                   for name in ("good", "expired", "wrong-name", "self-signed")}

    @classmethod
    def tearDownClass(cls):
        for server in cls.tls.values():
            stop_server(server)
        super().tearDownClass()

    def get(self, url, **env):
        return self.run_line(self.line(url), **env)

    @needs_trust
    def test_a_trusted_certificate_brings_the_page(self):
        self.write_old()
        self.assert_fetched(self.get(self.tls["good"].url("/page")))

    def test_a_certificate_that_cannot_be_verified_is_named(self):
        # Never retried without verification: the old file stays, and the
        # code is not "no answer".
        reasons = {"expired": "expired", "wrong-name": "subject name",
                   "self-signed": "self-signed"}
        for name, reason in reasons.items():
            with self.subTest(certificate=name):
                if name != "self-signed" and not CERTS.trusted:
                    self.skipTest("the test authority is not trusted (not root)")
                self.write_old()
                self.assert_failed_untouched(self.get(self.tls[name].url("/page")),
                                             EXIT_CERTIFICATE)
                if not WINE:  # Wine reports every one of them as 12157
                    self.assertIn(reason, self.stderr)

    def test_a_failed_handshake_is_named(self):
        # https to a server that speaks plain http.
        self.write_old()
        address = self.server.url("/page").replace(b"http://", b"https://")
        self.assert_failed_untouched(self.get(address), EXIT_CERTIFICATE)

    @needs_trust
    def test_http_upgrades_to_https_on_the_same_host(self):
        self.write_old()
        to = self.tls["good"].url("/page")
        self.assert_fetched(self.get(http_url(self.server, go(to), host="localhost")))

    def test_https_never_leads_down_to_http(self):
        self.write_old()
        to = http_url(self.server, "/page", host="localhost")
        code = self.get(self.tls["self-signed" if not CERTS.trusted else "good"].url(go(to)))
        if not CERTS.trusted:
            self.assertEqual(code, EXIT_CERTIFICATE)
            return
        self.assert_failed_untouched(code, EXIT_REDIRECT_REFUSED, b"host=localhost\n")
        self.assertEqual(self.server.requests, [], "the http address was asked")


class ProxyTest(FetchCase):
    """The shop's names exist only in the proxy's routes; its https port is one where
    nothing listens on this machine."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.tls = start_server(TlsServer("good"))
        cls.tunnel_port = closed_port()
        cls.routes = {
            "shop.invalid:80": ("127.0.0.1", cls.server.server_address[1]),
            "shop.localhost:%d" % cls.tunnel_port: ("127.0.0.1", cls.tls.server_address[1]),
        }

    @classmethod
    def tearDownClass(cls):
        stop_server(cls.tls)
        super().tearDownClass()

    def through(self, proxy, address, proxy_url=None):
        with system_proxy(proxy_url or proxy.url) as env:
            return self.run_line(self.line(address), **env)

    def test_http_goes_through_the_proxy(self):
        with TestProxy(self.routes) as proxy:
            self.write_old()
            self.assert_fetched(self.through(proxy, b"http://shop.invalid/page"))
        self.assertEqual([(m, urllib.parse.urlsplit(t).hostname) for m, t, _ in proxy.requests],
                         [("GET", "shop.invalid")])

    @needs_trust
    def test_https_goes_through_a_tunnel(self):
        with TestProxy(self.routes) as proxy:
            self.write_old()
            address = b"https://shop.localhost:%d/page" % self.tunnel_port
            self.assert_fetched(self.through(proxy, address))
        self.assertEqual(proxy.requests,
                         [("CONNECT", "shop.localhost:%d" % self.tunnel_port, None)])

    @unittest.skipUnless(WINE, "a configuration script is Internet Options' way")
    def test_a_configuration_script_names_the_proxy(self):
        with TestProxy(self.routes) as proxy:
            script = http_url(self.server, "/pac/127.0.0.1:%d/shop.invalid" % proxy.port)
            with system_proxy(script_url=script.decode()):
                self.write_old()
                self.assert_fetched(self.run_line(self.line(b"http://shop.invalid/page")))
        self.assertEqual([m for m, _, _ in proxy.requests], ["GET"])

    def test_this_machine_is_never_reached_through_the_proxy(self):
        with TestProxy(self.routes) as proxy:
            for host in ("127.0.0.1", "localhost"):
                with self.subTest(host=host):
                    self.write_old()
                    address = http_url(self.server, "/page", host=host)
                    self.assert_fetched(self.through(proxy, address))
        self.assertEqual(proxy.requests, [])

    def test_a_proxy_that_wants_credentials_is_named(self):
        addresses = [b"http://shop.invalid/page"]
        # Wine answers a 407 to CONNECT by trying its handshake on that
        # connection all the same, and reports a secure channel error.
        if not WINE:
            addresses.append(b"https://shop.localhost:%d/page" % self.tunnel_port)
        with TestProxy(self.routes, credentials="kivo:secret") as proxy:
            for address in addresses:
                with self.subTest(address=address):
                    self.write_old()
                    self.assert_failed_untouched(self.through(proxy, address), EXIT_PROXY_AUTH)
        self.assertEqual(len(proxy.requests), len(addresses))

    @unittest.skipIf(WINE, "credentials in the proxy's address are the environment's way")
    def test_credentials_in_the_proxy_address_are_given(self):
        with TestProxy(self.routes, credentials="kivo:secret") as proxy:
            self.write_old()
            proxy_url = "http://kivo:secret@127.0.0.1:%d" % proxy.port
            self.assert_fetched(self.through(proxy, b"http://shop.invalid/page", proxy_url))
        self.assertEqual([auth for _, _, auth in proxy.requests], ["Basic"])

    @unittest.skipUnless(WINE, "a Windows logon is the Windows helper's to give")
    def test_a_proxy_that_takes_a_windows_logon_is_answered(self):
        # Wine has no logon to give (no NTLM provider), so the proxy asks
        # again and the helper names it; what shows is that it tried.
        with TestProxy(self.routes, credentials="kivo:secret", logon=True) as proxy:
            self.write_old()
            self.assert_failed_untouched(self.through(proxy, b"http://shop.invalid/page"),
                                         EXIT_PROXY_AUTH)
        self.assertEqual(len(proxy.requests), 2, proxy.requests)


if __name__ == "__main__":
    unittest.main(verbosity=2)
