#!/usr/bin/env python3
"""A local SMTP server for the mail tests (aiosmtpd).

Listens on 127.0.0.1 on a free port and prints "READY <port>" once it accepts connections.
Every message received is stored in --dir as <n>.eml, with <n>.json holding what a mail
reader sees in it (envelope, decoded subject and addresses, text, attachments saved beside).
--user/--password: a login with that account is required; --refuse-login: every login is
refused; --reject-rcpt ADDR: that recipient is answered 550 (unknown user); --tls CERT KEY with
--starttls offers STARTTLS, with --smtps speaks TLS from the start.
Exits 3 when aiosmtpd cannot be imported, so the test can say why it skips.
"""
import argparse
import json
import os
import socket
import sys
import time
import warnings

# Login without TLS is what the tests want on the loopback.
warnings.simplefilter("ignore")

try:
    from aiosmtpd.controller import Controller
    from aiosmtpd.smtp import AuthResult, LoginPassword
except ImportError as e:  # the test skips with this reason
    print("NOAIOSMTPD %s" % e, flush=True)
    sys.exit(3)

import email
import email.policy


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


class Store:
    def __init__(self, folder, reject):
        self.folder = folder
        self.reject = {r.lower() for r in reject}
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in self.reject:
            return "550 5.1.1 <%s>: Recipient address rejected: User unknown" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.folder, str(self.count))
        raw = envelope.original_content or envelope.content
        with open(base + ".eml", "wb") as f:
            f.write(raw)
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        out = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "to": str(msg["to"]),
            "from": str(msg["from"]),
            "subject": str(msg["subject"]),
            "login": session.login_data.decode() if isinstance(session.login_data, bytes)
            else (session.login_data or ""),
            "text": "",
            "attachments": [],
        }
        for part in msg.walk():
            if part.is_multipart():
                continue
            name = part.get_filename()
            if name:
                path = "%s-%d.bin" % (base, len(out["attachments"]))
                with open(path, "wb") as f:
                    f.write(part.get_payload(decode=True))
                out["attachments"].append(
                    {"filename": name, "type": part.get_content_type(), "path": path})
            elif part.get_content_type() == "text/plain":
                out["text"] = part.get_content()
        # Written last, under its final name at once: the test waits for it.
        with open(base + ".json.part", "w", encoding="utf-8") as f:
            json.dump(out, f, ensure_ascii=False)
        os.rename(base + ".json.part", base + ".json")
        return "250 Message accepted"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--dir", required=True)
    p.add_argument("--user")
    p.add_argument("--password")
    p.add_argument("--refuse-login", action="store_true")
    p.add_argument("--reject-rcpt", action="append", default=[])
    p.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    p.add_argument("--starttls", action="store_true")
    p.add_argument("--smtps", action="store_true")
    a = p.parse_args()

    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (not a.refuse_login and isinstance(auth_data, LoginPassword)
              and auth_data.login.decode() == a.user
              and auth_data.password.decode() == a.password)
        return AuthResult(success=ok, handled=False)

    port = free_port()
    kwargs = {}
    if a.user or a.refuse_login:
        kwargs = dict(authenticator=authenticate, auth_required=True, auth_require_tls=False)
    if a.tls:
        import ssl
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(a.tls[0], a.tls[1])
        if a.starttls:
            kwargs.update(tls_context=context)
        if a.smtps:
            kwargs.update(ssl_context=context)
    controller = Controller(Store(a.dir, a.reject_rcpt), hostname="127.0.0.1", port=port,
                            **kwargs)
    controller.start()
    print("READY %d" % port, flush=True)
    try:
        while True:
            time.sleep(3600)
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
