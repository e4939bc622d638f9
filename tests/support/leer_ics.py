#!/usr/bin/python3
"""What an independent iCalendar reader (python3-icalendar, with dateutil for the repetitions)
finds in a calendar file: reads the file named as first argument and writes JSON to the standard
output: {"zonas": [TZID...], "eventos": [{uid, resumen, inicio, fin, tzid, todo_el_dia, dtstamp,
ultimo_cambio, secuencia, regla, recurrencia_id, ocurrencias}]}. Times are ISO 8601 in
UTC ("...Z"), days as "YYYY-MM-DD"; dtstamp and ultimo_cambio keep whether the file wrote them in
UTC ("utc": true). The occurrences of a repeated event (less its EXDATE) are expanded up to
the date given as second argument (default 2028-01-01), each in UTC, counted in the wall-clock
time of its zone."""
import datetime
import json
import sys

import icalendar
import pytz
from dateutil import rrule


def en_utc(valor):
    if isinstance(valor, datetime.datetime):
        if valor.tzinfo is None:
            return valor.isoformat()  # floating
        return valor.astimezone(pytz.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
    return valor.isoformat()


def sello(comp, nombre):
    p = comp.get(nombre)
    if p is None:
        return None
    dt = p.dt
    return {"valor": en_utc(dt), "utc": isinstance(dt, datetime.datetime) and dt.tzinfo is not None
            and dt.utcoffset() == datetime.timedelta(0) and p.to_ical().endswith(b"Z")}


def ocurrencias(ev, hasta):
    inicio = ev.get("DTSTART").dt
    regla = ev.get("RRULE")
    if regla is None:
        return None
    tzid = ev.get("DTSTART").params.get("TZID")
    zona = pytz.timezone(tzid) if tzid else None
    texto = regla.to_ical().decode()
    partes = [p for p in texto.split(";") if not p.startswith("UNTIL=")]
    limite = None
    if "UNTIL" in regla:
        u = regla["UNTIL"][0]
        if isinstance(u, datetime.datetime):
            if u.tzinfo is not None and zona is not None:
                limite = u.astimezone(zona).replace(tzinfo=None)
            elif u.tzinfo is not None:
                limite = u.astimezone(pytz.utc).replace(tzinfo=None)
            else:
                limite = u
        else:
            limite = datetime.datetime.combine(u, datetime.time(23, 59, 59))
    if isinstance(inicio, datetime.datetime):
        pared = inicio.astimezone(zona).replace(tzinfo=None) if zona else inicio.replace(tzinfo=None)
    else:
        pared = datetime.datetime.combine(inicio, datetime.time())
    r = rrule.rrulestr(";".join(partes), dtstart=pared)
    if limite is not None:
        r = r.replace(until=limite)
    tope = datetime.datetime.strptime(hasta, "%Y-%m-%d")
    fuera = set()
    ex = ev.get("EXDATE")
    for x in ex if isinstance(ex, list) else ([ex] if ex is not None else []):
        for d in x.dts:
            v = d.dt
            fuera.add(v.astimezone(zona).replace(tzinfo=None) if isinstance(v, datetime.datetime) and v.tzinfo and zona else
                      (v.replace(tzinfo=None) if isinstance(v, datetime.datetime) else datetime.datetime.combine(v, datetime.time())))
    r_lista = []
    for o in r:
        if o >= tope:
            break
        if o in fuera:
            continue
        if not isinstance(inicio, datetime.datetime):
            r_lista.append(o.date().isoformat())
        elif zona is not None:
            r_lista.append(en_utc(zona.localize(o)))
        elif inicio.tzinfo is not None:
            r_lista.append(en_utc(pytz.utc.localize(o)))
        else:
            r_lista.append(o.isoformat())
    return r_lista


def main():
    with open(sys.argv[1], "rb") as f:
        cal = icalendar.Calendar.from_ical(f.read())
    hasta = sys.argv[2] if len(sys.argv) > 2 else "2028-01-01"
    salida = {"zonas": [str(z.get("TZID")) for z in cal.walk("VTIMEZONE")], "eventos": []}
    for ev in cal.walk("VEVENT"):
        inicio = ev.get("DTSTART")
        fin = ev.get("DTEND")
        rid = ev.get("RECURRENCE-ID")
        salida["eventos"].append({
            "uid": str(ev.get("UID")),
            "resumen": str(ev.get("SUMMARY", "")),
            "inicio": en_utc(inicio.dt),
            "fin": en_utc(fin.dt) if fin is not None else None,
            "tzid": inicio.params.get("TZID"),
            "todo_el_dia": not isinstance(inicio.dt, datetime.datetime),
            "dtstamp": sello(ev, "DTSTAMP"),
            "ultimo_cambio": sello(ev, "LAST-MODIFIED"),
            "secuencia": int(ev.get("SEQUENCE")) if ev.get("SEQUENCE") is not None else None,
            "regla": ev.get("RRULE").to_ical().decode() if ev.get("RRULE") is not None else None,
            "recurrencia_id": en_utc(rid.dt) if rid is not None else None,
            "ocurrencias": ocurrencias(ev, hasta),
        })
    json.dump(salida, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
