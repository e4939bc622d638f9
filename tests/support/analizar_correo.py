"""Reads one mail message on stdin and writes what Python's own mail parser finds in it as JSON:
the decoded headers, the addresses, the tree of parts with their decoded contents, and every
defect the parser noted. Tests compare that with what they sent."""
import base64
import email
import email.utils
import json
import sys
from email import policy

crudo = sys.stdin.buffer.read()
mensaje = email.message_from_bytes(crudo, policy=policy.default)
defectos = []


def direcciones(cabecera):
    valor = mensaje[cabecera]
    if valor is None:
        return []
    return [{"nombre": d.display_name, "correo": d.addr_spec} for d in valor.addresses]


def parte(p):
    defectos.extend(type(d).__name__ for d in p.defects)
    if p.is_multipart():
        return {"tipo": p.get_content_type(), "partes": [parte(s) for s in p.iter_parts()]}
    datos = p.get_payload(decode=True) or b""
    r = {
        "tipo": p.get_content_type(),
        "disposicion": p.get_content_disposition(),
        "nombre": p.get_filename(),
        "charset": p.get_content_charset(),
        "codificacion": p.get("Content-Transfer-Encoding"),
        "datos": base64.b64encode(datos).decode("ascii"),
    }
    if p.get_content_maintype() == "text":
        r["texto"] = p.get_content()
    return r


fecha = mensaje["date"]
try:
    fecha_valida = email.utils.parsedate_to_datetime(str(fecha)) is not None
except (TypeError, ValueError):
    fecha_valida = False

salida = {
    "asunto": str(mensaje["subject"]) if mensaje["subject"] is not None else None,
    "de": direcciones("from"),
    "para": direcciones("to"),
    "cc": direcciones("cc"),
    "fecha_valida": fecha_valida,
    "id": str(mensaje["message-id"]) if mensaje["message-id"] is not None else None,
    "mime": str(mensaje["mime-version"]) if mensaje["mime-version"] is not None else None,
    "estructura": parte(mensaje),
    "defectos": defectos,
}
json.dump(salida, sys.stdout, ensure_ascii=False)
