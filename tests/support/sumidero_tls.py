#!/usr/bin/python3
# An SMTP server for tests that speaks TLS (aiosmtpd): STARTTLS required before the login, or
# TLS from the start. It asks for a login, keeps every message it accepts as one JSON line of
# the output file and says "LISTO <port>" on its standard output once it listens on 127.0.0.1.
# It ends when its standard input closes.
#
#   sumidero_tls.py --certificado c.pem --clave k.pem --modo starttls|directo \
#                   --usuario ana --contrasena secreta --salida recibidos.jsonl
import argparse
import base64
import json
import socket
import ssl
import sys

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def puerto_libre():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    p = s.getsockname()[1]
    s.close()
    return p


class Guardar:
    def __init__(self, salida):
        self.salida = salida

    async def handle_DATA(self, server, session, envelope):
        linea = {
            "de": envelope.mail_from,
            "para": list(envelope.rcpt_tos),
            "datos": base64.b64encode(envelope.original_content or envelope.content).decode("ascii"),
            "usuario": getattr(session, "usuario_prueba", ""),
            "cifrado": server.transport.get_extra_info("ssl_object") is not None,
        }
        with open(self.salida, "a", encoding="utf-8") as f:
            f.write(json.dumps(linea) + "\n")
        return "250 2.0.0 Ok: queued"


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--certificado", required=True)
    a.add_argument("--clave", required=True)
    a.add_argument("--modo", choices=["starttls", "directo"], default="starttls")
    a.add_argument("--usuario", default="")
    a.add_argument("--contrasena", default="")
    a.add_argument("--salida", required=True)
    o = a.parse_args()

    contexto = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    contexto.load_cert_chain(o.certificado, o.clave)

    def autenticar(server, session, envelope, mechanism, auth_data):
        bien = isinstance(auth_data, LoginPassword) and \
            auth_data.login.decode() == o.usuario and auth_data.password.decode() == o.contrasena
        if bien:
            session.usuario_prueba = auth_data.login.decode()
        return AuthResult(success=bien, handled=False)

    puerto = puerto_libre()
    # With TLS from the start the connection is already encrypted when the login comes.
    parametros = dict(authenticator=autenticar, auth_require_tls=o.modo == "starttls")
    if o.modo == "starttls":
        c = Controller(Guardar(o.salida), hostname="127.0.0.1", port=puerto, tls_context=contexto,
                       require_starttls=True, **parametros)
    else:
        c = Controller(Guardar(o.salida), hostname="127.0.0.1", port=puerto, ssl_context=contexto,
                       server_hostname="127.0.0.1", **parametros)
    c.start()
    print("LISTO %d" % puerto, flush=True)
    try:
        sys.stdin.read()
    finally:
        c.stop()


if __name__ == "__main__":
    main()
