#!/usr/bin/python3
"""A mail server on a free loopback port, for the tests.

Prints "READY <port>" once it listens, writes every message it accepts to OUT/NNNN.json
(envelope, connection, the headers and parts as Python's e-mail parser reads them, and the
raw text) before it answers the end of the data, and stops when its standard input closes.
"""
import argparse
import asyncio
import email
import email.policy
import json
import logging
import os
import socket
import ssl
import sys
import threading
import warnings

# Debian's aiosmtpd warns when AUTH is required on a plain connection; the tests want that.
warnings.filterwarnings("ignore")


class NoRefusedHandshakes(logging.Filter):
    # A client that does not trust the certificate ends the handshake; the tests do that on
    # purpose.
    def filter(self, record):
        return not (record.exc_info and type(record.exc_info[1]).__name__ == "TLSSetupException")


logging.getLogger("mail.log").setLevel(logging.ERROR)
logging.getLogger("mail.log").addFilter(NoRefusedHandshakes())

from aiosmtpd.smtp import SMTP, AuthResult  # noqa: E402


def options():
    p = argparse.ArgumentParser()
    p.add_argument("--out", required=True, help="folder for the received messages")
    p.add_argument("--auth", help="USER:PASSWORD; AUTH is then required")
    p.add_argument("--cert", help="certificate for STARTTLS or TLS")
    p.add_argument("--key", help="its private key")
    p.add_argument("--starttls", action="store_true", help="offer STARTTLS")
    p.add_argument("--require-starttls", action="store_true", help="refuse mail before it")
    p.add_argument("--tls", action="store_true", help="TLS from the first byte")
    p.add_argument("--refuse", action="append", default=[], help="a recipient to refuse")
    p.add_argument("--silent", action="store_true", help="accept connections, never answer")
    return p.parse_args()


class Handler:
    def __init__(self, out, refused):
        self.out = out
        self.refused = {a.lower() for a in refused}
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in self.refused:
            return "550 5.1.1 <%s>: Recipient address rejected: User unknown" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        raw = envelope.original_content
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        text = msg.get_body(preferencelist=("plain",))
        attachments = []
        for part in msg.iter_attachments():
            data = part.get_payload(decode=True) or b""
            attachments.append(
                {
                    "filename": part.get_filename(),
                    "content_type": part.get_content_type(),
                    "size": len(data),
                    "data": data.hex(),
                }
            )
        sender = msg["From"]
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "peer_port": session.peer[1],
            "tls": server.transport.get_extra_info("sslcontext") is not None,
            "login": session.auth_data.login.decode("utf-8")
            if session.authenticated and session.auth_data
            else None,
            "from_name": sender.addresses[0].display_name if sender else None,
            "from_address": sender.addresses[0].addr_spec if sender else None,
            "to": [a.addr_spec for a in msg["To"].addresses] if msg["To"] else [],
            "subject": str(msg["Subject"]) if msg["Subject"] is not None else None,
            "date": str(msg["Date"]) if msg["Date"] is not None else None,
            "date_valid": msg["Date"] is not None and msg["Date"].datetime is not None,
            "message_id": str(msg["Message-ID"]) if msg["Message-ID"] is not None else None,
            "content_type": msg.get_content_type(),
            "body": text.get_content() if text is not None else None,
            "attachments": attachments,
            "defects": [type(d).__name__ for d in msg.defects]
            + [type(d).__name__ for p in msg.walk() for d in p.defects if p is not msg],
            "raw": raw.decode("ascii", "replace"),
        }
        name = os.path.join(self.out, "%04d.json" % self.count)
        with open(name + ".part", "w", encoding="utf-8") as f:
            json.dump(record, f, ensure_ascii=False, indent=1)
        os.replace(name + ".part", name)
        return "250 OK: queued as %d" % self.count


def authenticator(user, password):
    def check(server, session, envelope, mechanism, auth_data):
        good = (
            auth_data is not None
            and auth_data.login.decode("utf-8") == user
            and auth_data.password.decode("utf-8") == password
        )
        if good:
            return AuthResult(success=True, auth_data=auth_data)
        return AuthResult(success=False, handled=False)

    return check


def context(o):
    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(o.cert, o.key)
    return ctx


def stop_when_stdin_closes(loop):
    def wait():
        sys.stdin.buffer.read()
        loop.call_soon_threadsafe(loop.stop)

    threading.Thread(target=wait, daemon=True).start()


def main():
    o = options()
    os.makedirs(o.out, exist_ok=True)
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)

    if o.silent:
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.bind(("127.0.0.1", 0))
        listener.listen(8)
        print("READY %d" % listener.getsockname()[1], flush=True)
        sys.stdin.buffer.read()
        return

    handler = Handler(o.out, o.refuse)
    starttls = context(o) if o.starttls else None
    implicit = context(o) if o.tls else None
    kwargs = {}
    if o.auth:
        user, _, password = o.auth.partition(":")
        kwargs.update(
            auth_required=True,
            auth_require_tls=False,
            authenticator=authenticator(user, password),
        )

    def factory():
        return SMTP(
            handler,
            hostname="keystead-test",
            tls_context=starttls,
            require_starttls=o.require_starttls,
            loop=loop,
            **kwargs
        )

    server = loop.run_until_complete(
        loop.create_server(factory, host="127.0.0.1", port=0, ssl=implicit)
    )
    print("READY %d" % server.sockets[0].getsockname()[1], flush=True)
    stop_when_stdin_closes(loop)
    loop.run_forever()
    server.close()


if __name__ == "__main__":
    main()
